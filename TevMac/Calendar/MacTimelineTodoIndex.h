#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Calendar/MacTimelineDays.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Models/TodoRepeatPlan.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <QHash>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tev {

// The to-dos by due day, with the done counts and the runs of repeating series.
struct MacTimelineTodoIndex {
    std::unordered_map<Date, std::vector<Todo>, MacTimelineDateHash> byDay;
    std::set<Date> days;
    std::unordered_map<Date, int, MacTimelineDateHash> counts;
    std::optional<Date> earliestDay;
    std::optional<Date> latestDay;
    std::int64_t doneTotal = 0;
    std::unordered_map<Date, std::int64_t, MacTimelineDateHash> doneByMonth;
    QHash<Uuid, std::int64_t> sortOrders;
    int revision = 0;
    TodoRepeatPlan repeatPlan;
    TodoRepeatRuns repeatRuns;

    MacTimelineTodoIndex() = default;
    MacTimelineTodoIndex(const std::vector<Todo>& todos, QHash<Uuid, std::int64_t> sortOrders, int revision, Date openDay,
                         const Calendar& calendar);

    const std::vector<Todo>* todos(Date day) const;
    std::int64_t doneIn(Date month) const;
};

// One month's events by the days on which they show.
struct MacTimelineMonthRead {
    std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash> byDay;

    // Each snapshot under every day of [from, to) it covers, in input order.
    static std::unordered_map<Date, std::vector<CalendarEventSnapshot>, MacTimelineDateHash>
    groupByDay(const std::vector<CalendarEventSnapshot>& events, Date from, Date to, const Calendar& calendar);
};

// The done to-dos of a list: all of them, and those due in the month of `month`.
std::pair<std::int64_t, std::int64_t> timelineDoneTodoCounts(const std::vector<Todo>& todos, Date month,
                                                             const Calendar& calendar);

} // namespace tev
