#pragma once

#include "Platform/Calendar/CalendarStore.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace tev {

// The widgets' record of one event occurrence.
struct SimpleEvent {
    QString id;
    QString title;
    Date startDate;
    Date endDate;
    bool isAllDay = false;
    int sortOrder = 0;
    bool isCompleted = false;
    std::optional<bool> isPlanBound;
    bool operator==(const SimpleEvent&) const = default;

    // `untitled` stands in for an absent or empty title; the planner state is filled later.
    static SimpleEvent of(const CalendarStoreEvent& event, const QString& untitled);
};

// Which events the widget snapshot keeps, and the planner state each kept event carries.
namespace WidgetEventProjection {

struct StoredRow {
    std::optional<Date> start;
    bool isFirstDay = false;
    int sortOrder = 0;
    bool isCompleted = false;
    bool operator==(const StoredRow&) const = default;
};
// Event id -> stored day -> that day's rows in stored order.
using StoredRows = std::map<QString, std::map<Date, std::vector<StoredRow>>>;

struct StoredState {
    int sortOrder = 0;
    bool isCompleted = false;
    bool isPlanBound = false;
    bool operator==(const StoredState&) const = default;
};

// The state of the rows that match the event on the days it shows: the first match's order,
// done when any match is done.
StoredState storedState(const SimpleEvent& event, const StoredRows& rows, const Calendar& calendar);
// The first `limit` events still running on or after the day of `day`, plus one event for
// every further start day, earlier ones included; sorted by start.
std::vector<SimpleEvent> upcomingEvents(const std::vector<SimpleEvent>& events, Date day, int limit,
                                        const Calendar& calendar);

} // namespace WidgetEventProjection
} // namespace tev
