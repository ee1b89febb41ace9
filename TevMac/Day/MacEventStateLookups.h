#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Store/EventStateOccurrence.h"
#include "TevMac/Store/EventStateRepository.h"

#include <QHash>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tev {

// The app-side state of one event occurrence: the exact key (identifier and start second since
// 2001) first, then the state kept for the event as a whole (identifier alone).
template <class Value>
std::optional<Value> eventStateLookup(const CalendarEvent& event, const QHash<EventStateKey, Value>& map)
{
    const auto exact = map.constFind(EventStateKey{event.id, eventStateKeySecond(event.startDate)});
    if (exact != map.constEnd())
        return *exact;
    const auto whole = map.constFind(EventStateKey{event.id, std::nullopt});
    if (whole != map.constEnd())
        return *whole;
    return std::nullopt;
}

std::optional<EventStateSlot> eventStateSlot(const CalendarEvent& event, const QHash<EventStateKey, EventStateSlot>& map);
std::optional<Date> eventCompletionDate(const CalendarEvent& event, const QHash<EventStateKey, Date>& map);
std::optional<qint64> eventSortOrder(const CalendarEvent& event, const QHash<EventStateKey, qint64>& map);

// The two maps a Day list holds of its day's stored event states.
struct MacEventStateMaps {
    QHash<EventStateKey, Date> completionDates;
    QHash<EventStateKey, qint64> sortOrders;
    bool operator==(const MacEventStateMaps&) const = default;
};

// The start of the month holding `date` and the start of the next one.
std::optional<std::pair<Date, Date>> monthSpan(Date date, const Calendar& calendar);

namespace MacMonthMarks {

struct EventSpan {
    Date start;
    Date end;
};

// The day starts in [from, to) the spans cover: a span's first day always (even with no
// length), each later day while its start is before the span's end.
std::set<Date> markedDays(const std::vector<EventSpan>& spans, Date from, Date to, const Calendar& calendar);

} // namespace MacMonthMarks

} // namespace tev
