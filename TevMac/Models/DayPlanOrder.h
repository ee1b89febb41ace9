#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// The plan order of a day's calendar events among its to-dos.
namespace DayPlanOrder {

struct Event {
    QString id;                     // the tie-break among equal starts
    Date start;
    std::optional<int> boundOrder;  // the order stored for this occurrence, if any
    bool isCompleted = false;
    bool operator==(const Event&) const = default;
};

struct Anchor {
    Date start;
    int order = 0;
};

// One order per event, in the input's positions: bound events keep theirs; an unbound event
// takes the order of the first open event that starts after it, else the next free order.
std::vector<int> orders(const std::vector<Event>& events, const std::vector<int>& todoOrders);
// The smallest order among the anchors that start strictly after `start`.
std::optional<int> nextOrder(Date start, const std::vector<Anchor>& anchors);

} // namespace DayPlanOrder

// The starts of the days within [from, to) on which an event from `start` to `end` shows; an
// end exactly at midnight does not reach into that day.
std::vector<Date> eventDays(Date start, Date end, Date from, Date to, const Calendar& calendar);

// The position of the date nearest to `reference` (absent dates are infinitely far; the
// lower position wins a tie); none for an empty list.
std::optional<size_t> indexOfNearestDate(const std::vector<std::optional<Date>>& dates, Date reference);

} // namespace tev
