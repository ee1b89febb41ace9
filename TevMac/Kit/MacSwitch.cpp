#include "TevMac/Kit/MacSwitch.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>

namespace tev {

MacSwitch::MacSwitch(const QString& label, QWidget* parent) : MacPlainButton(parent), m_knob(this, 0)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFixedSize(36, 22);
    setFocusPolicy(Qt::StrongFocus);
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::CheckBox, tr("Off", "value.off"));
    d.checkable = true;
    macSetAccessible(this, d);
}

QPainterPath MacSwitch::hitShape() const
{
    return macCapsule(QRectF(rect()));
}

double MacSwitch::knobOverlayOpacity() const
{
    return !isChecked() && themeEnvironment().effectiveScheme() == ColorScheme::dark ? 0.9 : 0;
}

double MacSwitch::baselineOffset() const
{
    return height() / 2.0 + TevFontMemo::capHeight(TevFontMemo::system(14, TevFontMemo::Weight::medium)) / 2;
}

void MacSwitch::nextCheckState()
{
    setChecked(!isChecked());
    follow(true);
}

void MacSwitch::checkStateSet()
{
    follow(true);
}

void MacSwitch::follow(bool animated)
{
    m_knob.animateTo(isChecked() ? 1 : 0, MacMotion::hover(), animated && isVisible() && !reduceMotion());
    MacAccessibleDescription d = macAccessible(this);
    d.checked = isChecked();
    d.value = isChecked() ? tr("On", "value.on") : tr("Off", "value.off");
    macSetAccessible(this, d);
}

void MacSwitch::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF track(rect());
    const double t = m_knob.value();
    // The track's fill crosses from the off wash to full ink with the knob.
    const QColor off = macColor(MacInkWashStyle { 0.16 }.resolve(env));
    const QColor on = macColor(ThemeInkStyle {}.resolve(env));
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
        off.blueF() + (on.blueF() - off.blueF()) * t, off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    p.fillPath(macCapsule(track), fill);

    const double side = 18;
    const QRectF knob(2 + t * (track.width() - side - 4), 2, side, side);
    const QPainterPath circle = macCapsule(knob);
    macPaintInkShadow(p, env, circle, 0.16, 8, 4);
    p.fillPath(circle, macColor(ThemeOnInkStyle {}.resolve(env)));
    p.fillPath(circle, macColor(ThemeInkStyle {}.resolve(env).withOpacity(knobOverlayOpacity())));
    macPaintContrastEdge(p, this, track, MacShape {});
}

void macApplyInkTint(QWidget* widget)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    const QColor ink = macColor(macInkColor(env.appTheme, env.colorScheme, false));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Highlight, ink);
    palette.setColor(QPalette::Link, ink);
    palette.setColor(QPalette::LinkVisited, ink);
    widget->setPalette(palette);
}

} // namespace tev
