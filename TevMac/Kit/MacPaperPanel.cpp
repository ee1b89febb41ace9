#include "TevMac/Kit/MacPaperPanel.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

double paperLinear(double c)
{
    const double m = std::abs(c);
    const double v = m <= 0.04045 ? m / 12.92 : std::pow((m + 0.055) / 1.055, 2.4);
    return c < 0 ? -v : v;
}

double paperEncoded(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

ThemeRGBA paperSrgb255(int r, int g, int b)
{
    return ThemeRGBA::srgb(r / 255.0, g / 255.0, b / 255.0, 1);
}

} // namespace

ThemeRGBA MacPanelLiftStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ColorScheme scheme = env.effectiveScheme();
    const ThemeRGBA base = scheme == ColorScheme::dark ? ThemeRGBA::srgb(1, 1, 1, 1)
                                                       : env.appTheme.derivedPalette(scheme).accent;
    return base.withOpacity(env.increasedContrast ? 0.096 : 0.06);
}

ThemeRGBA MacLighterPaperStyle::resolve(const ThemeEnvironmentValues& env) const
{
    const ColorScheme scheme = env.effectiveScheme();
    if (env.appTheme.isDefault())
        return scheme == ColorScheme::dark ? paperSrgb255(46, 34, 27) : paperSrgb255(253, 248, 236);
    return lightened(env.appTheme.baseRGBA(scheme).color);
}

ThemeRGBA MacLighterPaperStyle::lightened(const ThemeRGBA& color)
{
    const ThemeRGBA s = color.convertedToSRGB();
    const double r = paperLinear(s.r), g = paperLinear(s.g), b = paperLinear(s.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double q = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double L = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * q + 0.03;
    const double A = (1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * q) * 0.7;
    const double B = (0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * q) * 0.7;
    const double l2 = std::pow(L + 0.3963377774 * A + 0.2158037573 * B, 3);
    const double m2 = std::pow(L - 0.1055613458 * A - 0.0638541728 * B, 3);
    const double q2 = std::pow(L - 0.0894841775 * A - 1.2914855480 * B, 3);
    auto out = [](double c) { return paperEncoded(std::clamp(c, 0.0, 1.0)); };
    return ThemeRGBA::srgb(out(4.0767416621 * l2 - 3.3077115913 * m2 + 0.2309699292 * q2),
                           out(-1.2684380046 * l2 + 2.6097574011 * m2 - 0.3413193965 * q2),
                           out(-0.0041960863 * l2 - 0.7034186147 * m2 + 1.7076147010 * q2), s.a);
}

MacWindowOriginWatch::MacWindowOriginWatch(QWidget* widget, std::function<void()> moved)
    : QObject(widget), m_widget(widget), m_moved(std::move(moved))
{
    rewatch();
}

QPointF MacWindowOriginWatch::origin() const
{
    return QPointF(m_widget->mapTo(m_widget->window(), QPoint(0, 0)));
}

void MacWindowOriginWatch::rewatch()
{
    for (const QPointer<QWidget>& w : m_watched)
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* w = m_widget; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
    m_last = m_widget->mapTo(m_widget->window(), QPoint(0, 0));
}

bool MacWindowOriginWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        rewatch();
        m_moved();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: {
        const QPoint now = m_widget->mapTo(m_widget->window(), QPoint(0, 0));
        if (now != m_last || event->type() != QEvent::Move) {
            m_last = now;
            m_moved();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool macPaperAlignsWithWindow(const QWidget* widget)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    return MacEnvironment::read<MacEnv::WindowSize>(widget).has_value()
        && env.appTheme.fill(env.colorScheme).kind == AppTheme::Fill::Kind::gradient;
}

void macPaintWindowAlignedPaper(QPainter& painter, const QWidget* widget, const QRectF& rect)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    const ThemeBackgroundView paper { env.appTheme, env.colorScheme };
    const std::optional<QSizeF> windowSize = MacEnvironment::read<MacEnv::WindowSize>(widget);
    if (windowSize && env.appTheme.fill(env.colorScheme).kind == AppTheme::Fill::Kind::gradient) {
        const QPointF origin = widget->mapTo(widget->window(), QPoint(0, 0));
        paper.paint(painter, QRectF(-origin, *windowSize), widget->layoutDirection());
    } else {
        paper.paint(painter, rect, widget->layoutDirection());
    }
}

MacWindowPaperSpace::MacWindowPaperSpace(QWidget* content) : QObject(content), m_content(content)
{
    content->installEventFilter(this);
}

MacWindowPaperSpace* MacWindowPaperSpace::install(QWidget* content)
{
    if (auto* existing = content->findChild<MacWindowPaperSpace*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* space = new MacWindowPaperSpace(content);
    if (content->testAttribute(Qt::WA_Resized) || content->isVisible())
        MacEnvironment::set<MacEnv::WindowSize>(content, QSizeF(content->size()));
    return space;
}

bool MacWindowPaperSpace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        MacEnvironment::set<MacEnv::WindowSize>(m_content, QSizeF(m_content->size()));
    return false;
}

MacWindowAlignedPaper::MacWindowAlignedPaper(QWidget* parent)
    : QWidget(parent), m_watch(this, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacWindowAlignedPaper::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    macPaintWindowAlignedPaper(p, this, QRectF(rect()));
}

MacPaperPanel::MacPaperPanel(double cornerRadius, QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_watch(this, [this] {
          refreshRoom();
          if (usesAlignedPaper())
              update();
      })
{
    MacEnvironment::set<MacEnv::RowsOnPanel>(this, true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    refreshRoom();
}

void MacPaperPanel::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

bool MacPaperPanel::inWindow() const
{
    if (MacEnvironment::read<MacEnv::PaperPanelInWindow>(this))
        return true;
    const Qt::WindowType type = window()->windowType();
    return type == Qt::Tool || type == Qt::Popup;
}

bool MacPaperPanel::usesAlignedPaper() const
{
    return !inWindow() && macPaperAlignsWithWindow(this);
}

QMargins MacPaperPanel::shadowRoom() const
{
    // Room for the whole blur (22), which sits 8 points low; less would show its cut edge.
    return inWindow() ? QMargins() : QMargins(22, 14, 22, 30);
}

QRectF MacPaperPanel::cardRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
}

void MacPaperPanel::refreshRoom()
{
    if (layout() && layout()->contentsMargins() != shadowRoom())
        layout()->setContentsMargins(shadowRoom());
}

bool MacPaperPanel::event(QEvent* event)
{
    if (event->type() == MacEnvironmentChangeEvent::eventType()) {
        refreshRoom();
        update();
    }
    return QWidget::event(event);
}

void MacPaperPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF card = cardRect();
    const QPainterPath shape = macRoundedRect(card, m_radius);
    if (!inWindow())
        macPaintInkShadow(p, env, shape, 0.16, 22, 8);
    p.save();
    p.setClipPath(shape);
    if (usesAlignedPaper())
        macPaintWindowAlignedPaper(p, this, card);
    else
        ThemeBackgroundView { env.appTheme, env.colorScheme }.paint(p, card, layoutDirection());
    p.fillPath(shape, macColor(MacPanelLiftStyle {}.resolve(env)));
    p.restore();
}

MacPopoverBackground::MacPopoverBackground(Surface surface, ThemeEnvironment* themes, QWidget* parent)
    : QWidget(parent), m_surface(surface)
{
    ThemeEnvironment* source = themes ? themes : &ThemeEnvironment::shared();
    AppThemeKey::set(this, source->currentTheme());
    connect(source, &ThemeEnvironment::currentThemeChanged, this, [this](const AppTheme& theme) {
        AppThemeKey::set(this, theme);
        update();
    });
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacPopoverBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_surface == Surface::ink) {
        macPaintInkSurface(p, this, QRectF(rect()), 0, false);
        return;
    }
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    ThemeBackgroundView { env.appTheme, env.colorScheme }.paint(p, QRectF(rect()), layoutDirection());
    p.fillRect(rect(), macColor(MacPanelLiftStyle {}.resolve(env)));
}

} // namespace tev
