#pragma once

#include "TevMac/Models/TodoRepeatPlan.h"

#include <cstdint>
#include <optional>

namespace tev {

// The run a repeating to-do shows on `day`: none for a to-do that does not repeat, a past day,
// or runs computed for another open day than the one at `now` (the day turns at
// `lateCheckoutHour`); else the series' run, 0 when it has none.
std::optional<std::int64_t> todoStreak(const Todo& todo, Date day, const TodoRepeatRuns& runs,
                                       const TodoRepeatPlan& plan, Date now, int lateCheckoutHour);

} // namespace tev
