#include "TevMac/Goals/MacGoalsCards.h"

#include "Platform/Async/SleepClock.h"

#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacQuitDayBar.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QCoroTask>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tev {

// ---- Geometry

double MacGoalsRoadGeometry::length(double width, bool reachesBeyond)
{
    const double r = reachesBeyond ? 10 : 0;
    return std::max(std::max(width - start - r, 7.5) - start, 1.0);
}

double MacGoalsRoadGeometry::x(double fraction, double width, bool reachesBeyond)
{
    return start + length(width, reachesBeyond) * fraction;
}

std::optional<double> MacGoalsRoadGeometry::fraction(double x, double width, bool reachesBeyond)
{
    if (width <= 0)
        return std::nullopt;
    return std::clamp((x - start) / length(width, reachesBeyond), 0.0, 1.0);
}

int MacGoalsRoadGeometry::monthLimit(double length)
{
    return std::min(std::max(int(std::floor(length / 72)), 1), 7);
}

std::vector<MacGoalsRoadGeometry::Dot> MacGoalsRoadGeometry::dots(const GoalsRoad& road, double width, int selected)
{
    std::vector<Dot> out;
    const double l = length(width, road.reachesBeyond);
    for (const GoalsRoad::Cluster& cluster : road.clusters(l, 10)) {
        std::vector<int> shown;
        for (int k = 0; k < std::min(cluster.count, 3); ++k)
            shown.push_back(cluster.first + k);
        const bool holdsSelected = selected >= cluster.first && selected < cluster.first + cluster.count;
        if (holdsSelected && std::find(shown.begin(), shown.end(), selected) == shown.end())
            shown.back() = selected;
        const double cx = start + l * cluster.fraction;
        double centre = axis;
        double previousRadius = 0;
        for (size_t k = 0; k < shown.size(); ++k) {
            const int index = shown[k];
            const Dot::Look look = index == selected ? Dot::Look::selected
                                   : index == 0      ? Dot::Look::ring
                                                     : Dot::Look::dot;
            const double radius = look == Dot::Look::selected ? 6.5 : look == Dot::Look::ring ? 5 : 3.25;
            if (k > 0)
                centre -= previousRadius + 1 + radius;
            out.push_back({index, QPointF(cx, centre), look});
            previousRadius = radius;
        }
    }
    return out;
}

namespace {

QFont roadFont()
{
    return TevFontMemo::system(11, TevFontMemo::Weight::semibold);
}

// A bar with rounded ends from `a` to `b`.
void bar(QPainter& p, QPointF a, QPointF b, double thickness, const QColor& color)
{
    p.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

void macPaintGoalsRoad(QPainter& p, const GoalsRoad& road, double width, int selected, const QString& todayLabel,
                       const QColor& ink, const QColor& meta)
{
    using G = MacGoalsRoadGeometry;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double l = G::length(width, road.reachesBeyond);
    const QColor line = faded(ink, 0.3);
    bar(p, {G::start, G::axis}, {road.reachesBeyond ? width - 1.5 : G::start + l, G::axis}, 1.5, line);
    if (road.reachesBeyond) {
        bar(p, {width - 5.5, 21}, {width - 1.5, G::axis}, 1.5, line);
        bar(p, {width - 5.5, 29}, {width - 1.5, G::axis}, 1.5, line);
    }
    bar(p, {G::start, 20}, {G::start, 30}, 1.5, ink);
    const QFont font = roadFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(meta);
    p.drawText(QPointF(0, 34 + metrics.ascent()), todayLabel);
    double right = metrics.horizontalAdvance(todayLabel);
    const double from = (right + 10 + 12 - G::start) / l;
    for (const GoalsRoad::Month& month : road.labeledMonths(G::monthLimit(l), from)) {
        const QString label = month.month == 1 ? QString::number(month.year) : shortMonthLabel(month.month);
        const double w = metrics.horizontalAdvance(label);
        const double xm = G::start + l * month.fraction;
        const double xl = std::min(width - w, std::max(0.0, xm - w / 2));
        if (xl < right + 10)
            continue;
        bar(p, {xm, 27.5}, {xm, 30.5}, 1, line);
        p.setPen(meta);
        p.drawText(QPointF(xl, 34 + metrics.ascent()), label);
        right = xl + w;
    }
    p.setPen(Qt::NoPen);
    std::optional<QPointF> large;
    for (const G::Dot& dot : G::dots(road, width, selected)) {
        switch (dot.look) {
        case G::Dot::Look::selected: large = dot.centre; break;
        case G::Dot::Look::ring: {
            QPainterPath ring;
            ring.setFillRule(Qt::OddEvenFill);
            ring.addEllipse(dot.centre, 5, 5);
            ring.addEllipse(dot.centre, 3.5, 3.5);
            p.fillPath(ring, ink);
            break;
        }
        case G::Dot::Look::dot: p.setBrush(ink); p.drawEllipse(dot.centre, 3.25, 3.25); break;
        }
    }
    if (large) {
        // The rim: whatever lies under the large disc is cleared, leaving 1.5 points of room.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setBrush(Qt::black);
        p.drawEllipse(*large, 8, 8);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBrush(ink);
        p.drawEllipse(*large, 6.5, 6.5);
    }
    p.restore();
}

MacGoalsRoadView::MacGoalsRoadView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(int(MacGoalsRoadGeometry::height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

void MacGoalsRoadView::setRoad(const GoalsRoad& road, int selected)
{
    m_road = road;
    m_selected = selected;
    update();
}

void MacGoalsRoadView::paintEvent(QPaintEvent*)
{
    if (m_road.stops.empty())
        return;
    // The rim is cut on a layer of its own, so the page's paper under the road stays.
    const qreal dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        macPaintGoalsRoad(lp, m_road, width(), m_selected, ModelText::localized(QStringLiteral("Today")),
                          macResolve(this, ThemeInkStyle {}), macResolve(this, ThemeInkMetaStyle {}));
    }
    QPainter p(this);
    p.drawImage(0, 0, layer);
}

// ---- Navigator

MacGoalsRoadNavigator::MacGoalsRoadNavigator(Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_cb(std::move(callbacks)), m_view(new MacGoalsRoadView(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QFontMetricsF caption(TevFontMemo::system(13, TevFontMemo::Weight::semibold));
    const int captionHeight = int(std::ceil(caption.height()));
    setFixedHeight(captionHeight + 4 + int(MacGoalsRoadGeometry::height));
    m_view->move(0, captionHeight + 4);
    refresh();
}

void MacGoalsRoadNavigator::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    refresh();
}

int MacGoalsRoadNavigator::selectedIndex() const
{
    const auto indexOf = [this](const std::optional<Uuid>& id) -> std::optional<int> {
        if (!id)
            return std::nullopt;
        for (size_t i = 0; i < m_in.road.stops.size(); ++i)
            if (m_in.road.stops[i].id == *id)
                return int(i);
        return std::nullopt;
    };
    if (m_finger)
        if (const auto i = indexOf(m_finger->current))
            return *i;
    if (const auto i = indexOf(m_in.selectedId))
        return *i;
    return 0;
}

QString MacGoalsRoadNavigator::caption() const
{
    return GoalsRoad::aheadCaption(int(m_in.road.stops.size()), m_in.kind);
}

QString MacGoalsRoadNavigator::spokenValue() const
{
    const int index = selectedIndex();
    if (index >= int(m_in.road.items.size()))
        return {};
    return m_in.road.items[size_t(index)].accessibilitySummary(m_in.today) + QStringLiteral(", ")
           + GoalsRoad::positionLabel(index, int(m_in.road.stops.size()));
}

void MacGoalsRoadNavigator::refresh()
{
    m_view->resize(width(), int(MacGoalsRoadGeometry::height));
    m_view->setRoad(m_in.road, selectedIndex());
    setAccessibleName(caption());
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Slider, spokenValue());
    d.adjust = [this](int direction) { adjust(direction); };
    d.currentValue = selectedIndex();
    d.maximumValue = std::max(0, int(m_in.road.stops.size()) - 1);
    macSetAccessible(this, d);
    update();
}

void MacGoalsRoadNavigator::adjust(int step)
{
    const int target = selectedIndex() + step;
    if (step == 0 || target < 0 || target >= int(m_in.road.stops.size()))
        return;
    const Uuid id = m_in.road.stops[size_t(target)].id;
    if (m_cb.onChoose)
        m_cb.onChoose(id);
    if (m_cb.onReach)
        m_cb.onReach(id);
}

void MacGoalsRoadNavigator::moveFinger(double x)
{
    const std::optional<double> f = MacGoalsRoadGeometry::fraction(x, width(), m_in.road.reachesBeyond);
    if (!f || m_in.road.stops.empty())
        return;
    const Uuid g = m_in.road.stops[size_t(m_in.road.nearestStopIndex(*f))].id;
    GoalsRoadFinger finger = m_finger.value_or(GoalsRoadFinger {});
    const bool changed = finger.move(g);
    m_finger = finger;
    if (changed) {
        refresh();
        if (m_cb.setLifted)
            m_cb.setLifted(g);
        if (m_cb.onReach)
            m_cb.onReach(g);
    }
}

void MacGoalsRoadNavigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    moveFinger(event->position().x());
}

void MacGoalsRoadNavigator::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveFinger(event->position().x());
}

void MacGoalsRoadNavigator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    moveFinger(event->position().x());
    if (!m_finger)
        return;
    const GoalsRoadFinger finger = *std::exchange(m_finger, std::nullopt);
    if (!finger.scrub.selected.empty() && m_cb.onScrubbed)
        m_cb.onScrubbed(int(finger.scrub.selected.size()),
                        m_in.kind == GoalKind::countdown ? QStringLiteral("countdowns") : QStringLiteral("goals"));
    if (m_cb.setLifted)
        m_cb.setLifted(std::nullopt);
    refresh();
    if (finger.current && m_cb.onChoose)
        m_cb.onChoose(*finger.current);
}

void MacGoalsRoadNavigator::paintEvent(QPaintEvent*)
{
    if (m_view->width() != width())
        m_view->resize(width(), int(MacGoalsRoadGeometry::height));
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(TevFontMemo::system(13, TevFontMemo::Weight::semibold));
    p.setPen(macResolve(this, ThemeInkMetaStyle {}));
    const QFontMetricsF metrics(p.font());
    p.drawText(QPointF(0, metrics.ascent()), metrics.elidedText(caption(), Qt::ElideRight, width()));
}

// ---- List card

namespace {
constexpr double cardPadding = 14;   // above and below the content
constexpr double cardSide = 10;      // the surface reaches past the content
constexpr double cardShadowRoom = 12;
constexpr double titleSpacing = 3;

QFont cardTitleFont() { return TevFontMemo::serif(15, TevFontMemo::Weight::regular); }
QFont cardDigitFont() { return TevFontMemo::serif(46, TevFontMemo::Weight::bold); }
QFont cardWordFont() { return TevFontMemo::serif(34, TevFontMemo::Weight::bold); }
QFont cardUnitFont() { return TevFontMemo::system(15, TevFontMemo::Weight::semibold); }
QFont cardDateFont() { return TevFontMemo::system(13, TevFontMemo::Weight::medium); }

// The figure line's height: the hidden big "0" keeps it whichever word shows.
double figureLineHeight()
{
    static const double height = QFontMetricsF(cardDigitFont()).height();
    return height;
}


// Lays `text` out in at most `maxLines` lines of `width`; the last shown line is elided.
QStringList titleLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == maxLines - 1) {
            out << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty())
        out << QString();
    return out;
}
} // namespace

namespace {
QCoro::Task<> macGoalCardPopWait(SleepClock* clock, QPointer<MacGoalListCard> card)
{
    auto sleeping = clock->sleep(std::chrono::milliseconds(150));
    co_await std::move(sleeping);
    if (card)
        card->endPop();
}
} // namespace

void MacGoalListCard::endPop()
{
    m_popping = false;
    m_popScale.animateTo(1.0, MacAnimation::spring(0.55, 0.85));
}

MacGoalListCard::MacGoalListCard(Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_cb(std::move(callbacks)), m_lift(this, 1), m_popScale(this, 1)
{
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, 14.0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    m_lift.onChange = [this](double) { update(); };
    m_popScale.onChange = [this](double) { update(); };
    // The burst starts from the figure: a transparent anchor over the figure line.
    m_burstAnchor = new QWidget(this);
    m_burstAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_burstAnchor, MacAccessibleDescription::hidden());
    m_burst = new MacTileBurstSource(m_burstAnchor, MacTileBurstKey {macGoalBurstId(m_in.item.id), std::nullopt});
    refresh(m_in);
}

void MacGoalListCard::setInputs(const Inputs& inputs)
{
    const Inputs before = m_in;
    m_in = inputs;
    if (before.item.id != m_in.item.id)
        m_burst->setKey(MacTileBurstKey {macGoalBurstId(m_in.item.id), std::nullopt});
    refresh(before);
    updateGeometry();
}

void MacGoalListCard::refresh(const Inputs& before)
{
    const bool reduce = macReduceMotion(this);
    if (before.isLifted != m_in.isLifted || m_lift.target() != (m_in.isLifted && !reduce ? 1.025 : 1.0))
        m_lift.animateTo(m_in.isLifted && !reduce ? 1.025 : 1.0, MacAnimation::spring(0.28, 0.8), !reduce);
    if (before.celebrations != m_in.celebrations && !reduce) {
        // Each raise starts its own wait; the first to end settles the figure back.
        m_popping = true;
        m_popScale.animateTo(1.06, MacAnimation::spring(0.55, 0.85));
        ++m_pops;
        macGoalCardPopWait(m_sleepClock ? m_sleepClock : &defaultSleepClock(), this);
    }
    setAccessibleName(spokenSummary());
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Button);
    d.selected = m_in.isSelected;
    const auto [count, unit] = figureWords();
    d.description = unit.isEmpty() ? count : count + QLatin1Char(' ') + unit;
    macSetAccessible(this, d);
    setAccessibleDescription(d.description);
    m_burstAnchor->setGeometry(figureRect().toAlignedRect());
    update();
}

QString MacGoalListCard::spokenSummary() const
{
    return m_in.item.accessibilitySummary(m_in.today);
}

std::pair<QString, QString> MacGoalListCard::figureWords() const
{
    const GoalDayCount count = m_in.item.cardFigure(m_in.today, Calendar::current()).count;
    switch (count.kind) {
    case GoalDayCount::Case::past: return {ModelText::localized(QStringLiteral("Past")), {}};
    case GoalDayCount::Case::today: return {ModelText::localized(QStringLiteral("Today")), {}};
    case GoalDayCount::Case::days:
        return {QLocale().toString(count.days), m_in.item.dayCountUnitLabels(count.days)};
    }
    return {};
}

const MacGoalListCard::Fit& MacGoalListCard::fit(double width) const
{
    const auto [count, unit] = figureWords();
    const QString title = m_in.item.displayTitle();
    const QString key = QString::number(width, 'f', 2) + QChar(0x1f) + title + QChar(0x1f) + count + QChar(0x1f) + unit;
    if (m_fit.key == key)
        return m_fit;
    ++m_fitsMade;
    m_fit.key = key;
    m_fit.titleLines = titleLines(title, cardTitleFont(), width, 2);
    m_fit.count = count;
    m_fit.unit = unit;
    if (unit.isEmpty()) {
        m_fit.countFont = TevFontMemo::shrunkToFit(cardWordFont(), count, width, 0.75);
        m_fit.unitFont = QFont();
    } else {
        m_fit.countFont = TevFontMemo::shrunkToFit(cardDigitFont(), count, width / 2, 0.75);
        m_fit.countFont.setStyleStrategy(QFont::PreferAntialias);
        const double unitLeft = cardSide + QFontMetricsF(m_fit.countFont).horizontalAdvance(count) + 6;
        m_fit.unitFont = TevFontMemo::shrunkToFit(cardUnitFont(), unit, std::max(1.0, cardSide + width - unitLeft), 0.75);
    }
    return m_fit;
}

double MacGoalListCard::titleHeight(double width) const
{
    const int lines = int(fit(width).titleLines.size());
    return lines * TevFontMemo::lineHeight(cardTitleFont()) + (lines - 1) * titleSpacing;
}

int MacGoalListCard::heightForWidth(int width) const
{
    const double content = width - 2 * cardSide;
    double h = cardPadding + titleHeight(content) + 2 + figureLineHeight()
               + TevFontMemo::lineHeight(cardDateFont()) + cardPadding;
    if (m_in.item.kind == GoalKind::countdown)
        h += 10 + 6;
    return int(std::ceil(h + cardShadowRoom));
}

QSize MacGoalListCard::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QRectF MacGoalListCard::figureRect() const
{
    const double content = width() - 2 * cardSide;
    return QRectF(cardSide, cardPadding + titleHeight(content) + 2, content, figureLineHeight());
}

double MacGoalListCard::figureBaseline() const
{
    return figureRect().top() + QFontMetricsF(cardDigitFont()).ascent();
}

QRectF MacGoalListCard::dateRect() const
{
    const QRectF figure = figureRect();
    return QRectF(cardSide, figure.bottom(), figure.width(), TevFontMemo::lineHeight(cardDateFont()));
}

void MacGoalListCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF surface(0, 0, width(), height() - cardShadowRoom);
    const double scale = m_lift.value();
    if (scale != 1) {
        p.translate(surface.center());
        p.scale(scale, scale);
        p.translate(-surface.center());
    }
    macPaintInkSurface(p, this, surface, 14, m_in.isLifted);
    MacRowState state;
    state.hovering = m_hovering;
    state.isSelected = m_in.isSelected;
    state.isKeyFocused = m_in.isKeyFocused;
    if (const double wash = macRowWashOpacity(state); wash > 0)
        p.fillPath(macRoundedRect(surface, 14), macResolve(this, MacWashStyle {wash}));

    const QColor ink = macResolve(this, ThemeInkStyle {});
    const QColor meta = macResolve(this, ThemeInkMetaStyle {});
    const QColor read = macResolve(this, ThemeInkReadStyle {});
    const double content = width() - 2 * cardSide;
    const Fit& fitted = fit(content);
    // Title
    p.setFont(cardTitleFont());
    p.setPen(ink);
    const QFontMetricsF titleMetrics(cardTitleFont());
    double y = cardPadding;
    for (const QString& line : fitted.titleLines) {
        p.drawText(QPointF(cardSide, y + titleMetrics.ascent()), line);
        y += TevFontMemo::lineHeight(cardTitleFont()) + titleSpacing;
    }
    // Figure: count and unit, or the word, on the big digits' baseline.
    const QRectF figure = figureRect();
    const double baseline = figureBaseline();
    p.save();
    if (m_popScale.value() != 1) {
        const QPointF anchor(figure.left(), figure.center().y());
        p.translate(anchor);
        p.scale(m_popScale.value(), m_popScale.value());
        p.translate(-anchor);
    }
    p.setFont(fitted.countFont);
    p.setPen(ink);
    p.drawText(QPointF(figure.left(), baseline), fitted.count);
    if (!fitted.unit.isEmpty()) {
        const double unitLeft = figure.left() + QFontMetricsF(fitted.countFont).horizontalAdvance(fitted.count) + 6;
        p.setFont(fitted.unitFont);
        p.setPen(meta);
        p.drawText(QPointF(unitLeft, baseline), fitted.unit);
    }
    p.restore();
    // Date line
    const QRectF date = dateRect();
    p.setFont(cardDateFont());
    p.setPen(read);
    const QFontMetricsF dateMetrics(cardDateFont());
    const QString dateText = m_in.item.formattedDate(m_in.today);
    p.drawText(QPointF(date.left(), date.top() + dateMetrics.ascent()),
               dateMetrics.elidedText(dateText, Qt::ElideRight, date.width()));
    // The countdown's bar of the time waited.
    if (m_in.item.kind == GoalKind::countdown) {
        const double progress = m_in.item.cardFigure(m_in.today, Calendar::current()).progress.value_or(0);
        const QRectF track(cardSide, date.bottom() + 10, content, 6);
        p.fillPath(macCapsule(track), [&] {
            QColor faint = ink;
            faint.setAlphaF(faint.alphaF() * 0.14);
            return faint;
        }());
        p.fillPath(macCapsule(QRectF(track.left(), track.top(), MacQuitDayBar::filledWidth(progress, track.width()), 6)),
                   ink);
    }
}

void MacGoalListCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press only notes where it went down: the card acts on its release.
    m_pressAt = event->position();
    m_pressClick = macClassifyRowClick(event);
}

void MacGoalListCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && QLineF(*m_pressAt, event->position()).length() >= MacRowDragLift::threshold)
        m_pressAt.reset();
    QWidget::mouseMoveEvent(event);
}

void MacGoalListCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const auto pressAt = std::exchange(m_pressAt, std::nullopt);
    if (!pressAt || QLineF(*pressAt, event->position()).length() >= MacRowDragLift::threshold
        || !rect().contains(event->position().toPoint()))
        return;
    macRouteRowClick(
        m_pressClick,
        [this](MacRowClick kind) {
            if (m_cb.onSelect)
                m_cb.onSelect(kind);
            if (kind == MacRowClick::plain && m_cb.onOpen)
                m_cb.onOpen();
        },
        [this] {
            if (m_cb.onOpenEditor)
                m_cb.onOpenEditor();
        });
}

void MacGoalListCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second release of a double click selects nothing again.
    m_pressAt.reset();
    macRouteRowClick(macClassifyRowClick(event), [](MacRowClick) {}, [this] {
        if (m_cb.onOpenEditor)
            m_cb.onOpenEditor();
    });
}

void MacGoalListCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void MacGoalListCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void MacGoalListCard::openDatePopover(bool completion)
{
    QWidget* anchor = new QWidget(this);
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setGeometry((completion ? figureRect() : dateRect()).toAlignedRect());
    const Goal item = m_in.item;
    if (completion)
        m_popover = macShowGoalDatePopover(anchor, MacGoalWhenPopover::inputs(item, m_in.today, [this](Date day) {
            if (m_cb.onCompleteOn)
                m_cb.onCompleteOn(day);
        }));
    else
        m_popover = macShowGoalDatePopover(anchor, MacGoalDatePopover::inputs(item, m_in.today, [this](Date day) {
            if (m_cb.onRedate)
                m_cb.onRedate(day);
        }));
    connect(m_popover, &QObject::destroyed, anchor, &QObject::deleteLater);
}

void MacGoalListCard::takeDateRequest(std::optional<Uuid>& request)
{
    if (!request || *request != m_in.item.id)
        return;
    request.reset();
    openDatePopover(false);
}

void MacGoalListCard::takeWhenRequest(std::optional<Uuid>& request)
{
    if (!request || *request != m_in.item.id)
        return;
    request.reset();
    openDatePopover(true);
}

} // namespace tev
