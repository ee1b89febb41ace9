#include "TevMac/Day/MacMonthGrid.h"

#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacMonthGridAccessible.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacOneDim.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <cmath>

namespace tev {

namespace {
constexpr double gridSpacing = 6;
constexpr double gridCornerRadius = 8;
constexpr double weekdayRowHeight = 14;

QString gridTr(const char* text, const char* comment)
{
    return QCoreApplication::translate("MacMonthGrid", text, comment);
}

QColor gridAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

QString monthDayAccessibilityValue(bool isToday, bool hasPlan, bool written)
{
    QStringList parts;
    if (isToday)
        parts << gridTr("Today", "VoiceOver value on a small-month day that is today");
    if (hasPlan)
        parts << gridTr("Has plans", "VoiceOver value on a small-month day that holds to-dos or events");
    if (written)
        parts << gridTr("Written", "VoiceOver value on a Journal small-month day that has an entry");
    return parts.join(QStringLiteral(", "));
}

QString macDayAccessibilityLabel(Date day, Date today, const Calendar& calendar)
{
    const bool sameYear = calendar.component(CalendarComponent::year, day) == calendar.component(CalendarComponent::year, today);
    return macFormattedDate(day, sameYear ? QStringLiteral("EEEEMMMMd") : QStringLiteral("EEEEMMMMdy"),
                            Locale::current());
}

std::vector<std::optional<Date>> monthGridSlots(Date visibleMonth, int firstWeekday, bool holdsSixWeeks,
                                                const Calendar& calendar)
{
    std::vector<std::optional<Date>> cells;
    const Date first = monthStart(visibleMonth, calendar);
    const auto days = calendar.range(CalendarComponent::day, CalendarComponent::month, first);
    if (!days)
        return cells;
    const int leading = (calendar.component(CalendarComponent::weekday, first) - firstWeekday + 7) % 7;
    cells.resize(size_t(leading));
    for (int i = 0; i < days->count(); ++i) {
        const auto day = calendar.date(CalendarComponent::day, i, first);
        cells.push_back(day ? std::optional(calendar.startOfDay(*day)) : std::nullopt);
    }
    while (cells.size() % 7 != 0)
        cells.emplace_back();
    if (holdsSixWeeks)
        while (cells.size() < 42)
            cells.emplace_back();
    return cells;
}

QString MacRowDragPayload::mimeType()
{
    return QString::fromLatin1(macPlanRowsMimeType);
}

std::optional<QString> MacRowDragPayload::value(const QMimeData* data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    // The lift writes the pressed row first; the day takes that row (and its list the rest).
    const std::vector<QString> values = MacRowDragging::decodePayloads(data->data(mimeType()));
    if (values.empty())
        return std::nullopt;
    return values.front();
}

MacMonthGrid::MacMonthGrid(QWidget* parent) : QWidget(parent), m_calendar(Calendar::current())
{
    macInstallMonthGridAccessibility();
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MacMonthGrid::recomputeSlots()
{
    m_slotsWeekday = firstWeekday();
    m_slots = monthGridSlots(m_config.visibleMonth, m_slotsWeekday, m_config.holdsSixWeeks, m_calendar);
    m_selectedStart = m_calendar.startOfDay(m_config.selectedDay);
    m_todayStart = m_calendar.startOfDay(m_config.today);
}

std::optional<size_t> MacMonthGrid::slotIndex(Date day) const
{
    const Date start = m_calendar.startOfDay(day);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] == start)
            return i;
    return std::nullopt;
}

QRectF MacMonthGrid::slotRect(size_t index) const
{
    const double cellWidth = (width() - 6 * gridSpacing) / 7;
    const int row = int(index / 7);
    const int column = int(index % 7);
    return {column * (cellWidth + gridSpacing), headerHeight() + row * (m_config.cellHeight + gridSpacing), cellWidth,
            m_config.cellHeight};
}

void MacMonthGrid::setConfig(Config config)
{
    const bool monthChanged = !m_calendar.isDate(config.visibleMonth, m_config.visibleMonth, CalendarComponent::month);
    m_config = std::move(config);
    recomputeSlots();
    setAcceptDrops(m_onDropRow && m_config.isLive);
    if (monthChanged && m_cursor && !m_calendar.isDate(*m_cursor, m_config.visibleMonth, CalendarComponent::month))
        setCursor(hasFocus() ? startCursor() : std::nullopt);
    updateGeometry();
    update();
}

void MacMonthGrid::setCalendar(const Calendar& calendar)
{
    m_calendar = calendar;
    recomputeSlots();
    update();
}

void MacMonthGrid::setKeyboard(std::optional<Keyboard> keyboard)
{
    m_keyboard = std::move(keyboard);
    setFocusPolicy(m_keyboard && m_config.isLive ? Qt::StrongFocus : Qt::NoFocus);
}

void MacMonthGrid::setDropHandlers(std::function<bool(const QString&, Date)> onDropRow,
                                   std::function<bool(Date)> dropLights)
{
    m_onDropRow = std::move(onDropRow);
    m_dropLights = std::move(dropLights);
    setAcceptDrops(m_onDropRow && m_config.isLive);
}

void MacMonthGrid::setCursor(std::optional<Date> cursor)
{
    if (m_cursor == cursor)
        return;
    m_cursor = cursor;
    update();
    emit cursorChanged(cursor);
}

std::optional<Date> MacMonthGrid::keyboardCursorDay() const
{
    if (hasFocus() && m_keyboard && m_cursor)
        return m_calendar.startOfDay(*m_cursor);
    return std::nullopt;
}

int MacMonthGrid::firstWeekday() const
{
    return WeekStarts::firstWeekday(WeekStarts::current());
}

std::vector<std::optional<Date>> MacMonthGrid::daySlots() const
{
    if (m_slotsWeekday != firstWeekday())
        const_cast<MacMonthGrid*>(this)->recomputeSlots();
    return m_slots;
}

MacMonthGrid::CellStyle MacMonthGrid::cellStyle(Date day) const
{
    const Date start = m_calendar.startOfDay(day);
    if (start == m_selectedStart)
        return CellStyle::selected;
    if (m_config.markedDays.contains(start))
        return CellStyle::marked;
    if (start == m_todayStart)
        return CellStyle::today;
    return CellStyle::plain;
}

bool MacMonthGrid::withinRange(Date day) const
{
    const Date start = m_calendar.startOfDay(day);
    if (m_config.lastSelectableDay && start > m_calendar.startOfDay(*m_config.lastSelectableDay))
        return false;
    if (m_config.firstSelectableDay && start < m_calendar.startOfDay(*m_config.firstSelectableDay))
        return false;
    return true;
}

bool MacMonthGrid::isOutOfRange(Date day) const
{
    return !withinRange(day);
}

bool MacMonthGrid::hasHalo(Date day) const
{
    std::optional<Date> halo = keyboardCursorDay();
    if (!halo && m_config.haloDay)
        halo = m_calendar.startOfDay(*m_config.haloDay);
    return halo && m_calendar.isDate(day, *halo, CalendarComponent::day);
}

double MacMonthGrid::headerHeight() const
{
    return m_config.showsWeekdays ? weekdayRowHeight + gridSpacing : 0;
}

int MacMonthGrid::heightForWidth(int) const
{
    const int weeks = int(daySlots().size() / 7);
    return int(std::ceil(headerHeight() + weeks * m_config.cellHeight + std::max(weeks - 1, 0) * gridSpacing));
}

QSize MacMonthGrid::sizeHint() const
{
    return {240, heightForWidth(240)};
}

QRectF MacMonthGrid::cellRect(Date day) const
{
    daySlots();
    const auto index = slotIndex(day);
    return index ? slotRect(*index) : QRectF();
}

std::optional<Date> MacMonthGrid::dayAt(QPointF point) const
{
    const auto all = daySlots();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] && slotRect(i).contains(point))
            return all[i];
    return std::nullopt;
}

void MacMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QColor ink = macColor(ThemeInkStyle{}.resolve(env));
    const double cellWidth = (width() - 6 * gridSpacing) / 7;

    if (m_config.showsWeekdays) {
        painter.setFont(TevFontMemo::system(10.5, TevFontMemo::Weight::medium));
        painter.setPen(macColor(ThemeInkMetaStyle{}.resolve(env)));
        const QStringList letters = weekdaysStartingAt(m_calendar.veryShortStandaloneWeekdaySymbols(), firstWeekday());
        for (int i = 0; i < letters.size(); ++i)
            painter.drawText(QRectF(i * (cellWidth + gridSpacing), 0, cellWidth, weekdayRowHeight), Qt::AlignCenter,
                             letters[i]);
    }

    const QFont plainFont = TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12, TevFontMemo::Weight::regular);
    const QFont strongFont = TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12, TevFontMemo::Weight::semibold);
    const QLocale locale = QLocale::system();
    const auto all = daySlots();
    int leading = 0;
    while (leading < int(all.size()) && !all[size_t(leading)])
        ++leading;
    const std::optional<Date> haloStart = [&]() -> std::optional<Date> {
        if (const auto cursor = keyboardCursorDay())
            return cursor;
        if (m_config.haloDay)
            return m_calendar.startOfDay(*m_config.haloDay);
        return std::nullopt;
    }();
    const Date firstStart =
        m_config.firstSelectableDay ? m_calendar.startOfDay(*m_config.firstSelectableDay) : Date::distantPast();
    const Date lastStart =
        m_config.lastSelectableDay ? m_calendar.startOfDay(*m_config.lastSelectableDay) : Date::distantFuture();
    // The keyboard halo reaches outside its cell, so it goes under every cell first.
    for (size_t index = 0; index < all.size(); ++index) {
        if (!all[index] || haloStart != *all[index])
            continue;
        const bool outOfRange = *all[index] > lastStart || *all[index] < firstStart;
        if (m_config.isLive || !outOfRange || *all[index] == m_selectedStart)
            macPaintKeyboardHalo(painter, this, slotRect(index), gridCornerRadius);
    }
    for (size_t index = 0; index < all.size(); ++index) {
        if (!all[index])
            continue;
        const Date day = *all[index];
        const QRectF rect = slotRect(index);
        const QPainterPath shape = macRoundedRect(rect, gridCornerRadius);
        const CellStyle style = day == m_selectedStart        ? CellStyle::selected
                              : m_config.markedDays.contains(day) ? CellStyle::marked
                              : day == m_todayStart           ? CellStyle::today
                                                              : CellStyle::plain;
        QColor fill;
        QColor number = ink;
        switch (style) {
        case CellStyle::selected:
            fill = macColor(ThemeBrandStyle{}.resolve(env));
            number = macColor(ThemeOnBrandStyle{}.resolve(env));
            break;
        case CellStyle::marked:
            fill = macColor(MacWashStyle{0.5}.resolve(env));
            number = macColor(ThemeOnAccentStyle{}.resolve(env));
            break;
        case CellStyle::today: fill = macColor(MacInkWashStyle{0.12}.resolve(env)); break;
        case CellStyle::plain: break;
        }
        const bool outOfRange = day > lastStart || day < firstStart;
        const bool dimmed = outOfRange && style != CellStyle::selected;
        painter.setOpacity(dimmed ? MacOneDim::dimOpacity(env.increasedContrast) : 1.0);
        if (fill.isValid())
            painter.fillPath(shape, fill);
        // The selected day, and today unless marked, keep their edge where contrast asks for it.
        if (style == CellStyle::selected || style == CellStyle::today)
            macPaintContrastEdge(painter, this, rect, MacShape{gridCornerRadius});
        if (m_dropTarget == day)
            painter.fillPath(shape, macColor(MacWashStyle{0.28}.resolve(env)));
        painter.setFont(style == CellStyle::plain ? plainFont : strongFont);
        painter.setPen(number);
        painter.drawText(rect, Qt::AlignCenter, locale.toString(int(index) - leading + 1));
        if (m_config.dottedDays.contains(day)) {
            const QRectF dot(rect.center().x() - 2, rect.bottom() - 3 - 4, 4, 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(gridAlpha(number, style == CellStyle::selected ? 0.7 : 0.35));
            painter.drawEllipse(dot);
            painter.setBrush(Qt::NoBrush);
        }
        painter.setOpacity(1.0);
    }
}

void MacMonthGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (const auto day = dayAt(event->position()))
        selectDay(*day);
}

void MacMonthGrid::selectDay(Date day)
{
    if (!isOutOfRange(day) && m_onSelect)
        m_onSelect(day);
}

void MacMonthGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!m_keyboard)
        return;
    if (!(m_cursor && m_calendar.isDate(*m_cursor, m_config.visibleMonth, CalendarComponent::month)
          && withinRange(*m_cursor)))
        setCursor(startCursor());
    update();
}

std::optional<Date> MacMonthGrid::startCursor() const
{
    const Calendar& cal = m_calendar;
    const auto accepted = [&](Date d) {
        return cal.isDate(d, m_config.visibleMonth, CalendarComponent::month) && withinRange(d);
    };
    if (accepted(m_config.selectedDay))
        return cal.startOfDay(m_config.selectedDay);
    const Date first = monthStart(m_config.visibleMonth, cal);
    Date candidate = first;
    if (m_config.firstSelectableDay && candidate < cal.startOfDay(*m_config.firstSelectableDay))
        candidate = cal.startOfDay(*m_config.firstSelectableDay);
    if (accepted(candidate))
        return candidate;
    const auto next = cal.date(CalendarComponent::month, 1, first);
    const auto last = next ? cal.date(CalendarComponent::day, -1, *next) : std::nullopt;
    if (!last)
        return std::nullopt;
    candidate = cal.startOfDay(*last);
    if (m_config.lastSelectableDay && candidate > cal.startOfDay(*m_config.lastSelectableDay))
        candidate = cal.startOfDay(*m_config.lastSelectableDay);
    return accepted(candidate) ? std::optional(candidate) : std::nullopt;
}

void MacMonthGrid::placeCursor(Date day)
{
    setCursor(day);
    macAnnounce(this, macDayAccessibilityLabel(day, m_config.today, m_calendar));
}

void MacMonthGrid::moveBy(int days)
{
    const std::optional<Date> base = m_cursor ? m_cursor : startCursor();
    if (!base)
        return;
    const auto moved = m_calendar.date(CalendarComponent::day, days, *base);
    if (!moved)
        return;
    const Date day = m_calendar.startOfDay(*moved);
    if (!withinRange(day))
        return;
    const int delta = m_calendar
                          .dateComponents({CalendarComponent::month}, monthStart(m_config.visibleMonth, m_calendar),
                                          monthStart(day, m_calendar))
                          .month.value_or(0);
    if (delta != 0) {
        if (!m_keyboard->onPage)
            return;
        // Paging first, so the cursor lands in the month now shown.
        m_cursor = day;
        m_keyboard->onPage(delta);
    }
    placeCursor(day);
}

void MacMonthGrid::moveToEdge(bool end)
{
    const Date first = monthStart(m_config.visibleMonth, m_calendar);
    std::optional<Date> target = first;
    if (end) {
        const auto next = m_calendar.date(CalendarComponent::month, 1, first);
        target = next ? m_calendar.date(CalendarComponent::day, -1, *next) : std::nullopt;
        if (target && m_config.lastSelectableDay && *target > m_calendar.startOfDay(*m_config.lastSelectableDay))
            target = m_calendar.startOfDay(*m_config.lastSelectableDay);
    } else if (m_config.firstSelectableDay && first < m_calendar.startOfDay(*m_config.firstSelectableDay)) {
        target = m_calendar.startOfDay(*m_config.firstSelectableDay);
    }
    if (!target)
        return;
    const Date day = m_calendar.startOfDay(*target);
    if (!m_calendar.isDate(day, m_config.visibleMonth, CalendarComponent::month) || !withinRange(day))
        return;
    placeCursor(day);
}

bool MacMonthGrid::handleKey(int key)
{
    if (!m_keyboard || !hasFocus())
        return false;
    switch (key) {
    case Qt::Key_Left: moveBy(-1); return true;
    case Qt::Key_Right: moveBy(1); return true;
    case Qt::Key_Up: moveBy(-7); return true;
    case Qt::Key_Down: moveBy(7); return true;
    case Qt::Key_Home: moveToEdge(false); return true;
    case Qt::Key_End: moveToEdge(true); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (const auto day = keyboardCursorDay()) {
            if (m_onSelect)
                m_onSelect(*day);
            return true;
        }
        return false;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_keyboard->onLeave) {
            m_keyboard->onLeave();
            return true;
        }
        return false;
    default: return false;
    }
}

void MacMonthGrid::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool MacMonthGrid::focusNextPrevChild(bool next)
{
    // Tab gives the keyboard back through the leave action when there is one.
    if (m_keyboard && m_keyboard->onLeave && hasFocus()) {
        m_keyboard->onLeave();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void MacMonthGrid::updateDropTarget(std::optional<Date> day)
{
    if (m_dropTarget == day)
        return;
    m_dropTarget = day;
    update();
}

void MacMonthGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Only rows dragged out of this application's own lists.
    if (!m_onDropRow || !event->source() || !MacRowDragPayload::value(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    dragMoveEvent(event);
}

void MacMonthGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const auto day = dayAt(event->position());
    const bool landable = day && !isOutOfRange(*day);
    if (!landable) {
        updateDropTarget(std::nullopt);
        event->ignore();
        return;
    }
    updateDropTarget(!m_dropLights || m_dropLights(*day) ? day : std::nullopt);
    event->acceptProposedAction();
}

void MacMonthGrid::dragLeaveEvent(QDragLeaveEvent*)
{
    updateDropTarget(std::nullopt);
}

void MacMonthGrid::dropEvent(QDropEvent* event)
{
    updateDropTarget(std::nullopt);
    const auto day = dayAt(event->position());
    const auto payload = MacRowDragPayload::value(event->mimeData());
    if (!day || isOutOfRange(*day) || !payload || !event->source() || !m_onDropRow || !m_onDropRow(*payload, *day))
        return event->ignore();
    event->acceptProposedAction();
}

} // namespace tev
