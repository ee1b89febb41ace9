#include "TevMac/Models/DayPlanOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tev {

std::optional<int> DayPlanOrder::nextOrder(Date start, const std::vector<Anchor>& anchors)
{
    std::optional<int> smallest;
    for (const Anchor& anchor : anchors)
        if (anchor.start > start && (!smallest || anchor.order < *smallest))
            smallest = anchor.order;
    return smallest;
}

std::vector<int> DayPlanOrder::orders(const std::vector<Event>& events, const std::vector<int>& todoOrders)
{
    std::vector<int> result;
    std::vector<Anchor> anchors;
    std::optional<int> largest;
    for (const Event& event : events) {
        result.push_back(event.boundOrder.value_or(0));
        if (event.boundOrder) {
            largest = std::max(largest.value_or(*event.boundOrder), *event.boundOrder);
            if (!event.isCompleted)
                anchors.push_back({event.start, *event.boundOrder});
        }
    }
    for (int order : todoOrders)
        largest = std::max(largest.value_or(order), order);
    int nextFree = largest ? *largest + 1 : 0;

    std::vector<size_t> unbound;
    for (size_t i = 0; i < events.size(); ++i)
        if (!events[i].boundOrder)
            unbound.push_back(i);
    std::stable_sort(unbound.begin(), unbound.end(), [&](size_t a, size_t b) {
        if (events[a].start != events[b].start)
            return events[a].start < events[b].start;
        return events[a].id < events[b].id;
    });
    for (size_t i : unbound) {
        const Event& event = events[i];
        if (const auto later = nextOrder(event.start, anchors))
            result[i] = *later;
        else
            result[i] = nextFree++;
        if (!event.isCompleted)
            anchors.push_back({event.start, result[i]});
    }
    return result;
}

std::vector<Date> eventDays(Date start, Date end, Date from, Date to, const Calendar& calendar)
{
    const Date firstDay = calendar.startOfDay(start);
    Date lastDay = firstDay;
    if (end > start) {
        const Date endDay = calendar.startOfDay(end);
        lastDay = endDay;
        if (endDay == end)
            lastDay = calendar.date(CalendarComponent::day, -1, endDay).value_or(endDay);
        lastDay = std::max(lastDay, firstDay);
    }
    Date cursor = std::max(firstDay, calendar.startOfDay(from));
    std::vector<Date> days;
    while (cursor <= lastDay && cursor < to) {
        if (cursor >= from)
            days.push_back(cursor);
        const auto next = calendar.date(CalendarComponent::day, 1, cursor);
        if (!next)
            break;
        const Date nextStart = calendar.startOfDay(*next);
        if (!(nextStart > cursor))
            break;
        cursor = nextStart;
    }
    return days;
}

std::optional<size_t> indexOfNearestDate(const std::vector<std::optional<Date>>& dates, Date reference)
{
    if (dates.empty())
        return std::nullopt;
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < dates.size(); ++i) {
        const double distance =
            dates[i] ? std::abs(dates[i]->secondsSince(reference)) : std::numeric_limits<double>::infinity();
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace tev
