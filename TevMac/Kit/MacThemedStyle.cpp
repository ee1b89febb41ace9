#include "TevMac/Kit/MacThemedStyle.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWidget>
#include <algorithm>

namespace tev {

namespace {

QColor themedBlend(const QColor& under, const QColor& over, double amount)
{
    return QColor::fromRgbF(float(under.redF() + (over.redF() - under.redF()) * amount),
                            float(under.greenF() + (over.greenF() - under.greenF()) * amount),
                            float(under.blueF() + (over.blueF() - under.blueF()) * amount));
}

// Repeats a palette's colour for every group but the disabled text, which is dimmed.
void themedSet(QPalette& palette, QPalette::ColorRole role, const QColor& colour, const QColor& disabled)
{
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    palette.setColor(QPalette::Disabled, role, disabled);
}

// A kit symbol as an icon, drawn when painted in the ink of the widget it was asked for (the
// application's while that is gone), so it follows the appearance and reads no image files.
class KitSymbolIconEngine final : public QIconEngine {
public:
    KitSymbolIconEngine(QString name, const QWidget* widget)
        : m_name(std::move(name)), m_widget(const_cast<QWidget*>(widget))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = m_widget ? m_widget->palette() : QApplication::palette();
        const auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        // The symbol's square, centred in the rect.
        const int side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
        macPaintSymbol(*painter, m_name, square, palette.color(group, QPalette::WindowText));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new KitSymbolIconEngine(m_name, m_widget); }
    QString key() const override { return QStringLiteral("tev.kit.symbol"); }

private:
    QString m_name;
    QPointer<QWidget> m_widget;
};

class MacThemeInkFollower final : public QObject {
public:
    explicit MacThemeInkFollower(QWidget* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field
            && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange
                || event->type() == MacEnvironmentChangeEvent::eventType()
                || event->type() == MacAppearanceChangeEvent::eventType()))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QPalette wanted = macTextFieldPalette(ThemeEnvironmentValues::of(m_field));
        // Compared role by role: only a change is set (setting a palette repaints the field).
        const QPalette& now = m_field->palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::PlaceholderText, QPalette::Base})
            if (now.brush(QPalette::Active, role) != wanted.brush(QPalette::Active, role)
                || now.brush(QPalette::Disabled, role) != wanted.brush(QPalette::Disabled, role)) {
                m_field->setPalette(wanted);
                return;
            }
    }
    QWidget* m_field;
};

} // namespace

QEvent::Type MacAppearanceChangeEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void macSendAppearanceChange()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        MacAppearanceChangeEvent event;
        QCoreApplication::sendEvent(widget, &event);
    }
    for (QWidget* widget : widgets)
        if (widget->isVisible())
            widget->update();
}

QPalette macTextFieldPalette(const ThemeEnvironmentValues& env)
{
    // A fresh palette: only the roles set here are the field's own; the rest it inherits.
    QPalette palette;
    const QColor ink = macColor(ThemeInkStyle {}.resolve(env));
    const QColor prompt = macColor(MacPromptInkStyle {}.resolve(env));
    QColor dim = ink;
    dim.setAlphaF(ink.alphaF() * 0.45f);
    themedSet(palette, QPalette::Text, ink, dim);
    themedSet(palette, QPalette::PlaceholderText, prompt, prompt);
    themedSet(palette, QPalette::Base, Qt::transparent, Qt::transparent);
    return palette;
}

void macFollowThemeInk(QWidget* field)
{
    new MacThemeInkFollower(field);
}

MacThemedStyle::MacThemedStyle(ThemeEnvironment& environment) : m_environment(environment)
{
    // Queued: the windows' own bands take the change first, in the same turn.
    connect(&environment, &ThemeEnvironment::environmentChanged, this, &MacThemedStyle::refresh, Qt::QueuedConnection);
}

ThemeEnvironmentValues MacThemedStyle::environmentOf(const QWidget* widget) const
{
    ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    if (!nearestEnvironmentValue(widget, AppThemeKey::propertyName).isValid())
        env.appTheme = m_environment.currentTheme();
    return env;
}

QPalette MacThemedStyle::windowPalette(const ThemeEnvironmentValues& env)
{
    const ColorScheme scheme = env.effectiveScheme();
    const QColor paper = macColor(env.appTheme.surfaceColor(scheme)).toRgb();
    QColor ink = macColor(macInkColor(env.appTheme, scheme, false)).toRgb();
    ink.setAlphaF(1);
    const QColor dim = themedBlend(paper, ink, 0.45);
    QPalette palette(ink, paper);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
                                     QPalette::ToolTipBase})
        themedSet(palette, role, paper, paper);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                                     QPalette::BrightText, QPalette::HighlightedText})
        themedSet(palette, role, ink, dim);
    themedSet(palette, QPalette::Highlight, themedBlend(paper, ink, 0.16), themedBlend(paper, ink, 0.08));
    themedSet(palette, QPalette::PlaceholderText, dim, dim);
    // The bevels of the platform's buttons and frames, in tones of the paper.
    themedSet(palette, QPalette::Light, themedBlend(paper, ink, 0.04), themedBlend(paper, ink, 0.04));
    themedSet(palette, QPalette::Midlight, themedBlend(paper, ink, 0.10), themedBlend(paper, ink, 0.10));
    themedSet(palette, QPalette::Mid, themedBlend(paper, ink, 0.25), themedBlend(paper, ink, 0.25));
    themedSet(palette, QPalette::Dark, themedBlend(paper, ink, 0.35), themedBlend(paper, ink, 0.35));
    themedSet(palette, QPalette::Shadow, themedBlend(paper, ink, 0.5), themedBlend(paper, ink, 0.5));
    return palette;
}

void MacThemedStyle::dress(QWidget* window) const
{
    static constexpr char dressedProperty[] = "macThemedStyleDressed";
    if (!window->isWindow() || window->property(macWindowBandProperty).toBool())
        return;
    // A window that sets its own palette keeps it (tooltips set the platform's; they are ours).
    if (window->testAttribute(Qt::WA_SetPalette) && !window->property(dressedProperty).toBool()
        && !window->inherits("QTipLabel"))
        return;
    window->setProperty(dressedProperty, true);
    const QPalette wanted = windowPalette(environmentOf(window));
    if (window->palette() != wanted || window->palette().resolveMask() != wanted.resolveMask())
        window->setPalette(wanted);
}

void MacThemedStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Every window without a band: popovers, menus, tooltips, message boxes, small windows.
    dress(widget);
}

void MacThemedStyle::refresh()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        dress(window);
    macSendAppearanceChange();
}

QIcon MacThemedStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // A menu bar's or tool bar's overflow button: the kit's "more" symbol. The platform's
    // would look for an icon theme and its image readers while the window is being made.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new KitSymbolIconEngine(QStringLiteral("ellipsis"), widget));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void MacThemedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A scrollbar is a thumb of ink on a clear track: the paper under it shows through.
    ThemeEnvironmentValues env {m_environment.currentTheme(), false, m_environment.systemColorScheme(),
                                m_environment.increasedContrast()};
    if (widget)
        env = environmentOf(widget);
    QColor ink = macColor(macInkColor(env.appTheme, env.colorScheme, env.tevOnInk));
    const bool pressed = bar->activeSubControls & SC_ScrollBarSlider && bar->state & State_Sunken;
    const bool hovered = bar->activeSubControls & SC_ScrollBarSlider && bar->state & State_MouseOver;
    ink.setAlphaF(float(pressed ? 0.55 : hovered ? 0.42 : 0.28));
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (!handle.isValid())
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRectF thumb = QRectF(handle).adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1, horizontal ? -1 : -3,
                                                 horizontal ? -3 : -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

} // namespace tev
