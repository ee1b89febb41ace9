#include "TevMac/Day/MacDayMonths.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Models/WeekStart.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {
constexpr double monthsTopPad = 12;
constexpr int monthsIdleMs = 150;
constexpr int monthsMaxPlaceTries = 7;
} // namespace

MacDayMonths::MacDayMonths(Date day, Date openDay, MacDayMonthRange months, std::optional<double> room,
                           Actions actions, QWidget* parent)
    : QWidget(parent), m_day(day), m_openDay(openDay), m_months(months), m_room(room), m_actions(std::move(actions)),
      m_calendar(Calendar::current()), m_doors(std::make_shared<MacDayMonthDoors>())
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(int(cardHeight(room)));
    auto* card = new MacOpaqueCardBackground(14, 0.16, this);
    card->lower();
    card->setObjectName(QStringLiteral("macDayMonthsCard"));
    m_letters = new MacDayMonthLetters(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(false);
    // The card shows through the scroll area.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->viewport()->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    // setWidget turns the content's background fill on; the card must show through.
    m_content->setAutoFillBackground(false);
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(monthsIdleMs);
    connect(m_idle, &QTimer::timeout, this, [this] {
        m_isMoving = false;
        settle();
    });
    m_grow = new QTimer(this);
    m_grow->setSingleShot(true);
    m_grow->setInterval(8);
    connect(m_grow, &QTimer::timeout, this, &MacDayMonths::growLiveMonths);
    // The months fade out over the top and bottom edges of the scroll area.
    m_fades = new QGraphicsOpacityEffect(m_scroll);
    m_fades->setOpacity(1);
    m_scroll->setGraphicsEffect(m_fades);
    // Glides ride the page carousel's critically damped spring, on the animation clock.
    m_glide = new QVariantAnimation(this);
    MacMotion::carousel().apply(*m_glide);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double k = MacMotion::carousel().progressAt(value.toDouble());
        setScrollValue(m_glideFrom + (m_glideTo - m_glideFrom) * k);
    });
    connect(m_glide, &QVariantAnimation::finished, this, [this] {
        m_isMoving = false;
        settle();
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacDayMonths::scrollMoved);
    // An offset placed before the scroll area knew its range lands once it does.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scrollReported(); });

    // Initial placement: the shown day's month at the top.
    const MacDayMonthsGeometry& g = geometry();
    m_key = g.key();
    const int k = std::clamp(monthIndexOf(day, m_calendar), g.lowerMonth(), g.upperMonth());
    refreshDoors();
    jump(g.clampedScroll(g.top(k), viewportHeight()));
    setAccessibleName(monthHeading(monthStartOfIndex(m_shown.lower, m_calendar)));
}

MacDayMonths::~MacDayMonths()
{
    m_doors->reset();
}

double MacDayMonths::cardHeight(std::optional<double> room)
{
    return room ? std::max(*room, 329.0) : 647.0;
}

int MacDayMonths::firstWeekday() const
{
    return WeekStarts::firstWeekday(WeekStarts::current());
}

const MacDayMonthsGeometry& MacDayMonths::geometry() const
{
    return MacDayMonthsGeometry::cached(m_months.lower, m_months.upper, firstWeekday(), m_calendar);
}

double MacDayMonths::scrollOffset() const
{
    return m_scroll->verticalScrollBar()->value();
}

double MacDayMonths::currentOffset() const
{
    return m_owed.value_or(scrollOffset());
}

void MacDayMonths::setScrollValue(double y)
{
    m_settingScroll = true;
    m_scroll->verticalScrollBar()->setValue(int(std::lround(y)));
    m_settingScroll = false;
}

namespace {
// Offsets are whole pixels here, so an owed offset is taken once the bar holds its rounding.
bool monthsOffsetTaken(double held, double owed)
{
    return std::abs(held - std::round(owed)) < 0.5;
}
} // namespace

void MacDayMonths::scrollReported()
{
    if (!m_owed || m_placing)
        return;
    // A scroll area not yet laid out (hidden, or without content) reports nothing.
    if (!m_scroll->isVisible() || m_content->height() <= 0 || m_scroll->viewport()->height() <= 0)
        return;
    confirmOrRetry();
}

void MacDayMonths::confirmOrRetry()
{
    if (!m_owed)
        return;
    if (monthsOffsetTaken(scrollOffset(), *m_owed))
        settleDebt();
    else
        retryPlacement();
}

void MacDayMonths::settleDebt()
{
    m_owed.reset();
    updateShown(scrollOffset());
    updateWayHome();
}

void MacDayMonths::retryPlacement()
{
    if (!m_owed)
        return;
    m_placing = true;
    setScrollValue(*m_owed);
    m_placing = false;
    if (m_placeTries > monthsMaxPlaceTries) {
        // The scroll area never takes it: give the debt up and follow what it holds.
        settleDebt();
        return;
    }
    ++m_placeTries;
    QTimer::singleShot(0, this, &MacDayMonths::confirmOrRetry);
}

void MacDayMonths::updateFades()
{
    const double h = std::max(1, m_scroll->height());
    const double edge = std::min(fadeLength / h, 0.5);
    QLinearGradient mask(0, 0, 0, h);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    m_fades->setOpacityMask(QBrush(mask));
}

void MacDayMonths::resizeEvent(QResizeEvent*)
{
    const int w = width();
    if (auto* card = findChild<QWidget*>(QStringLiteral("macDayMonthsCard")))
        card->setGeometry(rect());
    m_letters->setGeometry(16, 16, std::max(w - 32, 0), 13);
    m_scroll->setGeometry(0, 33, w, int(viewportHeight()));
    updateFades();
    const MacDayMonthsGeometry& g = geometry();
    m_content->resize(w, int(std::ceil(g.contentHeight())));
    for (auto& [month, block] : m_blocks)
        block->setGeometry(0, int(monthsTopPad + g.top(month)), w, int(std::ceil(g.blockHeight(month))));
    scrollReported();
    updateShown(currentOffset());
    m_isMoving ? updateWayHome() : settle();
}

void MacDayMonths::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshDoors();
    if (m_owed) {
        // The scroll area reports its geometry once it is shown.
        setScrollValue(*m_owed);
        scrollReported();
    }
    reportMarkedMonths(m_shown.lower - 2, m_shown.upper + 2);
}

void MacDayMonths::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_doors->reset();
}

void MacDayMonths::refreshDoors()
{
    m_doors->pick = [this](Date day) { pickDay(day); };
    m_doors->goToToday = [this] { goToToday(); };
    m_doors->dropRow = m_actions.onDropRow ? m_actions.onDropRow : [](const QString&, Date) { return false; };
    m_doors->dropLights = m_actions.dropLights ? m_actions.dropLights : [](Date) { return false; };
}

void MacDayMonths::scrollMoved(int value)
{
    rekey();
    if (!m_settingScroll) {
        // The person scrolls: a glide or an owed placement is dropped; moving until idle.
        m_owed.reset();
        if (m_glide->state() == QAbstractAnimation::Running)
            m_glide->stop();
        m_flight.reset();
        m_isMoving = true;
        m_idle->start();
    }
    if (!m_owed)
        updateShown(value);
    else
        scrollReported();
}

void MacDayMonths::updateShown(double y)
{
    const MacDayMonthsGeometry& g = geometry();
    const int i = g.monthIndexAtY(y);
    const int e = std::max(g.monthIndexAtY(y + viewportHeight() - 12), i);
    if (m_shown == Range{i, e} && !m_blocks.empty())
        return;
    const bool changed = !(m_shown == Range{i, e});
    m_shown = {i, e};
    refreshBlocks();
    if (changed)
        reportMarkedMonths(i - 2, e + 2);
}

void MacDayMonths::reportMarkedMonths(int lower, int upper)
{
    if (!m_actions.onMarkedMonths || upper < lower)
        return;
    std::vector<Date> months;
    for (int i = lower - 1; i <= upper + 1; ++i)
        months.push_back(monthStartOfIndex(i, m_calendar));
    m_actions.onMarkedMonths(months);
}

void MacDayMonths::updateWayHome()
{
    const auto w = geometry().wayHomeMonth(m_openDay, currentOffset(), clearHeight());
    if (w != m_wayHome) {
        m_wayHome = w;
        refreshBlocks();
    }
}

void MacDayMonths::settle()
{
    if (m_flight) {
        const double target = *m_flight;
        m_flight.reset();
        if (std::abs(currentOffset() - target) >= 0.5) {
            jump(target);
            return;
        }
    }
    updateWayHome();
    bool trimmed = false;
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (*it < m_shown.lower || *it > m_shown.upper) {
            it = m_live.erase(it);
            trimmed = true;
        } else {
            ++it;
        }
    }
    if (trimmed)
        refreshBlocks();
    growLiveMonths();
}

void MacDayMonths::growLiveMonths()
{
    if (m_isMoving)
        return;
    for (int m = m_shown.lower; m <= m_shown.upper; ++m) {
        if (!m_live.contains(m)) {
            // One month per tick, so a settling column never builds every grid at once.
            m_live.insert(m);
            refreshBlocks();
            m_grow->start();
            return;
        }
    }
}

void MacDayMonths::jump(double y)
{
    m_glide->stop();
    m_flight.reset();
    m_isMoving = false;
    const MacDayMonthsGeometry& g = geometry();
    const int i = g.monthIndexAtY(y);
    const int e = std::max(g.monthIndexAtY(y + viewportHeight() - 12), i);
    const bool changed = !(m_shown == Range{i, e});
    m_shown = {i, e};
    m_live.clear();
    for (int m = i; m <= e; ++m)
        m_live.insert(m);
    m_content->resize(std::max(width(), 1), int(std::ceil(g.contentHeight())));
    refreshBlocks();
    if (changed)
        reportMarkedMonths(i - 2, e + 2);
    m_owed = y;
    m_placeTries = 0;
    setScrollValue(y);
    updateWayHome();
    // Like a scroll area made anew at the offset, it reports where it stands.
    scrollReported();
}

void MacDayMonths::glide(double y)
{
    rekey();
    const MacDayMonthsGeometry& g = geometry();
    const double x = g.clampedScroll(y, viewportHeight());
    const double current = currentOffset();
    if (std::abs(x - current) < 0.5)
        return;
    if (m_reduceMotion || m_owed || std::abs(x - current) > 2 * viewportHeight()) {
        jump(x);
        return;
    }
    m_flight = x;
    m_glide->stop();
    m_glideFrom = scrollOffset();
    m_glideTo = nudgedScrollY(scrollOffset(), x);
    m_isMoving = true;
    m_glide->start();
}

void MacDayMonths::rekey()
{
    const MacDayMonthsGeometry& g = geometry();
    if (m_key == g.key())
        return;
    m_key = g.key();
    // The same month stays at the top when the layout changes.
    const int top = std::clamp(m_shown.lower, g.lowerMonth(), g.upperMonth());
    for (auto& [month, block] : m_blocks)
        block->deleteLater();
    m_blocks.clear();
    jump(g.clampedScroll(g.top(top), viewportHeight()));
}

bool MacDayMonths::rowFullyInView(Date day, double y) const
{
    const auto row = geometry().rowTop(day);
    return row && *row >= y - 0.5 && *row + MacDayMonthsGeometry::rowHeight <= y + clearHeight() + 0.5;
}

void MacDayMonths::reveal(Date day, bool minimally)
{
    rekey();
    const MacDayMonthsGeometry& g = geometry();
    const auto row = g.rowTop(day);
    const double y = currentOffset();
    if (!row || rowFullyInView(day, y))
        return;
    if (!minimally)
        glide(g.top(monthIndexOf(day, m_calendar)));
    else if (y > *row)
        glide(*row);
    else
        glide(*row + MacDayMonthsGeometry::rowHeight - clearHeight());
}

void MacDayMonths::setDay(Date day)
{
    day = m_calendar.startOfDay(day);
    if (day == m_day)
        return;
    m_day = day;
    m_cursor.reset();
    const auto picked = std::exchange(m_pickedInMonths, std::nullopt);
    refreshBlocks();
    if (!picked || !m_calendar.isDate(*picked, day, CalendarComponent::day))
        reveal(day, false);
}

void MacDayMonths::setMonths(MacDayMonthRange months)
{
    if (months == m_months)
        return;
    const int top = m_shown.lower;
    m_months = months;
    m_key = {}; // a new layout: placed afresh with the same month on top
    const MacDayMonthsGeometry& g = geometry();
    m_key = g.key();
    for (auto& [month, block] : m_blocks)
        block->deleteLater();
    m_blocks.clear();
    jump(g.clampedScroll(g.top(std::clamp(top, g.lowerMonth(), g.upperMonth())), viewportHeight()));
}

void MacDayMonths::setOpenDay(Date openDay)
{
    m_openDay = openDay;
    refreshBlocks();
    updateWayHome();
}

void MacDayMonths::setDottedDays(std::set<Date> days)
{
    m_dotted = std::move(days);
    refreshBlocks();
}

void MacDayMonths::setDrawnCursor(std::optional<Date> day)
{
    m_drawnCursor = day;
    refreshBlocks();
}

void MacDayMonths::pickDay(Date day)
{
    m_cursor.reset();
    m_pickedInMonths = day;
    refreshBlocks();
    if (m_actions.onPickDay)
        m_actions.onPickDay(day);
}

void MacDayMonths::goToToday()
{
    m_cursor.reset();
    refreshBlocks();
    if (m_actions.onPickDay)
        m_actions.onPickDay(m_openDay);
    const MacDayMonthsGeometry& g = geometry();
    glide(g.top(std::clamp(monthIndexOf(m_openDay, m_calendar), g.lowerMonth(), g.upperMonth())));
}

MacDayMonthBlock* MacDayMonths::blockFor(int month) const
{
    const auto it = m_blocks.find(month);
    return it == m_blocks.end() ? nullptr : it->second;
}

void MacDayMonths::refreshBlocks()
{
    const MacDayMonthsGeometry& g = geometry();
    const int from = std::max(m_shown.lower - 2, g.lowerMonth());
    const int to = std::min(m_shown.upper + 2, g.upperMonth());
    // Blocks leaving the range are moved to the months entering it rather than rebuilt.
    std::vector<MacDayMonthBlock*> spare;
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        if (it->first < from || it->first > to) {
            spare.push_back(it->second);
            it = m_blocks.erase(it);
        } else {
            ++it;
        }
    }
    const std::optional<Date> cursor = shownCursor() ? shownCursor() : m_drawnCursor;
    for (int m = from; m <= to; ++m) {
        MacDayMonthBlock*& block = m_blocks[m];
        if (!block) {
            if (spare.empty()) {
                block = new MacDayMonthBlock(m_doors, m_content);
                block->show();
            } else {
                block = spare.back();
                spare.pop_back();
            }
            block->setGeometry(0, int(monthsTopPad + g.top(m)), m_content->width(), int(std::ceil(g.blockHeight(m))));
        }
        const Date start = monthStartOfIndex(m, m_calendar);
        const Date end = m_calendar.date(CalendarComponent::month, 1, start).value_or(start);
        const auto inMonth = [&](std::optional<Date> d) -> std::optional<Date> {
            if (d && *d >= start && *d < end)
                return m_calendar.startOfDay(*d);
            return std::nullopt;
        };
        MacDayMonthBlock::Values values;
        values.month = start;
        values.isLive = m_live.contains(m);
        values.wearsPill = m_wayHome == m;
        values.chosen = inMonth(m_day);
        values.openDay = m_openDay;
        values.halo = inMonth(cursor);
        values.dots = dotsInMonth(m_dotted, start, end);
        block->setValues(values);
    }
    for (MacDayMonthBlock* block : spare)
        block->deleteLater();
}

// ---- Keyboard cursor --------------------------------------------------------------------

std::optional<Date> MacDayMonths::shownCursor() const
{
    if (!hasFocus())
        return std::nullopt;
    if (m_cursor)
        return m_cursor;
    if (m_fullKeyboardAccess)
        return defaultCursor();
    return std::nullopt;
}

Date MacDayMonths::defaultCursor() const
{
    const double y = currentOffset();
    if (rowFullyInView(m_day, y))
        return m_calendar.startOfDay(m_day);
    const MacDayMonthsGeometry& g = geometry();
    const int k = g.monthIndexAtY(y);
    const Date first = monthStartOfIndex(k, m_calendar);
    if (rowFullyInView(first, y) || k == g.upperMonth())
        return first;
    return monthStartOfIndex(k + 1, m_calendar);
}

void MacDayMonths::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus that came by a key shows a cursor; by a click, none.
    const Qt::FocusReason reason = event->reason();
    const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                    || reason == Qt::ShortcutFocusReason;
    if (byKey) {
        if (!m_cursor)
            m_cursor = defaultCursor();
    } else {
        m_cursor.reset();
    }
    refreshBlocks();
}

void MacDayMonths::moveCursor(Date day)
{
    m_cursor = m_calendar.startOfDay(day);
    reveal(*m_cursor, true);
    refreshBlocks();
    macAnnounce(this, macDayAccessibilityLabel(*m_cursor, m_openDay, m_calendar));
}

void MacDayMonths::moveCursorBy(int days)
{
    const Date base = m_cursor.value_or(defaultCursor());
    if (const auto moved = m_calendar.date(CalendarComponent::day, days, base))
        moveCursor(*moved);
}

void MacDayMonths::moveCursorToMonthEdge(bool end)
{
    const Date base = m_cursor.value_or(defaultCursor());
    const Date first = monthStart(base, m_calendar);
    if (!end) {
        moveCursor(first);
        return;
    }
    if (const auto days = m_calendar.range(CalendarComponent::day, CalendarComponent::month, first))
        if (const auto last = m_calendar.date(CalendarComponent::day, days->count() - 1, first))
            moveCursor(*last);
}

void MacDayMonths::keyPressEvent(QKeyEvent* event)
{
    if (!hasFocus())
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left: moveCursorBy(-1); break;
    case Qt::Key_Right: moveCursorBy(1); break;
    case Qt::Key_Up: moveCursorBy(-7); break;
    case Qt::Key_Down: moveCursorBy(7); break;
    case Qt::Key_Home:
        if (event->isAutoRepeat())
            return event->ignore();
        moveCursorToMonthEdge(false);
        break;
    case Qt::Key_End:
        if (event->isAutoRepeat())
            return event->ignore();
        moveCursorToMonthEdge(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const auto day = shownCursor();
        if (!day || event->isAutoRepeat())
            return event->ignore();
        m_pickedInMonths = *day;
        if (m_actions.onPickDay)
            m_actions.onPickDay(*day);
        break;
    }
    case Qt::Key_Escape:
        m_cursor.reset();
        refreshBlocks();
        if (m_actions.onLeave)
            m_actions.onLeave();
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

} // namespace tev
