#include "TevMac/Models/CalendarGridDays.h"

#include <algorithm>

namespace tev {

Date monthStart(Date date, const Calendar& calendar)
{
    const DateComponents parts = calendar.dateComponents({CalendarComponent::year, CalendarComponent::month}, date);
    DateComponents only;
    only.year = parts.year;
    only.month = parts.month;
    return calendar.date(only).value_or(date);
}

std::vector<Date> weekDays(Date date, int firstWeekday, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(date);
    const int weekday = calendar.component(CalendarComponent::weekday, start);
    const int back = ((weekday - firstWeekday) % 7 + 7) % 7;
    const std::optional<Date> first = calendar.date(CalendarComponent::day, -back, start);
    if (!first)
        return {start};
    const Date firstStart = calendar.startOfDay(*first);
    std::vector<Date> days;
    days.reserve(7);
    for (int offset = 0; offset < 7; ++offset)
        if (const std::optional<Date> day = calendar.date(CalendarComponent::day, offset, firstStart))
            days.push_back(calendar.startOfDay(*day));
    return days;
}

std::vector<std::vector<Date>> monthWeeks(Date date, int firstWeekday, const Calendar& calendar)
{
    const Date first = monthStart(date, calendar);
    const std::optional<CalendarRange> days = calendar.range(CalendarComponent::day, CalendarComponent::month, first);
    if (!days)
        return {};
    const int n = days->count();
    const std::optional<Date> last = calendar.date(CalendarComponent::day, n - 1, first);
    if (!last)
        return {};
    const auto offset = [&](Date day) {
        return ((calendar.component(CalendarComponent::weekday, day) - firstWeekday) % 7 + 7) % 7;
    };
    const int lead = offset(first);
    const std::optional<Date> start = calendar.date(CalendarComponent::day, -lead, first);
    if (!start)
        return {};
    const int trail = 6 - offset(*last);
    std::vector<Date> grid;
    grid.reserve(size_t(lead + n + trail));
    for (int i = 0; i < lead + n + trail; ++i)
        if (const std::optional<Date> day = calendar.date(CalendarComponent::day, i, *start))
            grid.push_back(calendar.startOfDay(*day));
    std::vector<std::vector<Date>> weeks;
    for (size_t i = 0; i < grid.size(); i += 7)
        weeks.emplace_back(grid.begin() + long(i), grid.begin() + long(std::min(grid.size(), i + 7)));
    return weeks;
}

std::vector<Date> monthGridDays(Date date, int firstWeekday, const Calendar& calendar)
{
    std::vector<Date> days;
    for (const std::vector<Date>& week : monthWeeks(date, firstWeekday, calendar))
        days.insert(days.end(), week.begin(), week.end());
    return days;
}

MonthGridRange monthGridRange(Date date, int firstWeekday, const Calendar& calendar)
{
    const Date base = monthStart(date, calendar);
    const auto step = [&](int months) {
        const std::optional<Date> moved = calendar.date(CalendarComponent::month, months, base);
        return moved ? monthStart(*moved, calendar) : base;
    };
    const Date previous = step(-1);
    const Date next = step(1);
    const std::vector<Date> before = monthGridDays(previous, firstWeekday, calendar);
    const std::vector<Date> after = monthGridDays(next, firstWeekday, calendar);
    const Date lower = calendar.startOfDay(before.empty() ? previous : before.front());
    const Date upper = std::max(lower, calendar.startOfDay(after.empty() ? next : after.back()));
    return {lower, upper};
}

} // namespace tev
