#include "TevMac/Kit/MacActionButton.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tev {

namespace {
constexpr double kitSpinnerSide = 16;
constexpr double kitSpinnerGap = 8;
} // namespace

MacButtonMetrics MacButtonMetrics::of(MacButtonSize size)
{
    switch (size) {
    case MacButtonSize::small: return { 12.5, 12, 6, 0 };
    case MacButtonSize::regular: return { 13.5, 18, 8, 0 };
    case MacButtonSize::large: return { 14, 22, 0, 38 };
    case MacButtonSize::head: return { 13, 14, 0, 32 };
    case MacButtonSize::page: return { 17, 28, 0, 52 };
    }
    return { 13.5, 18, 8, 0 };
}

MacActionButton::MacActionButton(const QString& title, Options options, QWidget* parent)
    : MacPlainButton(parent), m_options(options), m_wash(this, 0), m_fill(this, 1)
{
    setText(title);
    setSizePolicy(m_options.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

bool MacActionButton::environmentEnabled() const
{
    const QWidget* parent = parentWidget();
    return !parent || parent->isEnabled();
}

void MacActionButton::setCallerEnabled(bool enabled)
{
    if (enabled == m_callerEnabled)
        return;
    m_callerEnabled = enabled;
    refresh();
}

void MacActionButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refresh();
}

bool MacActionButton::hoverLit() const
{
    return hovering() && m_callerEnabled && environmentEnabled() && !m_busy;
}

bool MacActionButton::primaryDimmed() const
{
    return m_options.role == MacButtonRole::primary && !(m_callerEnabled && environmentEnabled());
}

bool MacActionButton::keepsInk() const
{
    return (m_busy && m_callerEnabled) || primaryDimmed();
}

double MacActionButton::fillOpacity() const
{
    return m_fill.value();
}

void MacActionButton::refresh()
{
    setEnabled(m_callerEnabled && !m_busy);
    oneDim().setKeepsInkWhileDisabled(keepsInk());
    MacAccessibleDescription d = macAccessible(this);
    d.value = m_busy ? tr("In progress", "spoken value of a button whose action is running") : QString();
    macSetAccessible(this, d);

    if (m_busy && !m_spinner) {
        m_spinner = new MacSpinner(kitSpinnerSide, this);
        m_spinner->show();
    } else if (!m_busy && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
    if (m_spinner) {
        // On the ink fill the spinner takes the colour that stands on ink.
        const bool onInk = TevOnInkKey::read(parentWidget());
        TevOnInkKey::set(m_spinner, m_options.fillsWidth ? ((m_options.role == MacButtonRole::primary) != onInk) : onInk);
    }
    updateGeometry();
    stateChanged();
    resizeEvent(nullptr);
}

void MacActionButton::stateChanged()
{
    const bool reduced = reduceMotion();
    m_wash.animateTo(hoverLit() ? 0.14 : 0, reduced ? MacMotion::reduced() : MacMotion::hover());
    m_fill.animateTo(primaryDimmed() ? 0.33 : 1, reduced ? MacMotion::reduced() : MacMotion::fade());
    update();
}

QSizeF MacActionButton::titleSize() const
{
    const QFontMetricsF fm(TevFontMemo::system(MacButtonMetrics::of(m_options.size).fontSize, TevFontMemo::Weight::semibold));
    return QSizeF(std::ceil(fm.horizontalAdvance(text())), std::ceil(fm.height()));
}

QSize MacActionButton::sizeHint() const
{
    const MacButtonMetrics m = MacButtonMetrics::of(m_options.size);
    const QSizeF title = titleSize();
    const double horizontal = m_options.role == MacButtonRole::quiet ? 2 : m.horizontalPadding;
    double w = title.width() + 2 * horizontal;
    const double h = std::max(title.height() + 2 * m.verticalPadding, m.minimumHeight);
    if (m_busy && !m_options.fillsWidth)
        w += kitSpinnerGap + kitSpinnerSide;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize MacActionButton::minimumSizeHint() const
{
    return sizeHint();
}

QRectF MacActionButton::capsuleRect() const
{
    QRectF r(rect());
    if (m_busy && !m_options.fillsWidth)
        r.setRight(r.right() - kitSpinnerGap - kitSpinnerSide);
    return r;
}

QPainterPath MacActionButton::hitShape() const
{
    return macCapsule(capsuleRect());
}

void MacActionButton::resizeEvent(QResizeEvent*)
{
    if (!m_spinner)
        return;
    const QRectF capsule = capsuleRect();
    double x;
    if (m_options.fillsWidth) {
        // Beside the title, inside the capsule, without moving the title.
        x = capsule.center().x() + titleSize().width() / 2 + kitSpinnerGap;
    } else {
        x = capsule.right() + kitSpinnerGap;
    }
    m_spinner->move(int(std::round(x)), int(std::round(capsule.center().y() - kitSpinnerSide / 2)));
}

void MacActionButton::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF capsule = capsuleRect();
    const QPainterPath shape = macCapsule(capsule);
    const bool enabledHere = m_callerEnabled && environmentEnabled();
    ThemeRGBA titleColor;
    switch (m_options.role) {
    case MacButtonRole::primary:
        p.fillPath(shape, macColor(ThemeInkStyle {}.resolve(env).withOpacity(m_fill.value())));
        p.fillPath(shape, macColor(MacWashStyle { m_wash.value() }.resolve(env)));
        macPaintContrastEdge(p, this, capsule, MacShape {}, !enabledHere);
        titleColor = env.tevOnInk ? ThemeInkSurfaceStyle {}.resolve(env) : ThemeOnInkStyle {}.resolve(env);
        break;
    case MacButtonRole::secondary:
        p.fillPath(shape, macColor(MacControlWashStyle { hoverLit() ? 0.38 : 0.28, hoverLit() }.resolve(env)));
        macPaintContrastEdge(p, this, capsule, MacShape {}, true);
        titleColor = ThemeInkStyle {}.resolve(env);
        break;
    case MacButtonRole::quiet:
        macPaintContrastEdge(p, this, capsule, MacShape {}, hoverLit());
        titleColor = hoverLit() ? ThemeInkStyle {}.resolve(env) : ThemeInkMetaStyle {}.resolve(env);
        break;
    }
    p.setFont(TevFontMemo::system(MacButtonMetrics::of(m_options.size).fontSize, TevFontMemo::Weight::semibold));
    p.setPen(macColor(titleColor));
    p.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace tev
