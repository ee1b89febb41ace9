#include "TevMac/Kit/MacPlainButton.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace tev {

MacPlainButton::MacPlainButton(QWidget* parent, bool keepsInkWhileDisabled)
    : QAbstractButton(parent), m_oneDim(new MacOneDim(this, keepsInkWhileDisabled)), m_press(this, 1.0)
{
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Button));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.jumpTo(0.8); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.animateTo(1.0, MacMotion::press()); });
}

bool MacPlainButton::reduceMotion() const
{
    return macReduceMotion(this);
}

QPainterPath MacPlainButton::hitShape() const
{
    QPainterPath p;
    p.addRect(rect());
    return p;
}

bool MacPlainButton::hitButton(const QPoint& pos) const
{
    return hitShape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void MacPlainButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Entrance shown = entrance();
    if (shown.opacity <= 0)
        return;
    if (shown.scale != 1) {
        p.translate(shown.anchor);
        p.scale(shown.scale, shown.scale);
        p.translate(-shown.anchor);
    }
    // The halo is drawn inside the button (the kit's halo reaches 3 points past its content),
    // and ringed over the face, so a filled face does not hide it.
    const bool halo = showsKeyboardHalo();
    p.setOpacity(shown.opacity);
    if (halo)
        macPaintKeyboardHalo(p, this, QRectF(rect()).adjusted(3, 3, -3, -3), std::max(0.0, haloRadius() - 3));
    p.setOpacity(shown.opacity * m_press.value());
    paintFace(p);
    if (halo) {
        p.setOpacity(shown.opacity);
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
        p.setPen(QPen(macColor(ThemeInkStyle{}.resolve(env).withOpacity(env.increasedContrast ? 0.8 : 0.5)), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(macHaloShape(QRectF(rect()), haloRadius(), 0.75));
    }
}

void MacPlainButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void MacPlainButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

bool MacPlainButton::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter: setHovering(true); break;
    case QEvent::HoverLeave: setHovering(false); break;
    case QEvent::HoverMove: setHovering(hitShape().contains(static_cast<QHoverEvent*>(e)->position())); break;
    case QEvent::EnabledChange:
        stateChanged();
        update();
        break;
    default:
        if (e->type() == MacEnvironmentChangeEvent::eventType()) {
            stateChanged();
            updateGeometry();
            update();
        }
        break;
    }
    return QAbstractButton::event(e);
}

void MacPlainButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    emit hoveringChanged(hovering);
    stateChanged();
    update();
}

} // namespace tev
