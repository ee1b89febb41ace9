#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace calendarTests {

using namespace tev;
using C = CalendarComponent;

namespace {

Date utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC));
}

Calendar calendarIn(const char* zone, const char* locale = "en_US")
{
    return Calendar(*TimeZone::fromIdentifier(QString::fromLatin1(zone)), Locale(QString::fromLatin1(locale)));
}

// Wall time of an instant in the calendar's zone, "YYYY-MM-DD hh:mm:ss".
std::string wall(const Calendar& calendar, Date date)
{
    const DateComponents c = calendar.dateComponents(date);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(*c.year, 4, 10, QLatin1Char('0'))
        .arg(*c.month, 2, 10, QLatin1Char('0'))
        .arg(*c.day, 2, 10, QLatin1Char('0'))
        .arg(*c.hour, 2, 10, QLatin1Char('0'))
        .arg(*c.minute, 2, 10, QLatin1Char('0'))
        .arg(*c.second, 2, 10, QLatin1Char('0'))
        .toStdString();
}

} // namespace

TEST(Calendar, ComponentsFollowTheZone)
{
    // 2027-01-17 23:30 UTC is already Monday in Berlin but still Sunday in New York.
    const Date instant = utc(2027, 1, 17, 23, 30, 15);
    const DateComponents berlin = calendarIn("Europe/Berlin").dateComponents(instant);
    EXPECT_EQ(*berlin.day, 18);
    EXPECT_EQ(*berlin.hour, 0);
    EXPECT_EQ(*berlin.weekday, 2);
    const DateComponents newYork = calendarIn("America/New_York").dateComponents(instant);
    EXPECT_EQ(*newYork.day, 17);
    EXPECT_EQ(*newYork.hour, 18);
    EXPECT_EQ(*newYork.weekday, 1);
    EXPECT_EQ(*newYork.weekdayOrdinal, 3); // the third Sunday of January
    EXPECT_EQ(*newYork.second, 15);

    const DateComponents some = calendarIn("UTC").dateComponents({C::year, C::month}, instant);
    EXPECT_EQ(some.year, 2027);
    EXPECT_EQ(some.month, 1);
    EXPECT_FALSE(some.day.has_value());

    EXPECT_EQ(calendarIn("UTC").component(C::nanosecond, instant.addingSeconds(0.25)), 250'000'000);
}

TEST(Calendar, DateFromComponentsResolvesSkippedAndRepeatedWallTimes)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    struct Case {
        DateComponents components;
        Date expected;
    };
    const Case cases[] = {
        {{.year = 2027, .month = 1, .day = 15, .hour = 9}, utc(2027, 1, 15, 8)},
        {{.year = 2027, .month = 7, .day = 15, .hour = 9}, utc(2027, 7, 15, 7)},
        // 02:30 on the spring-forward day does not exist: the next valid time is 03:00 CEST.
        {{.year = 2027, .month = 3, .day = 28, .hour = 2, .minute = 30}, utc(2027, 3, 28, 1)},
        // 02:30 on the fall-back day happens twice: the first (CEST) one wins.
        {{.year = 2027, .month = 10, .day = 31, .hour = 2, .minute = 30}, utc(2027, 10, 31, 0, 30)},
        // Out-of-range fields roll over.
        {{.year = 2027, .month = 2, .day = 30}, utc(2027, 3, 1, 23)},
        {{.year = 2027, .month = 13, .day = 1}, utc(2027, 12, 31, 23)},
        // An ISO week date.
        {{.weekday = 2, .weekOfYear = 1, .yearForWeekOfYear = 2027}, utc(2027, 1, 3, 23)},
    };
    Calendar iso = berlin;
    iso.setFirstWeekday(2);
    iso.setMinimumDaysInFirstWeek(4);
    for (const Case& c : cases) {
        const auto result = iso.date(c.components);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(wall(berlin, *result), wall(berlin, c.expected)) << wall(berlin, c.expected);
        EXPECT_EQ(result->secondsSince1970(), c.expected.secondsSince1970());
    }
}

TEST(Calendar, StartOfDayHandlesSkippedMidnights)
{
    struct Case {
        const char* zone;
        Date inDay;
        Date expectedStart;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2027, 3, 28, 12), utc(2027, 3, 27, 23)},    // the short day starts normally
        {"America/New_York", utc(2027, 11, 7, 12), utc(2027, 11, 7, 4)},  // the long day, EDT midnight
        {"UTC", utc(2027, 5, 5), utc(2027, 5, 5)},
        // Chile springs forward at midnight: the day begins at 01:00 (-03).
        {"America/Santiago", utc(2027, 9, 5, 15), utc(2027, 9, 5, 4)},
        // Lebanon too, at the end of March.
        {"Asia/Beirut", utc(2027, 3, 28, 12), utc(2027, 3, 27, 22)},
    };
    for (const Case& c : cases) {
        const Calendar calendar = calendarIn(c.zone);
        EXPECT_EQ(calendar.startOfDay(c.inDay), c.expectedStart) << c.zone;
        EXPECT_EQ(calendar.startOfDay(c.expectedStart), c.expectedStart) << c.zone;
        EXPECT_TRUE(calendar.isDate(c.inDay, c.expectedStart)) << c.zone;
        EXPECT_FALSE(calendar.isDate(c.expectedStart.addingSeconds(-1), c.expectedStart)) << c.zone;
    }
}

TEST(Calendar, AddingDaysKeepsTheWallTimeAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        Date from;
        C component;
        int value;
        const char* expectedWall;
        double expectedElapsedHours;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2027, 3, 27, 9), C::day, 1, "2027-03-28 10:00:00", 23},
        {"Europe/Berlin", utc(2027, 10, 30, 8), C::day, 1, "2027-10-31 10:00:00", 25},
        {"Europe/Berlin", utc(2027, 3, 29, 8), C::day, -2, "2027-03-27 10:00:00", -47},
        {"America/New_York", utc(2027, 3, 13, 15), C::day, 1, "2027-03-14 10:00:00", 23},
        {"America/New_York", utc(2027, 11, 6, 14), C::day, 1, "2027-11-07 10:00:00", 25},
        {"America/New_York", utc(2027, 3, 7, 15), C::weekOfYear, 1, "2027-03-14 10:00:00", 167},
        // A wall time that no longer exists moves to the next valid time.
        {"Europe/Berlin", utc(2027, 3, 27, 1, 30), C::day, 1, "2027-03-28 03:00:00", 23.5},
        {"America/Santiago", utc(2027, 9, 4, 4), C::day, 1, "2027-09-05 01:00:00", 24},
        // Hours are elapsed time, not wall time.
        {"Europe/Berlin", utc(2027, 3, 28, 0, 30), C::hour, 1, "2027-03-28 03:30:00", 1},
    };
    for (const Case& c : cases) {
        const Calendar calendar = calendarIn(c.zone);
        const auto result = calendar.date(c.component, c.value, c.from);
        ASSERT_TRUE(result.has_value()) << c.zone;
        EXPECT_EQ(wall(calendar, *result), c.expectedWall) << c.zone << " from " << wall(calendar, c.from);
        EXPECT_DOUBLE_EQ(result->secondsSince(c.from) / 3600.0, c.expectedElapsedHours) << c.zone;
    }
}

TEST(Calendar, AddingMonthsAndYearsClampsTheDay)
{
    const Calendar calendar = calendarIn("Europe/Berlin");
    struct Case {
        Date from;
        C component;
        int value;
        const char* expectedWall;
    };
    const Case cases[] = {
        {*calendar.date(2027, 1, 31, 10), C::month, 1, "2027-02-28 10:00:00"},
        {*calendar.date(2028, 1, 31, 10), C::month, 1, "2028-02-29 10:00:00"},
        {*calendar.date(2027, 3, 31, 10), C::month, -1, "2027-02-28 10:00:00"},
        {*calendar.date(2027, 1, 31, 10), C::month, 2, "2027-03-31 10:00:00"},
        {*calendar.date(2028, 2, 29, 10), C::year, 1, "2029-02-28 10:00:00"},
        {*calendar.date(2027, 12, 15, 10), C::month, 1, "2028-01-15 10:00:00"},
    };
    for (const Case& c : cases) {
        const auto result = calendar.date(c.component, c.value, c.from);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(wall(calendar, *result), c.expectedWall);
    }

    // Several fields at once, largest first.
    const auto combined = calendar.date(DateComponents{.month = 1, .day = 1}, *calendar.date(2027, 1, 31, 10));
    EXPECT_EQ(wall(calendar, *combined), "2027-03-01 10:00:00");

    // Fractions of a second survive day arithmetic.
    const Date fractional = calendar.date(2027, 5, 5, 10)->addingSeconds(0.123456);
    EXPECT_NEAR(calendar.date(C::day, 1, fractional)->secondsSince(fractional), 86400.0, 1e-6);
}

TEST(Calendar, DifferencesCountCivilDays)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    // Across spring forward: the day between two equal wall times is one day, not 23 hours.
    const Date before = *berlin.date(2027, 3, 27, 10);
    const Date after = *berlin.date(2027, 3, 28, 10);
    EXPECT_EQ(berlin.dateComponents({C::day}, before, after).day, 1);
    EXPECT_EQ(berlin.dateComponents({C::day, C::hour}, before, after.addingSeconds(-1)).hour, 22);
    EXPECT_EQ(berlin.numberOfDaysBetween(before, after), 1);
    EXPECT_EQ(berlin.numberOfDaysBetween(*berlin.date(2027, 3, 1, 23, 59), *berlin.date(2027, 4, 1, 0, 1)), 31);
    EXPECT_EQ(berlin.numberOfDaysBetween(after, before), -1);

    const DateComponents span = berlin.dateComponents({C::year, C::month, C::day}, *berlin.date(2027, 1, 31),
                                                      *berlin.date(2028, 3, 2));
    EXPECT_EQ(span.year, 1);
    EXPECT_EQ(span.month, 1);
    EXPECT_EQ(span.day, 2);
    EXPECT_EQ(berlin.dateComponents({C::month}, *berlin.date(2027, 5, 20), *berlin.date(2027, 3, 1)).month, -2);

    // Days counted across Santiago's missing midnight.
    const Calendar santiago = calendarIn("America/Santiago");
    EXPECT_EQ(santiago.numberOfDaysBetween(*santiago.date(2027, 9, 4), *santiago.date(2027, 9, 6)), 2);
}

TEST(Calendar, WeekIntervalsStartOnTheFirstWeekday)
{
    Calendar calendar = calendarIn("Europe/Berlin");
    struct Case {
        int firstWeekday;
        int day; // in January 2027 (the 13th is a Wednesday, the 17th a Sunday)
        int expectedStartDay;
    };
    const Case cases[] = {
        {1, 13, 10}, {2, 13, 11}, {1, 17, 17}, {2, 17, 11}, {2, 18, 18}, {7, 13, 9},
    };
    for (const Case& c : cases) {
        calendar.setFirstWeekday(c.firstWeekday);
        const auto week = calendar.dateInterval(C::weekOfYear, *calendar.date(2027, 1, c.day, 15));
        ASSERT_TRUE(week.has_value());
        EXPECT_EQ(week->start, *calendar.date(2027, 1, c.expectedStartDay)) << c.firstWeekday << " " << c.day;
        EXPECT_EQ(week->duration, 7 * 86400.0);
        EXPECT_EQ(*calendar.ordinality(C::day, C::weekOfYear, *calendar.date(2027, 1, c.day)),
                  c.day - c.expectedStartDay + 1);
    }

    // The week holding spring forward is an hour short.
    calendar.setFirstWeekday(2);
    const auto shortWeek = calendar.dateInterval(C::weekOfYear, *calendar.date(2027, 3, 25));
    EXPECT_EQ(shortWeek->duration, 7 * 86400.0 - 3600);
    EXPECT_TRUE(shortWeek->contains(*calendar.date(2027, 3, 28, 12)));
    EXPECT_FALSE(shortWeek->contains(*calendar.date(2027, 3, 29, 0, 0, 1)));
}

TEST(Calendar, UnitIntervalsAndRanges)
{
    const Calendar calendar = calendarIn("America/New_York");
    const Date inFebruary = *calendar.date(2028, 2, 10, 13, 45, 30);

    const auto day = calendar.dateInterval(C::day, *calendar.date(2027, 11, 7, 12));
    EXPECT_EQ(day->duration, 25 * 3600.0);
    const auto month = calendar.dateInterval(C::month, inFebruary);
    EXPECT_EQ(month->start, *calendar.date(2028, 2, 1));
    EXPECT_EQ(month->duration, 29 * 86400.0);
    const auto year = calendar.dateInterval(C::year, inFebruary);
    EXPECT_EQ(year->start, *calendar.date(2028, 1, 1));
    EXPECT_EQ(year->end(), *calendar.date(2029, 1, 1));
    const auto hour = calendar.dateInterval(C::hour, inFebruary);
    EXPECT_EQ(hour->start, *calendar.date(2028, 2, 10, 13));
    EXPECT_EQ(hour->duration, 3600.0);

    EXPECT_EQ(calendar.range(C::day, C::month, inFebruary), (CalendarRange{1, 30}));
    EXPECT_EQ(calendar.range(C::day, C::month, *calendar.date(2027, 2, 10)), (CalendarRange{1, 29}));
    EXPECT_EQ(calendar.range(C::day, C::month, *calendar.date(2027, 12, 31)), (CalendarRange{1, 32}));
    EXPECT_EQ(calendar.range(C::day, C::year, inFebruary)->count(), 366);
    EXPECT_FALSE(calendar.range(C::year, C::day, inFebruary).has_value());

    EXPECT_EQ(calendar.compare(inFebruary, *calendar.date(2028, 2, 10, 23, 59), C::day), 0);
    EXPECT_EQ(calendar.compare(inFebruary, *calendar.date(2028, 2, 11), C::day), -1);
    EXPECT_EQ(calendar.compare(inFebruary, *calendar.date(2028, 1, 31), C::month), 1);
    EXPECT_TRUE(calendar.isDate(inFebruary, *calendar.date(2028, 12, 1), C::year));
}

TEST(Calendar, SettingTheTimeOfDay)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    const Date noon = *berlin.date(2027, 3, 28, 12);
    EXPECT_EQ(wall(berlin, *berlin.date(18, 30, 0, noon)), "2027-03-28 18:30:00");
    EXPECT_EQ(wall(berlin, *berlin.date(2, 30, 0, noon)), "2027-03-28 03:00:00"); // skipped: next valid
    EXPECT_EQ(wall(berlin, *berlin.date(0, 0, 0, noon)), "2027-03-28 00:00:00");
    EXPECT_FALSE(berlin.date(24, 0, 0, noon).has_value());
    EXPECT_FALSE(berlin.date(10, 60, 0, noon).has_value());
}

TEST(Calendar, NextDateMatchingComponents)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    using P = Calendar::MatchingPolicy;
    using R = Calendar::RepeatedTimePolicy;
    using D = Calendar::SearchDirection;
    struct Case {
        const char* name;
        Date after;
        DateComponents matching;
        P policy;
        R repeated;
        D direction;
        std::optional<std::string> expectedWall;
    };
    const Case cases[] = {
        {"later today", *berlin.date(2027, 5, 5, 7), {.hour = 9}, P::nextTime, R::first, D::forward,
         "2027-05-05 09:00:00"},
        {"strictly after", *berlin.date(2027, 5, 5, 9), {.hour = 9}, P::nextTime, R::first, D::forward,
         "2027-05-06 09:00:00"},
        {"minute only", *berlin.date(2027, 5, 5, 9, 40), {.minute = 15}, P::nextTime, R::first, D::forward,
         "2027-05-05 10:15:00"},
        {"day of year", berlin.date(2027, 10, 4)->addingSeconds(-1), {.month = 10, .day = 4}, P::strict,
         R::first, D::forward, "2027-10-04 00:00:00"},
        {"leap day", *berlin.date(2027, 3, 1), {.month = 2, .day = 29}, P::strict, R::first, D::forward,
         "2028-02-29 00:00:00"},
        {"backward", *berlin.date(2027, 10, 3), {.month = 10, .day = 4}, P::strict, R::first, D::backward,
         "2026-10-04 00:00:00"},
        {"weekday", *berlin.date(2027, 1, 15, 12), {.weekday = 6}, P::strict, R::first, D::forward,
         "2027-01-22 00:00:00"},
        {"second tuesday", *berlin.date(2027, 1, 1), {.weekday = 3, .weekdayOrdinal = 2}, P::strict, R::first,
         D::forward, "2027-01-12 00:00:00"},
        {"skipped, next time", *berlin.date(2027, 3, 28), {.hour = 2, .minute = 30}, P::nextTime, R::first,
         D::forward, "2027-03-28 03:00:00"},
        {"skipped, strict", *berlin.date(2027, 3, 28), {.hour = 2, .minute = 30}, P::strict, R::first,
         D::forward, "2027-03-29 02:30:00"},
        {"never", *berlin.date(2027, 1, 1), {.month = 2, .day = 30}, P::strict, R::first, D::forward,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = berlin.nextDate(c.after, c.matching, c.policy, c.repeated, c.direction);
        if (!c.expectedWall) {
            EXPECT_FALSE(result.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(wall(berlin, *result), *c.expectedWall) << c.name;
    }

    // A repeated wall time: first or last occurrence.
    const Date night = *berlin.date(2027, 10, 31);
    EXPECT_EQ(*berlin.nextDate(night, {.hour = 2, .minute = 30}, P::nextTime, R::first), utc(2027, 10, 31, 0, 30));
    EXPECT_EQ(*berlin.nextDate(night, {.hour = 2, .minute = 30}, P::nextTime, R::last), utc(2027, 10, 31, 1, 30));
}

TEST(Calendar, TodayFollowsThePinnedClockZoneAndLocale)
{
    TestClock clock(utc(2027, 6, 15, 22, 30)); // already the 16th in Berlin
    ScopedCurrentOverride pinned(clock, "Europe/Berlin", "de_DE");
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(calendar.timeZone().identifier(), "Europe/Berlin");
    EXPECT_EQ(calendar.firstWeekday(), 2);
    EXPECT_TRUE(calendar.isDateInToday(*calendar.date(2027, 6, 16, 8)));
    EXPECT_TRUE(calendar.isDateInYesterday(*calendar.date(2027, 6, 15, 8)));
    EXPECT_TRUE(calendar.isDateInTomorrow(*calendar.date(2027, 6, 17, 23, 59)));
    EXPECT_FALSE(calendar.isDateInToday(*calendar.date(2027, 6, 15, 23, 59)));
    EXPECT_TRUE(calendar.isDateInWeekend(*calendar.date(2027, 6, 19))); // a Saturday

    clock.advance(86400);
    EXPECT_TRUE(calendar.isDateInToday(*calendar.date(2027, 6, 17, 8)));
}

TEST(Calendar, CopiesAreIndependentValues)
{
    Calendar a = calendarIn("Europe/Berlin", "en_US");
    Calendar b = a;
    b.setFirstWeekday(2);
    b.setTimeZone(TimeZone::utc());
    EXPECT_EQ(a.firstWeekday(), 1);
    EXPECT_EQ(a.timeZone().identifier(), "Europe/Berlin");
    EXPECT_FALSE(a == b);
    b.setFirstWeekday(9); // ignored
    EXPECT_EQ(b.firstWeekday(), 2);
}

TEST(Calendar, SymbolsComeFromTheLocale)
{
    const Calendar english = calendarIn("UTC", "en_US");
    EXPECT_EQ(english.weekdaySymbols().front(), "Sunday");
    EXPECT_EQ(english.shortWeekdaySymbols().at(1), "Mon");
    EXPECT_EQ(english.veryShortStandaloneWeekdaySymbols().size(), 7);
    EXPECT_EQ(english.monthSymbols().size(), 12);
    EXPECT_EQ(english.monthSymbols().at(2), "March");
    EXPECT_EQ(english.amSymbol(), "AM");
    EXPECT_EQ(english.pmSymbol(), "PM");
    const Calendar german = calendarIn("UTC", "de_DE");
    EXPECT_EQ(german.weekdaySymbols().front(), "Sonntag");
    EXPECT_EQ(german.standaloneMonthSymbols().at(2), QString::fromUtf8("März"));
}

} // namespace calendarTests
