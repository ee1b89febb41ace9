#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacTimelineDays.h"
#include "TevMac/Models/Todo.h"

#include <optional>
#include <vector>

namespace tev {

// The span of days the Timeline's wheel offers, and the page's day moves over it; no widgets.
namespace MacTimelineReachRule {

// From ten years back (to the earliest to-do, never more than twenty) to two years ahead (to
// the latest to-do, never more than ten), around the open day.
MacTimelineReach fromTodos(Date today, const std::vector<Todo>& todos, const Calendar& calendar);
// The present reach grown to cover `computed`; none while there is no present reach.
std::optional<MacTimelineReach> widened(const std::optional<MacTimelineReach>& present, const MacTimelineReach& computed);
// The day `days` days from the needle, when it lies in the reach; none (a beep) otherwise.
std::optional<Date> step(Date needle, int days, const std::optional<MacTimelineReach>& reach, const Calendar& calendar);
// Whether a day lies in the reach (first and last included).
bool contains(const MacTimelineReach& reach, Date day, const Calendar& calendar);
// The date with the needle's year, month and day as the old zone saw them, in `calendar`'s zone;
// the start of the needle's day when that date cannot be formed.
Date translatedDay(Date needle, const Calendar& oldZone, const Calendar& calendar);

} // namespace MacTimelineReachRule

} // namespace tev
