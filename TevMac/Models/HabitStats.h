#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tev {

// The figures of a habit to build, from its check-in dates.
struct HabitStats {
    std::int64_t total = 0;         // distinct check-in days
    std::int64_t currentStreak = 0; // scheduled days in a row back from today
    std::int64_t bestStreak = 0;    // longest run of scheduled check-in days
    std::int64_t thisMonth = 0;     // check-in days in today's month

    bool operator==(const HabitStats&) const = default;

    // Weekdays none or empty: every day is scheduled. A list without any number 1...7
    // schedules no day at all, so neither run counts anything.
    static HabitStats make(const std::vector<Date>& completions, Date today,
                           const std::optional<std::vector<int>>& weekdays, const Calendar& calendar);
    // `days` are already folded to the start of their day.
    static std::int64_t currentRun(const std::set<Date>& days, Date from,
                                      const std::optional<std::vector<int>>& weekdays, const Calendar& calendar);
};

} // namespace tev
