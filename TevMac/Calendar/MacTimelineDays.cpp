#include "TevMac/Calendar/MacTimelineDays.h"

#include <cstdlib>

namespace tev {

Date timelineMonthStart(Date date, const Calendar& calendar)
{
    if (const auto interval = calendar.dateInterval(CalendarComponent::month, date))
        return interval->start;
    return calendar.startOfDay(date);
}

std::optional<Date> timelineMonthAdding(Date month, int months, const Calendar& calendar)
{
    const auto moved = calendar.date(CalendarComponent::month, months, month);
    if (!moved)
        return std::nullopt;
    return timelineMonthStart(*moved, calendar);
}

int timelineMonthDistance(Date from, Date to, const Calendar& calendar)
{
    const auto months = calendar.dateComponents({CalendarComponent::month}, from, to).month;
    return months ? std::abs(*months) : 0;
}

Date timelineStateDay(std::optional<Date> start, Date eventDate, const Calendar& calendar)
{
    if (start && eventDate <= *start)
        return calendar.startOfDay(*start);
    return calendar.startOfDay(eventDate.addingSeconds(43200));
}

std::vector<Date> MacTimelineReach::days(const Calendar& calendar) const
{
    std::vector<Date> result;
    Date day = first;
    while (day <= last) {
        result.push_back(day);
        const auto next = calendar.date(CalendarComponent::day, 1, day);
        if (!next)
            break;
        const Date start = calendar.startOfDay(*next);
        if (start <= day)
            break;
        day = start;
    }
    return result;
}

Date MacTimelineReach::clamp(Date day, const Calendar& calendar) const
{
    Date start = calendar.startOfDay(day);
    if (first >= start)
        start = first;
    if (last < start)
        start = last;
    return start;
}

Date timelineDay(int years, Date date, const Calendar& calendar)
{
    const auto moved = calendar.date(CalendarComponent::year, years, date);
    return moved ? calendar.startOfDay(*moved) : date;
}

} // namespace tev
