#include "TevMac/Kit/MacPlainButton.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"

#include <QEvent>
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
    p.setOpacity(m_press.value());
    paintFace(p);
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
