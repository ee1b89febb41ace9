#include "TevCore/TodoRepeatDayCalendar.h"

namespace tev {

std::optional<TodoRepeatDay> todoRepeatDay(Date date, const Calendar& calendar)
{
    const DateComponents parts =
        calendar.dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, date);
    if (!parts.year || !parts.month || !parts.day)
        return std::nullopt;
    return TodoRepeatDay::make(*parts.year, *parts.month, *parts.day);
}

std::optional<Date> startDate(const TodoRepeatDay& day, const Calendar& calendar)
{
    Calendar gregorian;
    gregorian.setTimeZone(calendar.timeZone());
    DateComponents parts;
    parts.year = int(day.year());
    parts.month = int(day.month());
    parts.day = int(day.day());
    const std::optional<Date> date = gregorian.date(parts);
    if (!date)
        return std::nullopt;
    return gregorian.startOfDay(*date);
}

} // namespace tev
