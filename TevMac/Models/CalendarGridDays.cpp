#include "TevMac/Models/CalendarGridDays.h"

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

} // namespace tev
