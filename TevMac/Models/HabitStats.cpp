#include "TevMac/Models/HabitStats.h"

#include "TevCore/TodoRepeatDay.h"
#include "TevCore/TodoRepeatDayCalendar.h"

#include <algorithm>

namespace tev {

namespace {

// The walk runs on civil day numbers (0 = 1970-01-01): one calendar call per check-in,
// then plain arithmetic; a civil day is what "the calendar adds one day" steps over.
using DayNumber = std::int64_t;

const DayNumber firstDay = TodoRepeatDay::make(1, 1, 1)->ordinal();
const DayNumber lastDay = TodoRepeatDay::make(9999, 12, 31)->ordinal();

int weekdayOf(DayNumber day)
{
    return int(((day + 4) % 7 + 7) % 7) + 1; // 1970-01-01 was a Thursday
}

// Which weekdays are scheduled; all of them for none or an empty list.
struct Schedule {
    bool days[8] = {false, true, true, true, true, true, true, true};
    bool any = true;

    explicit Schedule(const std::optional<std::vector<int>>& weekdays)
    {
        if (!weekdays || weekdays->empty())
            return;
        std::fill(std::begin(days), std::end(days), false);
        any = false;
        for (int day : *weekdays)
            if (day >= 1 && day <= 7)
                days[day] = any = true;
    }
    bool contains(DayNumber day) const { return days[weekdayOf(day)]; }
};

std::optional<DayNumber> dayNumber(Date date, const Calendar& calendar)
{
    const std::optional<TodoRepeatDay> day = todoRepeatDay(date, calendar);
    if (!day)
        return std::nullopt;
    return day->ordinal();
}

std::int64_t currentRunOf(const std::set<DayNumber>& days, DayNumber from, const Schedule& schedule)
{
    // With no scheduled weekday the walk would never meet a day that counts or ends it.
    if (!schedule.any || days.empty())
        return 0;
    std::int64_t count = 0;
    const std::int64_t target = std::int64_t(days.size());
    bool grace = true;
    for (DayNumber day = from;; --day, grace = false) {
        if (schedule.contains(day)) {
            if (days.contains(day)) {
                if (++count == target)
                    return count;
            } else if (!grace) {
                return count;
            }
        }
        if (day <= firstDay)
            return count;
    }
}

} // namespace

std::int64_t HabitStats::currentRun(const std::set<Date>& days, Date from, const std::optional<std::vector<int>>& weekdays,
                                    const Calendar& calendar)
{
    std::set<DayNumber> numbers;
    for (Date day : days)
        if (const std::optional<DayNumber> n = dayNumber(day, calendar))
            numbers.insert(*n);
    const std::optional<DayNumber> start = dayNumber(from, calendar);
    if (!start)
        return 0;
    return currentRunOf(numbers, *start, Schedule(weekdays));
}

HabitStats HabitStats::make(const std::vector<Date>& completions, Date today,
                            const std::optional<std::vector<int>>& weekdays, const Calendar& calendar)
{
    HabitStats stats;
    std::set<DayNumber> days;
    for (Date date : completions)
        if (const std::optional<DayNumber> n = dayNumber(date, calendar))
            days.insert(*n);
    stats.total = std::int64_t(days.size());
    const std::optional<TodoRepeatDay> todayCivil = todoRepeatDay(today, calendar);
    if (days.empty() || !todayCivil)
        return stats;

    for (DayNumber day : days) {
        const std::optional<TodoRepeatDay> civil = TodoRepeatDay::fromOrdinal(day);
        if (civil && civil->year() == todayCivil->year() && civil->month() == todayCivil->month())
            ++stats.thisMonth;
    }

    const Schedule schedule(weekdays);
    stats.currentStreak = currentRunOf(days, todayCivil->ordinal(), schedule);

    std::int64_t run = 0;
    std::int64_t best = 0;
    std::optional<DayNumber> previous;
    for (DayNumber day : days) {
        if (!schedule.contains(day))
            continue;
        bool continues = false;
        if (previous) {
            for (DayNumber probe = *previous + 1; probe <= *previous + 7 && probe <= lastDay; ++probe) {
                if (schedule.contains(probe)) {
                    continues = probe == day;
                    break;
                }
            }
        }
        run = continues ? run + 1 : 1;
        best = std::max(best, run);
        previous = day;
    }
    stats.bestStreak = best;
    return stats;
}

} // namespace tev
