#include "TevCore/TodoRepeatDay.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoRepeatDayTests {

using namespace tev;

namespace {

TodoRepeatDay day(int y, int m, int d) { return *TodoRepeatDay::make(y, m, d); }

} // namespace

TEST(TodoRepeatDay, ParsesOnlyTheStrictTextForm)
{
    EXPECT_EQ(TodoRepeatDay::fromString(u"2024-02-29"), day(2024, 2, 29));
    for (const char* bad : {"2023-02-29", "2024-2-29", "2024/02/29", "+024-02-29", " 2024-02-29", "2024-02-29 ",
                            "0000-01-01", "2024-13-01", "2024-00-10", "", "２０２４-02-29", "2024-02-2x"})
        EXPECT_FALSE(TodoRepeatDay::fromString(QString::fromUtf8(bad))) << bad;
}

TEST(TodoRepeatDay, TextPadsAndRoundTrips)
{
    const TodoRepeatDay d = day(987, 3, 5);
    EXPECT_EQ(d.text(), "0987-03-05");
    EXPECT_EQ(TodoRepeatDay::fromString(d.text()), d);
    EXPECT_EQ(day(9999, 12, 31).text(), "9999-12-31");
}

TEST(TodoRepeatDay, DaysInMonth)
{
    EXPECT_EQ(TodoRepeatDay::daysInMonth(1900, 2), 28);
    EXPECT_EQ(TodoRepeatDay::daysInMonth(2000, 2), 29);
    EXPECT_EQ(TodoRepeatDay::daysInMonth(2024, 2), 29);
    EXPECT_EQ(TodoRepeatDay::daysInMonth(2025, 4), 30);
    EXPECT_EQ(TodoRepeatDay::daysInMonth(2025, 13), 0);
    EXPECT_EQ(TodoRepeatDay::daysInMonth(2025, 0), 0);
}

TEST(TodoRepeatDay, OrdinalsAndWeekdays)
{
    struct Case { int y, m, d; std::int64_t ordinal; int weekday; };
    const Case cases[] = {
        {1970, 1, 1, 0, 5},        {1969, 12, 31, -1, 4}, {2025, 3, 10, 20157, 2},
        {2000, 2, 29, 11016, 3},   {1, 1, 1, -719162, 2}, {9999, 12, 31, 2932896, 6},
    };
    for (const Case& c : cases) {
        const TodoRepeatDay d = day(c.y, c.m, c.d);
        EXPECT_EQ(d.ordinal(), c.ordinal) << d.text().toStdString();
        EXPECT_EQ(d.weekday(), c.weekday) << d.text().toStdString();
        EXPECT_EQ(TodoRepeatDay::fromOrdinal(c.ordinal), d);
    }
    EXPECT_FALSE(TodoRepeatDay::fromOrdinal(-719163));
    EXPECT_FALSE(TodoRepeatDay::fromOrdinal(2932897));
}

TEST(TodoRepeatDay, EveryDayRoundTripsThroughItsOrdinal)
{
    // One pass over four centuries catches any slip in the era arithmetic.
    auto d = TodoRepeatDay::make(1899, 12, 25);
    for (int i = 0; i < 146097 + 10; ++i) {
        ASSERT_TRUE(d);
        const auto next = d->adding(1);
        ASSERT_TRUE(next);
        ASSERT_EQ(next->ordinal(), d->ordinal() + 1);
        ASSERT_EQ(next->weekday() % 7, (d->weekday() + 1) % 7);
        ASSERT_GT(*next, *d);
        d = next;
    }
}

TEST(TodoRepeatDay, AddingStopsAtTheValidRange)
{
    EXPECT_FALSE(day(9999, 12, 31).adding(1));
    EXPECT_FALSE(day(1, 1, 1).adding(-1));
    EXPECT_EQ(day(2024, 2, 28).adding(1), day(2024, 2, 29));
    EXPECT_EQ(day(2025, 3, 10).adding(13), day(2025, 3, 23));
    EXPECT_FALSE(day(2025, 3, 10).adding(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(day(2025, 3, 10).adding(std::numeric_limits<std::int64_t>::min()));
}

TEST(TodoRepeatDay, OrdersByYearMonthDay)
{
    EXPECT_LT(day(2024, 12, 31), day(2025, 1, 1));
    EXPECT_LT(day(2025, 1, 31), day(2025, 2, 1));
    EXPECT_EQ(qHash(day(2025, 3, 10)), qHash(day(2025, 3, 10)));
}

} // namespace todoRepeatDayTests
