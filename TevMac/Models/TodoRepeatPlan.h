#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/TodoRepeatDay.h"
#include "TevMac/Models/Todo.h"

#include <QHash>
#include <optional>
#include <vector>

namespace tev {

// For every repeating series, the to-do carrying the rule in force (none for a series whose
// latest rule is a stop rule), sorted by title and then series id.
struct TodoRepeatPlan {
    std::vector<Todo> carriers;

    static const TodoRepeatPlan& empty();
    static TodoRepeatPlan make(const std::vector<Todo>& todos);

    bool operator==(const TodoRepeatPlan&) const = default;
};

// For every carried series its current run through the open day (only runs of 1 or more).
struct TodoRepeatRuns {
    std::optional<TodoRepeatDay> openDay;
    QHash<Uuid, std::int64_t> bySeries;

    static const TodoRepeatRuns& empty();
    // Civil days are taken in a Gregorian calendar with `calendar`'s time zone.
    static TodoRepeatRuns make(const std::vector<Todo>& todos, const std::vector<Todo>& carriers,
                               std::optional<TodoRepeatDay> openDay, const Calendar& calendar);

    bool operator==(const TodoRepeatRuns&) const = default;
};

} // namespace tev
