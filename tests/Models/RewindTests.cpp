#include "TevMac/Models/CalendarRewind.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/JournalRewind.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace rewindTests {

using namespace tev;
using Distance = JournalRewind::Distance;
using CalendarRewind::Ahead;
using CalendarRewind::Relation;

namespace {

Calendar calendarIn(const char* zone)
{
    return Calendar(*TimeZone::fromIdentifier(QString::fromLatin1(zone)), Locale(QStringLiteral("en_US")));
}

Date at(const Calendar& c, int y, int m, int d, int hour = 12) { return *c.date(y, m, d, hour); }

} // namespace

TEST(JournalRewind, Distances)
{
    const Calendar c = calendarIn("Europe/Berlin");
    struct Case { int fy, fm, fd, ty, tm, td; std::optional<Distance> expected; const char* title; };
    const Case cases[] = {
        {2025, 3, 1, 2025, 3, 1, std::nullopt, ""},
        {2025, 3, 2, 2025, 3, 1, std::nullopt, ""},
        {2025, 3, 1, 2025, 3, 2, Distance::yesterday(), "Yesterday"},
        {2025, 3, 1, 2025, 3, 7, Distance::days(6), "6 days ago"},
        {2025, 3, 1, 2025, 3, 8, Distance::weeks(1), "A week ago"},
        {2025, 3, 1, 2025, 3, 11, Distance::weeks(1), "A week ago"},
        {2025, 3, 1, 2025, 3, 12, Distance::weeks(2), "2 weeks ago"},
        {2025, 3, 1, 2025, 3, 29, Distance::weeks(4), "4 weeks ago"},
        {2025, 3, 1, 2025, 4, 1, Distance::months(1), "A month ago"},
        {2025, 1, 10, 2025, 2, 24, Distance::months(1), "A month ago"},
        {2025, 1, 10, 2025, 2, 25, Distance::months(2), "2 months ago"},
        {2025, 1, 10, 2025, 12, 25, Distance::years(1), "A year ago"},
        {2020, 1, 1, 2022, 6, 1, Distance::years(2), "2 years ago"},
        // Across the spring change (30 March) the count is in calendar days.
        {2025, 3, 29, 2025, 3, 31, Distance::days(2), "2 days ago"},
    };
    for (const Case& cs : cases) {
        const auto d = JournalRewind::distance(at(c, cs.fy, cs.fm, cs.fd, 23), at(c, cs.ty, cs.tm, cs.td, 1), c);
        EXPECT_EQ(d, cs.expected) << cs.ty << "-" << cs.tm << "-" << cs.td;
        if (d) {
            EXPECT_EQ(d->title(Locale(QStringLiteral("en_US"))), QString::fromUtf8(cs.title));
        }
    }
    // Same day, later hour.
    EXPECT_FALSE(JournalRewind::distance(at(c, 2025, 3, 1, 1), at(c, 2025, 3, 1, 23), c));
}

TEST(JournalRewind, PastDaysReachTenYearsBackOrFurther)
{
    const Calendar c = calendarIn("America/New_York");
    const Date day = at(c, 2025, 3, 10, 15);
    const auto days = JournalRewind::pastDays(day, std::nullopt, c);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.front(), c.startOfDay(at(c, 2015, 3, 10)));
    EXPECT_EQ(days.back(), c.startOfDay(at(c, 2025, 3, 9)));
    EXPECT_EQ(days.size(), 3653u); // three leap days between
    for (std::size_t i = 1; i < days.size(); ++i)
        ASSERT_EQ(c.numberOfDaysBetween(days[i - 1], days[i]), 1);

    EXPECT_EQ(JournalRewind::pastDays(day, at(c, 2013, 3, 10), c).front(), c.startOfDay(at(c, 2013, 3, 10)));
    EXPECT_EQ(JournalRewind::pastDays(day, at(c, 2025, 3, 3), c).front(), days.front());
}

TEST(CalendarRewind, Relations)
{
    const Calendar c = calendarIn("America/New_York");
    const Date open = at(c, 2025, 1, 10, 22);
    struct Case { int y, m, d, hour; Relation expected; const char* title; };
    auto ahead = [](Ahead::Kind k, std::int64_t n) { return Relation::aheadBy({k, n}); };
    const Case cases[] = {
        {2025, 1, 10, 0, Relation::today(), "Today"},
        {2025, 1, 11, 0, ahead(Ahead::Kind::tomorrow, 0), "Tomorrow"}, // two hours away
        {2025, 1, 16, 12, ahead(Ahead::Kind::days, 6), "In 6 days"},
        {2025, 1, 17, 12, ahead(Ahead::Kind::weeks, 1), "In a week"},
        {2025, 1, 20, 12, ahead(Ahead::Kind::weeks, 1), "In a week"},
        {2025, 1, 21, 12, ahead(Ahead::Kind::weeks, 2), "In 2 weeks"},
        {2025, 2, 24, 12, ahead(Ahead::Kind::months, 1), "In a month"},
        {2025, 2, 25, 12, ahead(Ahead::Kind::months, 2), "In 2 months"},
        {2025, 12, 30, 12, ahead(Ahead::Kind::years, 1), "In a year"},
        {2026, 12, 10, 12, ahead(Ahead::Kind::years, 1), "In a year"},
        {2027, 1, 10, 12, ahead(Ahead::Kind::years, 2), "In 2 years"},
        {2025, 1, 9, 23, Relation::backBy(Distance::yesterday()), "Yesterday"},
        {2025, 1, 3, 12, Relation::backBy(Distance::weeks(1)), "A week ago"},
    };
    for (const Case& cs : cases) {
        const Relation r = CalendarRewind::relation(at(c, cs.y, cs.m, cs.d, cs.hour), open, c);
        EXPECT_EQ(r, cs.expected) << cs.y << "-" << cs.m << "-" << cs.d;
        EXPECT_EQ(CalendarRewind::title(r, Locale(QStringLiteral("en_US"))), QString::fromUtf8(cs.title));
    }
    // Across the March change the day counts stay whole days: 8 March to 14 March is 6 days.
    EXPECT_EQ(CalendarRewind::relation(at(c, 2025, 3, 14, 0), at(c, 2025, 3, 8, 23), c),
              ahead(Ahead::Kind::days, 6));
}

TEST(CapitalizingFirstLetter, UsesTheLocalesCasingForTheFirstCharacterOnly)
{
    const Locale en(QStringLiteral("en_US"));
    EXPECT_EQ(capitalizingFirstLetter("", en), "");
    EXPECT_EQ(capitalizingFirstLetter("in a week ago", en), "In a week ago");
    EXPECT_EQ(capitalizingFirstLetter(QString::fromUtf8("\xC3\x9F" "e aBc"), Locale(QStringLiteral("de_DE"))),
              QString::fromUtf8("SSe aBc"));
    EXPECT_EQ(capitalizingFirstLetter("istanbul", Locale(QStringLiteral("tr_TR"))),
              QString::fromUtf8("\xC4\xB0stanbul"));
    // A letter with a combining mark is one character.
    EXPECT_EQ(capitalizingFirstLetter(QString::fromUtf8("e\xCC\x81t\xC3\xA9"), en), QString::fromUtf8("E\xCC\x81t\xC3\xA9"));
}

} // namespace rewindTests
