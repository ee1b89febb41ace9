#include "TevMac/Calendar/MacTimelineReachRule.h"

#include <algorithm>

namespace tev::MacTimelineReachRule {

MacTimelineReach fromTodos(Date today, const std::vector<Todo>& todos, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(today);
    std::optional<Date> earliest;
    std::optional<Date> latest;
    for (const Todo& todo : todos) {
        if (!earliest || todo.dueDate < *earliest)
            earliest = todo.dueDate;
        if (!latest || todo.dueDate > *latest)
            latest = todo.dueDate;
    }
    const auto mark = [&](int years) { return timelineDay(years, start, calendar); };
    MacTimelineReach reach {mark(-10), mark(2)};
    if (earliest) {
        Date first = calendar.startOfDay(*earliest);
        first = std::max(first, mark(-20));
        reach.first = std::min(first, mark(-10));
    }
    if (latest) {
        Date last = calendar.startOfDay(*latest);
        last = std::min(last, mark(10));
        reach.last = std::max(last, mark(2));
    }
    return reach;
}

std::optional<MacTimelineReach> widened(const std::optional<MacTimelineReach>& present, const MacTimelineReach& computed)
{
    if (!present)
        return std::nullopt;
    return MacTimelineReach {std::min(present->first, computed.first), std::max(present->last, computed.last)};
}

bool contains(const MacTimelineReach& reach, Date day, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(day);
    return start >= reach.first && start <= reach.last;
}

std::optional<Date> step(Date needle, int days, const std::optional<MacTimelineReach>& reach, const Calendar& calendar)
{
    const std::optional<Date> day = calendar.date(CalendarComponent::day, days, needle);
    if (!day || !reach || !contains(*reach, *day, calendar))
        return std::nullopt;
    return calendar.startOfDay(*day);
}

Date translatedDay(Date needle, const Calendar& oldZone, const Calendar& calendar)
{
    const int y = oldZone.component(CalendarComponent::year, needle);
    const int m = oldZone.component(CalendarComponent::month, needle);
    const int d = oldZone.component(CalendarComponent::day, needle);
    if (const std::optional<Date> date = calendar.date(y, m, d))
        return calendar.startOfDay(*date);
    return calendar.startOfDay(needle);
}

} // namespace tev::MacTimelineReachRule
