#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanOccurrence.h"
#include "TevMac/Models/CalendarEvent.h"
#include "TevMac/Models/DayItem.h"
#include "TevMac/Models/Todo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

class EventKitManager;
class EventStateRepository;

// One day of the Week page as its card draws it: the all-day events, the rows kept at the top
// (timed events while events are kept apart), the numbered plan, and the keys of what is done.
// Completed rows keep their place, so `record` stays empty.
struct MacWeekDay {
    Date day;
    std::vector<CalendarEvent> allDay;
    std::vector<DayItem> pinned;
    std::vector<DayItem> plan;
    std::vector<DayItem> record;
    QSet<QString> completed;
    QHash<QString, int> numbers;
    std::vector<DayItem> items; // pinned, plan, record

    // `items` is the day's ordered list; all-day events in it are left out of the rows.
    static MacWeekDay make(Date day, std::vector<CalendarEvent> allDay, const std::vector<DayItem>& items,
                           QSet<QString> completed, bool separatesEvents);
};

// The plan item an occurrence names and whether it is done: among `todos` first, then among the
// calendar's events of the occurrence's day (with full access only), done by the stored state.
struct MacResolvedPlanItem {
    DayItem item;
    bool isCompleted = false;
};
std::optional<MacResolvedPlanItem> resolvePlanOccurrence(const MacPlanOccurrence& occurrence, const std::vector<Todo>& todos,
                                                         const EventKitManager* eventKit, EventStateRepository* eventStates);

// The days cut into rows of `perRow` cards (the last holds what remains); one row of all the
// days when `perRow` is 0 or less.
std::vector<std::vector<Date>> weekRows(const std::vector<Date>& days, int perRow);

} // namespace tev
