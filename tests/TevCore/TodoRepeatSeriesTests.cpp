#include "TevCore/TodoRepeatSeries.h"

#include <gtest/gtest.h>

using namespace tev;

TEST(TodoRepeatSeries, OccurrenceIdMatchesTheKnownVector)
{
    const Uuid series = *Uuid::fromString(u"00112233-4455-6677-8899-aabbccddeeff");
    const Uuid id = TodoRepeatSeries::occurrenceId(series, *TodoRepeatDay::make(2025, 3, 10), 0);
    EXPECT_EQ(id.lowercaseString(), "cc36fcbd-7bbb-5c1b-9da9-7539e2598951");
}

TEST(TodoRepeatSeries, OccurrenceIdDependsOnEveryInputAndIsAVersion5Layout)
{
    const Uuid series = *Uuid::fromString(u"00112233-4455-6677-8899-AABBCCDDEEFF");
    const TodoRepeatDay day = *TodoRepeatDay::make(2025, 3, 10);
    const Uuid base = TodoRepeatSeries::occurrenceId(series, day, 0);
    // The series' text case does not matter; the day and the stamp do.
    EXPECT_EQ(base, TodoRepeatSeries::occurrenceId(*Uuid::fromString(u"00112233-4455-6677-8899-aabbccddeeff"), day, 0));
    const Uuid others[] = {
        TodoRepeatSeries::occurrenceId(series, *day.adding(1), 0),
        TodoRepeatSeries::occurrenceId(series, day, 1),
        TodoRepeatSeries::occurrenceId(series, day, -1),
        TodoRepeatSeries::occurrenceId(Uuid::create(), day, 0),
    };
    for (const Uuid& other : others) {
        EXPECT_NE(other, base);
        EXPECT_EQ(other.bytes()[6] >> 4, 5);
        EXPECT_EQ(other.bytes()[8] >> 6, 2);
    }
}
