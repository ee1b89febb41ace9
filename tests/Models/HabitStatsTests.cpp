#include "TevMac/Models/HabitStats.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace habitStatsTests {

using namespace tev;

namespace {

Calendar utc() { return Calendar(TimeZone::utc(), Locale("en_US")); }

// 2024-03-<day> at 10:00 UTC; 2024-03-09 is a Saturday.
Date march(int day, int hour = 10) { return *utc().date(2024, 3, day, hour); }

HabitStats stats(std::vector<Date> days, Date today, std::optional<std::vector<int>> weekdays = std::nullopt)
{
    return HabitStats::make(days, today, weekdays, utc());
}

} // namespace

TEST(HabitStats, everyDayRuns)
{
    EXPECT_EQ(stats({}, march(9)), (HabitStats{0, 0, 0, 0}));
    EXPECT_EQ(stats({march(9), march(8), march(7), march(6)}, march(9)), (HabitStats{4, 4, 4, 4}));
    EXPECT_EQ(stats({march(8), march(7), march(6)}, march(9)).currentStreak, 3); // today is the grace day
    const HabitStats gap = stats({march(9), march(7)}, march(9));
    EXPECT_EQ(gap.currentStreak, 1);
    EXPECT_EQ(gap.bestStreak, 1);
    // Twice on one day counts once; a future day counts in the totals only; last month not this month.
    const HabitStats mixed = stats({march(9, 8), march(9, 20), march(20), *utc().date(2024, 2, 28, 10)}, march(9));
    EXPECT_EQ(mixed.total, 3);
    EXPECT_EQ(mixed.thisMonth, 2);
    EXPECT_EQ(mixed.currentStreak, 1);
}

TEST(HabitStats, scheduledWeekdays)
{
    const std::vector<int> mwf{2, 4, 6};
    // Saturday, with Mon, Wed, Fri and an unscheduled Thursday checked in.
    const HabitStats saturday = stats({march(4), march(6), march(8), march(7)}, march(9), mwf);
    EXPECT_EQ(saturday, (HabitStats{4, 3, 3, 4}));
    // Monday without a check-in yet: the grace day.
    EXPECT_EQ(stats({march(6), march(8)}, march(11), mwf).currentStreak, 2);
    // Unscheduled Tuesday is the grace day, so the missing Monday ends the run at once.
    EXPECT_EQ(stats({march(6), march(8)}, march(12), mwf).currentStreak, 0);
}

// A list with no weekday in 1...7 schedules nothing: the walk must end and count nothing.
TEST(HabitStats, noValidWeekdayEndsTheWalk)
{
    const HabitStats s = stats({march(8), march(9)}, march(9), std::vector<int>{0, 9});
    EXPECT_EQ(s, (HabitStats{2, 0, 0, 2}));
}

// Days are the calendar's own: late-evening check-ins across a daylight-saving change fold to
// their local days and keep the run.
TEST(HabitStats, localDaysAcrossDaylightSaving)
{
    const Calendar berlin(*TimeZone::fromIdentifier("Europe/Berlin"), Locale("de_DE"));
    const std::vector<Date> checkIns{*berlin.date(2024, 3, 30, 23, 30), *berlin.date(2024, 3, 31, 23, 30),
                                     *berlin.date(2024, 3, 29, 0, 15)};
    const HabitStats s = HabitStats::make(checkIns, *berlin.date(2024, 3, 31, 23, 45), std::nullopt, berlin);
    EXPECT_EQ(s, (HabitStats{3, 3, 3, 3}));
    EXPECT_EQ(HabitStats::make(checkIns, *berlin.date(2024, 4, 1, 0, 30), std::nullopt, berlin).thisMonth, 0);
}

} // namespace habitStatsTests
