#include "TevMac/Kit/MacRowSurface.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowFocusInk.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tev {

double macRowWashOpacity(const MacRowState& s)
{
    if (s.isTyping)
        return s.isRaised ? 0.28 : 0;
    if (s.isSelected && s.windowIsKey && s.isKeyFocused)
        return 0.4;
    if (s.isSelected || s.isRaised)
        return 0.28;
    return s.hovering ? 0.2 : 0;
}

double macRowKeySelectionOpacity(const MacRowState& s, const ThemeEnvironmentValues& env, bool onPanel)
{
    if (!(s.isSelected && s.isKeyFocused && s.windowIsKey && !s.isTyping))
        return 0;
    if (env.tevOnInk)
        return 0.1;
    const ColorScheme effective = env.effectiveScheme();
    const QList<ThemeRGBA> backdrops = macRowBackdrops(env.appTheme, env.colorScheme, onPanel, env.increasedContrast);
    if (backdrops.isEmpty())
        return 0.1;
    const ThemeRGBA ink = macInkColor(env.appTheme, env.colorScheme, false);
    const ThemeRGBA accent = env.appTheme.derivedPalette(effective).accent;
    double best = 0;
    for (const ThemeRGBA& backdrop : backdrops)
        best = std::max(best, macSelectionVeilOpacity(backdrop, ink, accent, env.increasedContrast));
    return best;
}

bool macRowEdgeShows(const MacRowState& s)
{
    return s.isRaised || (s.isSelected && !s.isTyping);
}

MacRowShape MacRowShape::forEdges(MacInkRowEdges edges, double groupRadius)
{
    MacRowShape shape;
    if (edges.contains(MacInkRowEdges::top)) {
        shape.topRadius = groupRadius;
        shape.topPadding = 6.5;
        shape.topHairline = 0;
    }
    if (edges.contains(MacInkRowEdges::bottom)) {
        shape.bottomRadius = groupRadius;
        shape.bottomPadding = 6.5;
        shape.bottomHairline = 0;
    }
    return shape;
}

MacRowSurface::MacRowSurface(QWidget* content, double verticalPadding, QWidget* parent)
    : QWidget(parent), m_content(content), m_verticalPadding(verticalPadding), m_wash(this, 0), m_veil(this, 0)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Rows inside a row do not take on the group's ends.
    MacEnvironment::set<MacEnv::InkRowEdges>(content, MacInkRowEdges {});
    refresh(false);
}

MacRowShape MacRowSurface::shape() const
{
    return MacRowShape::forEdges(MacEnvironment::read<MacEnv::InkRowEdges>(this),
        MacEnvironment::read<MacEnv::InkGroupCornerRadius>(this));
}

void MacRowSurface::setState(const MacRowState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    refresh(true);
}

void MacRowSurface::refresh(bool animated)
{
    const MacRowShape s = shape();
    const double h = 10;
    layout()->setContentsMargins(int(h), int(std::round(m_verticalPadding + s.topPadding + s.topHairline)), int(h),
        int(std::round(m_verticalPadding + s.bottomPadding + s.bottomHairline)));
    const MacAnimation& motion = MacMotion::orReduced(this, MacMotion::hover());
    m_wash.animateTo(macRowWashOpacity(m_state), motion, animated);
    m_veil.animateTo(macRowKeySelectionOpacity(m_state, ThemeEnvironmentValues::of(this),
                         MacEnvironment::read<MacEnv::RowsOnPanel>(this)),
        motion, animated);
    update();
}

bool MacRowSurface::event(QEvent* e)
{
    if (e->type() == MacEnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange)
        refresh(false);
    return QWidget::event(e);
}

void MacRowSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MacRowShape s = shape();
    const QRectF surface = QRectF(rect()).adjusted(0, s.topHairline, 0, -s.bottomHairline);
    const QPainterPath path = macUnevenRoundedRect(surface, s.topRadius, s.bottomRadius);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    p.fillPath(path, macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    p.fillPath(path, macColor(ThemeInkStyle {}.resolve(env).withOpacity(m_veil.value())));
    if (macRowEdgeShows(m_state)
        && macContrastEdgeDraws(true, macShowsButtonShapes(this), env.increasedContrast)) {
        QPen pen(macColor(ThemeInkMetaStyle {}.resolve(env)), 1);
        p.setPen(pen);
        p.drawPath(macUnevenRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), s.topRadius - 0.5, s.bottomRadius - 0.5));
    }
}

double macKeyboardHaloOpacity(std::optional<double> inkOpacity, bool increasedContrast)
{
    return inkOpacity.value_or(increasedContrast ? 0.32 : 0.2);
}

void macPaintKeyboardHalo(QPainter& painter, const QWidget* widget, const QRectF& content, double cornerRadius,
                          std::optional<double> inkOpacity)
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    const QRectF halo = content.adjusted(-3, -3, 3, 3);
    const double radius = cornerRadius + 3;
    painter.fillPath(macHaloShape(halo, radius, 0),
        macColor(ThemeInkStyle {}.resolve(env).withOpacity(macKeyboardHaloOpacity(inkOpacity, env.increasedContrast))));
    if (macContrastEdgeDraws(true, macShowsButtonShapes(widget), env.increasedContrast)) {
        painter.save();
        painter.setPen(QPen(macColor(ThemeInkMetaStyle {}.resolve(env)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(macHaloShape(halo, radius, 0.5));
        painter.restore();
    }
}

namespace {

void kitGlideScrollBar(QScrollBar* bar, int from, int to, const QWidget* owner)
{
    if (from == to)
        return;
    if (macReduceMotion(owner)) {
        bar->setValue(to);
        return;
    }
    bar->setValue(from);
    auto* animation = new QVariantAnimation(bar);
    MacMotion::fade().apply(*animation);
    QObject::connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from, to](const QVariant& v) {
        bar->setValue(int(std::lround(from + (to - from) * MacMotion::fade().progressAt(v.toDouble()))));
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void macScrollSelectionIntoView(QAbstractItemView* view, const QModelIndex& index)
{
    if (!view || !index.isValid())
        return;
    QScrollBar* bar = view->verticalScrollBar();
    const int from = bar->value();
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
    kitGlideScrollBar(bar, from, bar->value(), view);
}

void macScrollSelectionIntoView(QScrollArea* area, QWidget* row)
{
    if (!area || !row)
        return;
    QScrollBar* bar = area->verticalScrollBar();
    const int from = bar->value();
    area->ensureWidgetVisible(row, 0, 0);
    kitGlideScrollBar(bar, from, bar->value(), area);
}

} // namespace tev
