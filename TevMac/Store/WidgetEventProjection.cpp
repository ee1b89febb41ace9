#include "TevMac/Store/WidgetEventProjection.h"

#include "TevMac/Store/EventStateOccurrence.h"

#include <algorithm>
#include <set>

namespace tev {

SimpleEvent SimpleEvent::of(const CalendarStoreEvent& event, const QString& untitled)
{
    return {event.identifier, event.hasTitle && !event.title.isEmpty() ? event.title : untitled, event.start, event.end,
            event.isAllDay, 0, false, std::nullopt};
}

namespace WidgetEventProjection {

StoredState storedState(const SimpleEvent& event, const StoredRows& rows, const Calendar& calendar)
{
    const auto found = rows.find(event.id);
    if (found == rows.end())
        return {};
    const Date firstDay = calendar.startOfDay(event.startDate);
    StoredState state;
    for (const auto& [storedDay, dayRows] : found->second) {
        const Date dayStart = calendar.startOfDay(storedDay);
        const Date dayEnd = calendar.date(CalendarComponent::day, 1, dayStart).value_or(storedDay);
        const bool shows = (event.startDate < dayEnd && event.endDate > dayStart)
                           || calendar.isDate(event.startDate, dayStart);
        if (!shows)
            continue;
        std::vector<EventStateOccurrence::Candidate> candidates;
        for (const StoredRow& row : dayRows)
            candidates.push_back({row.start, row.isFirstDay});
        const auto match = EventStateOccurrence::pick(candidates, event.startDate, dayStart == firstDay);
        if (!match)
            continue;
        if (!state.isPlanBound)
            state.sortOrder = dayRows[*match].sortOrder;
        state.isCompleted = state.isCompleted || dayRows[*match].isCompleted;
        state.isPlanBound = true;
    }
    return state;
}

std::vector<SimpleEvent> upcomingEvents(const std::vector<SimpleEvent>& events, Date day, int limit,
                                        const Calendar& calendar)
{
    const Date dayStart = calendar.startOfDay(day);
    const size_t keep = size_t(std::max(0, limit));
    std::vector<SimpleEvent> sorted = events;
    const auto byStart = [](const SimpleEvent& a, const SimpleEvent& b) { return a.startDate < b.startDate; };
    std::stable_sort(sorted.begin(), sorted.end(), byStart);
    std::vector<SimpleEvent> upcoming, past;
    for (const SimpleEvent& event : sorted)
        (event.endDate > dayStart || event.startDate >= dayStart ? upcoming : past).push_back(event);
    std::vector<SimpleEvent> result(upcoming.begin(), upcoming.begin() + std::min(keep, upcoming.size()));
    std::set<Date> covered;
    for (const SimpleEvent& event : result)
        covered.insert(calendar.startOfDay(event.startDate));
    auto retain = [&](const SimpleEvent& event) {
        if (covered.insert(calendar.startOfDay(event.startDate)).second)
            result.push_back(event);
    };
    for (const SimpleEvent& event : past)
        retain(event);
    for (size_t i = std::min(keep, upcoming.size()); i < upcoming.size(); ++i)
        retain(upcoming[i]);
    std::stable_sort(result.begin(), result.end(), byStart);
    return result;
}

} // namespace WidgetEventProjection
} // namespace tev
