#include "TevMac/Day/MacEventStateLookups.h"

#include "TevMac/Day/MacDayNavigationActions.h"

namespace tev {

std::optional<EventStateSlot> eventStateSlot(const CalendarEvent& event, const QHash<EventStateKey, EventStateSlot>& map)
{
    return eventStateLookup(event, map);
}

std::optional<Date> eventCompletionDate(const CalendarEvent& event, const QHash<EventStateKey, Date>& map)
{
    return eventStateLookup(event, map);
}

std::optional<qint64> eventSortOrder(const CalendarEvent& event, const QHash<EventStateKey, qint64>& map)
{
    return eventStateLookup(event, map);
}

std::optional<std::pair<Date, Date>> monthSpan(Date date, const Calendar& calendar)
{
    const Date start = monthStart(date, calendar);
    const auto end = calendar.date(CalendarComponent::month, 1, start);
    if (!end)
        return std::nullopt;
    return std::make_pair(start, *end);
}

std::set<Date> MacMonthMarks::markedDays(const std::vector<EventSpan>& spans, Date from, Date to, const Calendar& calendar)
{
    std::set<Date> days;
    for (const EventSpan& span : spans) {
        const Date first = calendar.startOfDay(span.start);
        Date cursor = from >= first ? from : first;
        while (cursor < to) {
            if (cursor != first && !(cursor < span.end))
                break;
            days.insert(cursor);
            const auto next = calendar.date(CalendarComponent::day, 1, cursor);
            if (!next)
                break;
            cursor = *next;
        }
    }
    return days;
}

} // namespace tev
