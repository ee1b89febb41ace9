#include "TevMac/Day/TodoStreak.h"

#include "TevMac/Day/MacQuickEntryRule.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

namespace tev {

std::optional<std::int64_t> todoStreak(const Todo& todo, Date day, const TodoRepeatRuns& runs,
                                       const TodoRepeatPlan& plan, Date now, int lateCheckoutHour)
{
    if (!runs.openDay)
        return std::nullopt;
    const auto openDay = civilDayInCurrentZone(quickEntryOpenDay(now, Calendar::current(), lateCheckoutHour));
    if (!openDay || *openDay != *runs.openDay)
        return std::nullopt;
    if (!todo.isRepeating(plan.carriers))
        return std::nullopt;
    const auto asked = civilDayInCurrentZone(day);
    if (!asked || *asked < *runs.openDay)
        return std::nullopt;
    if (!todo.repeatSeries || runs.bySeries.isEmpty())
        return 0;
    return runs.bySeries.value(*todo.repeatSeries, 0);
}

} // namespace tev
