#include "TevCore/TodoRepeatDayCalendar.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoRepeatDayCalendarTests {

using namespace tev;

namespace {

Calendar calendarIn(const char* zone)
{
    return Calendar(*TimeZone::fromIdentifier(QString::fromLatin1(zone)), Locale(QStringLiteral("en_US")));
}

TodoRepeatDay day(const char* text) { return *TodoRepeatDay::fromString(QString::fromLatin1(text)); }

} // namespace

TEST(TodoRepeatDayCalendar, DayStartsRoundTripAcrossDaylightSavingEastAndWestOfUtc)
{
    struct Case { const char* zone; const char* day; };
    // Days of a DST change (both directions) and their neighbours, in zones either side of
    // UTC and far from it; Santiago skips midnight itself.
    const Case cases[] = {
        {"Europe/Berlin", "2025-03-30"},      {"Europe/Berlin", "2025-10-26"},
        {"America/New_York", "2025-03-09"},   {"America/New_York", "2025-11-02"},
        {"America/Santiago", "2024-09-08"},   {"America/Santiago", "2025-04-06"},
        {"Pacific/Auckland", "2025-04-06"},   {"Pacific/Auckland", "2025-09-28"},
        {"Pacific/Kiritimati", "2025-01-01"}, {"Pacific/Pago_Pago", "2025-01-01"},
        {"UTC", "2025-03-10"},
    };
    for (const Case& c : cases) {
        const Calendar calendar = calendarIn(c.zone);
        for (int offset = -1; offset <= 1; ++offset) {
            const TodoRepeatDay d = *day(c.day).adding(offset);
            const auto start = startDate(d, calendar);
            ASSERT_TRUE(start) << c.zone;
            EXPECT_EQ(todoRepeatDay(*start, calendar), d) << c.zone << " " << d.text().toStdString();
            EXPECT_EQ(todoRepeatDay(start->addingSeconds(-1), calendar), d.adding(-1)) << c.zone;
            const auto next = startDate(*d.adding(1), calendar);
            ASSERT_TRUE(next);
            // A civil day is 23 to 25 hours long, never a fixed 86,400 seconds.
            EXPECT_GE(next->secondsSince(*start), 23 * 3600) << c.zone;
            EXPECT_LE(next->secondsSince(*start), 25 * 3600) << c.zone;
        }
    }
}

TEST(TodoRepeatDayCalendar, SkippedMidnightStartsAtTheFirstValidInstant)
{
    // Chile moved 2024-09-08 00:00 to 01:00: the day starts at 01:00 local, 04:00 UTC.
    const auto start = startDate(day("2024-09-08"), calendarIn("America/Santiago"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->toQDateTime().toString(Qt::ISODate), "2024-09-08T04:00:00Z");
}

TEST(TodoRepeatDayCalendar, OneInstantIsADifferentDayEastAndWest)
{
    // 2025-03-10 23:30 UTC.
    const Date instant = *calendarIn("UTC").date(2025, 3, 10, 23, 30);
    EXPECT_EQ(todoRepeatDay(instant, calendarIn("UTC")), day("2025-03-10"));
    EXPECT_EQ(todoRepeatDay(instant, calendarIn("Europe/Berlin")), day("2025-03-11"));
    EXPECT_EQ(todoRepeatDay(instant, calendarIn("America/Los_Angeles")), day("2025-03-10"));
    EXPECT_EQ(todoRepeatDay(instant, calendarIn("Pacific/Kiritimati")), day("2025-03-11"));
    EXPECT_EQ(todoRepeatDay(instant, calendarIn("Pacific/Pago_Pago")), day("2025-03-10"));
}

} // namespace todoRepeatDayCalendarTests
