#include "TevMac/Kit/MacInkButton.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tev {

MacInkButton::MacInkButton(const QString& title, Options options, QWidget* parent)
    : MacPlainButton(parent)
    , m_options(options)
    , m_font(TevFontMemo::system(13, TevFontMemo::Weight::medium))
    , m_ink(this, 0)
    , m_wash(this, 0)
{
    setText(title);
    setCheckable(false);
    MacAccessibleDescription a = MacAccessibleDescription::of(QAccessible::Button);
    a.selected = options.isActive;
    macSetAccessible(this, a);
    m_ink.jumpTo(targetInkOpacity());
}

void MacInkButton::setActive(bool active)
{
    if (active == m_options.isActive)
        return;
    m_options.isActive = active;
    MacAccessibleDescription a = macAccessible(this);
    a.selected = active;
    macSetAccessible(this, a);
    stateChanged();
}

void MacInkButton::setLabelFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

double MacInkButton::targetInkOpacity() const
{
    if (m_options.isActive || m_options.hoverStyle == HoverStyle::pill || isHot())
        return 1.0;
    return m_options.restOpacity;
}

QMargins MacInkButton::labelPadding() const
{
    if (m_options.hoverStyle == HoverStyle::pill)
        return QMargins(8, 5, 8, 5);
    return m_options.matchesPillHeight ? QMargins(0, 5, 0, 5) : QMargins();
}

QSize MacInkButton::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    const QSizeF label(std::ceil(fm.horizontalAdvance(text())), std::ceil(fm.height()));
    const QMargins pad = labelPadding();
    return QSize(int(label.width()) + pad.left() + pad.right(), int(label.height()) + pad.top() + pad.bottom());
}

QPainterPath MacInkButton::hitShape() const
{
    if (m_options.hoverStyle == HoverStyle::pill)
        return macCapsule(QRectF(rect()));
    return MacPlainButton::hitShape();
}

void MacInkButton::stateChanged()
{
    const MacAnimation& motion = MacMotion::orReduced(this, MacMotion::hover());
    m_ink.animateTo(targetInkOpacity(), motion);
    m_wash.animateTo(m_options.hoverStyle == HoverStyle::pill && isHot() ? 0.2 : 0.0, motion);
}

void MacInkButton::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    if (m_options.hoverStyle == HoverStyle::pill)
        p.fillPath(macCapsule(QRectF(rect())), macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    p.setFont(m_font);
    p.setPen(macColor(ThemeInkStyle {}.resolve(env).withOpacity(m_ink.value())));
    p.drawText(QRectF(rect()).marginsRemoved(QMarginsF(labelPadding())), Qt::AlignCenter, text());
}

} // namespace tev
