#include "TevMac/Kit/MacInkSlider.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tev {

MacInkSlider::MacInkSlider(double value, double lo, double hi, QString name, QWidget* parent)
    : QWidget(parent), m_value(value), m_lo(lo), m_hi(hi)
{
    setFocusPolicy(Qt::StrongFocus);
    // Room above and below the knob for its keyboard halo.
    setFixedHeight(int(knob) + 6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(std::move(name));
    describe();
}

double MacInkSlider::stepped(double value, double direction, double lo, double hi)
{
    return std::min(std::max(value + direction * (hi - lo) / 20, lo), hi);
}

double MacInkSlider::dragged(double x, double trackWidth, double lo, double hi)
{
    if (trackWidth <= 0)
        return lo;
    return lo + std::clamp((x - knob / 2) / trackWidth, 0.0, 1.0) * (hi - lo);
}

double MacInkSlider::fraction(double value, double lo, double hi)
{
    if (hi - lo <= 0)
        return 0;
    return std::clamp((value - lo) / (hi - lo), 0.0, 1.0);
}

void MacInkSlider::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    describe();
    update();
}

void MacInkSlider::setSpokenValue(const QString& spoken)
{
    m_spoken = spoken;
    describe();
}

void MacInkSlider::write(double value)
{
    const bool changed = value != m_value;
    setValue(value);
    if (changed)
        emit valueChanged(value);
}

void MacInkSlider::step(double direction)
{
    write(stepped(m_value, direction, m_lo, m_hi));
}

void MacInkSlider::drag(double x)
{
    write(dragged(x, trackWidth(), m_lo, m_hi));
}

void MacInkSlider::describe()
{
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Slider, m_spoken);
    d.adjust = [this](int direction) {
        if (direction == 1 || direction == -1)
            step(direction);
    };
    d.currentValue = m_value;
    d.minimumValue = m_lo;
    d.maximumValue = m_hi;
    macSetAccessible(this, d);
}

void MacInkSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Up:
        step(1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MacInkSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    drag(event->position().x());
}

void MacInkSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        drag(event->position().x());
}

void MacInkSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void MacInkSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void MacInkSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const double f = fraction(m_value, m_lo, m_hi);
    const double travel = trackWidth();
    const double mid = height() / 2.0;
    p.fillPath(macCapsule(QRectF(0, mid - 2, width(), 4)), macColor(MacWashStyle { 0.42 }.resolve(env)));
    const QColor ink = macColor(ThemeInkStyle {}.resolve(env));
    p.fillPath(macCapsule(QRectF(0, mid - 2, travel * f + knob / 2, 4)), ink);
    const QRectF knobRect(travel * f, mid - knob / 2, knob, knob);
    if (hasFocus())
        macPaintKeyboardHalo(p, this, knobRect, knob / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(knobRect);
}

} // namespace tev
