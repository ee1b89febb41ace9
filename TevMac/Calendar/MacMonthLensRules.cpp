#include "TevMac/Calendar/MacMonthLensRules.h"

#include "TevMac/Models/CalendarGridDays.h"

#include <algorithm>
#include <cmath>

namespace tev::MacMonthLensRules {

double cellWidth(double gridWidth)
{
    return std::max(0.0, (gridWidth - 6 * columnGap) / 7);
}

double rowPitch(double height, int weeks)
{
    if (weeks <= 0)
        return smallestPitch;
    return std::max(std::floor((height - headerHeight) / weeks), smallestPitch);
}

MacMonthCellLayout cellLayout(double pitch, double cellWidth, bool showsTodos)
{
    MacMonthCellLayout layout;
    layout.capacity = std::max(0, int(std::floor((pitch - 14 - 37 + 5) / 24)));
    layout.showsTime = cellWidth >= 120;
    layout.showsTile = cellWidth >= 100;
    layout.showsTodos = showsTodos;
    return layout;
}

double weeksHeight(int weeks, double pitch)
{
    return std::max(0.0, weeks * pitch - columnGap);
}

bool overflows(double height, int weeks, double pitch)
{
    return std::max(height - headerHeight, 0.0) < weeksHeight(weeks, pitch);
}

bool canTurn(MacScrollEdges edges, int delta)
{
    switch (edges) {
    case MacScrollEdges::fits: return true;
    case MacScrollEdges::atStart: return delta < 0;
    case MacScrollEdges::atEnd: return delta > 0;
    case MacScrollEdges::between: return false;
    }
    return false;
}

std::optional<Date> neighbourMonth(Date month, int step, const Calendar& calendar)
{
    if (step == 0)
        return std::nullopt;
    const std::optional<Date> moved = calendar.date(CalendarComponent::month, step, month);
    if (!moved)
        return std::nullopt;
    return monthStart(*moved, calendar);
}

QStringList weekdayLabels(int firstWeekday, const Calendar& calendar)
{
    const QStringList names = calendar.shortWeekdaySymbols();
    if (names.size() != 7)
        return names;
    const int s = ((firstWeekday - 1) % 7 + 7) % 7;
    return names.mid(s) + names.mid(0, s);
}

QDate civilDate(Date day, const Calendar& calendar)
{
    const DateComponents parts =
        calendar.dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    return QDate(parts.year.value_or(1), parts.month.value_or(1), parts.day.value_or(1));
}

Date dayOf(QDate date, const Calendar& calendar)
{
    const std::optional<Date> day = calendar.date(date.year(), date.month(), date.day());
    return day ? calendar.startOfDay(*day) : Date();
}

} // namespace tev::MacMonthLensRules
