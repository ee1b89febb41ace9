#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/TimeZone.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace timeZoneLocaleClockTests {

using namespace tev;

namespace {

Date utc(int y, int m, int d, int h = 0, int mi = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC));
}

} // namespace

TEST(TimeZone, OffsetsAndDaylightSaving)
{
    struct Case {
        const char* zone;
        Date at;
        int secondsFromGMT;
        bool daylight;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2027, 1, 15), 3600, false},
        {"Europe/Berlin", utc(2027, 7, 15), 7200, true},
        {"America/New_York", utc(2027, 1, 15), -5 * 3600, false},
        {"America/New_York", utc(2027, 7, 15), -4 * 3600, true},
        {"Asia/Kolkata", utc(2027, 7, 15), 19800, false},
        {"UTC", utc(2027, 7, 15), 0, false},
        {"GMT+01:30", utc(2027, 7, 15), 5400, false},
    };
    for (const Case& c : cases) {
        const auto zone = TimeZone::fromIdentifier(QString::fromLatin1(c.zone));
        ASSERT_TRUE(zone.has_value()) << c.zone;
        EXPECT_EQ(zone->identifier(), QString::fromLatin1(c.zone));
        EXPECT_EQ(zone->secondsFromGMT(c.at), c.secondsFromGMT) << c.zone;
        EXPECT_EQ(zone->isDaylightSavingTime(c.at), c.daylight) << c.zone;
        EXPECT_EQ(zone->daylightSavingTimeOffset(c.at), c.daylight ? 3600.0 : 0.0) << c.zone;
    }
    EXPECT_FALSE(TimeZone::fromIdentifier("Nowhere/Atlantis").has_value());
    EXPECT_FALSE(TimeZone::fromIdentifier("").has_value());
}

TEST(TimeZone, NextTransition)
{
    const TimeZone berlin = *TimeZone::fromIdentifier("Europe/Berlin");
    EXPECT_EQ(berlin.nextDaylightSavingTimeTransition(utc(2027, 1, 1)), utc(2027, 3, 28, 1));
    EXPECT_EQ(berlin.nextDaylightSavingTimeTransition(utc(2027, 3, 28, 1)), utc(2027, 10, 31, 1));
    EXPECT_FALSE(TimeZone::utc().nextDaylightSavingTimeTransition(utc(2027, 1, 1)).has_value());
    EXPECT_FALSE(TimeZone::fromSecondsFromGMT(3600).nextDaylightSavingTimeTransition(utc(2027, 1, 1)).has_value());
}

TEST(TimeZone, FixedOffsetsNameThemselves)
{
    EXPECT_EQ(TimeZone::utc().identifier(), "GMT");
    EXPECT_EQ(TimeZone(), TimeZone::utc());
    const TimeZone plus = TimeZone::fromSecondsFromGMT(5 * 3600 + 1800);
    EXPECT_EQ(plus.identifier(), "GMT+0530");
    EXPECT_EQ(plus.secondsFromGMT(utc(2027, 7, 1)), 19800);
    const TimeZone minus = TimeZone::fromSecondsFromGMT(-3 * 3600);
    EXPECT_EQ(minus.identifier(), "GMT-0300");
    // The identifier reads back as the same zone.
    EXPECT_EQ(TimeZone::fromIdentifier(minus.identifier())->secondsFromGMT(utc(2027, 7, 1)), -3 * 3600);
}

TEST(Locale, IdentifiersAndWeekData)
{
    struct Case {
        const char* given;
        const char* identifier;
        const char* language;
        const char* region;
        int firstWeekday;
        Locale::HourCycle hourCycle;
    };
    using H = Locale::HourCycle;
    const Case cases[] = {
        {"en_US", "en_US", "en", "US", 1, H::oneToTwelve},
        {"de_DE", "de_DE", "de", "DE", 2, H::zeroToTwentyThree},
        {"de-DE", "de_DE", "de", "DE", 2, H::zeroToTwentyThree},
        {"en_GB", "en_GB", "en", "GB", 2, H::zeroToTwentyThree},
        {"ja_JP", "ja_JP", "ja", "JP", 1, H::zeroToTwentyThree},
        {"ar_EG", "ar_EG", "ar", "EG", 7, H::oneToTwelve},
        {"C", "en_US_POSIX", "en", "US", 1, H::oneToTwelve},
    };
    for (const Case& c : cases) {
        const Locale locale(QString::fromLatin1(c.given));
        EXPECT_EQ(locale.identifier(), QString::fromLatin1(c.identifier)) << c.given;
        EXPECT_EQ(locale.languageCode(), QString::fromLatin1(c.language)) << c.given;
        EXPECT_EQ(locale.regionCode(), QString::fromLatin1(c.region)) << c.given;
        EXPECT_EQ(locale.firstWeekday(), c.firstWeekday) << c.given;
        EXPECT_EQ(locale.hourCycle(), c.hourCycle) << c.given;
    }
    EXPECT_EQ(Locale().identifier(), "en_US_POSIX");
    EXPECT_TRUE(Locale("en_US").uses12HourClock());
    EXPECT_FALSE(Locale("de_DE").uses12HourClock());
    EXPECT_NE(Locale("en_US").hourCycleName(), Locale("de_DE").hourCycleName());
    EXPECT_EQ(Locale("de_DE").minimumDaysInFirstWeek(), 4);
    EXPECT_EQ(Locale("de_DE").decimalSeparator(), ",");
}

TEST(CurrentOverrides, PinAndRestoreClockZoneAndLocale)
{
    const QString zoneBefore = TimeZone::current().identifier();
    const QString localeBefore = Locale::current().identifier();
    const Date start = utc(2027, 2, 3, 4, 5);
    {
        TestClock clock(start);
        ScopedCurrentOverride pinned(clock, "America/New_York", "de_DE");
        EXPECT_EQ(Clock::current().now(), start);
        EXPECT_EQ(TimeZone::current().identifier(), "America/New_York");
        EXPECT_EQ(Locale::current().identifier(), "de_DE");
        EXPECT_EQ(TimeZone::current().secondsFromGMT(), -5 * 3600);
        clock.advance(90);
        EXPECT_EQ(Clock::current().now(), start.addingSeconds(90));
        {
            TestClock inner(utc(2030, 1, 1));
            ScopedClockOverride nested(inner);
            ScopedLocaleOverride nestedLocale(Locale("sv_SE"));
            EXPECT_EQ(Clock::current().now(), utc(2030, 1, 1));
            EXPECT_EQ(Locale::current().identifier(), "sv_SE");
        }
        EXPECT_EQ(Clock::current().now(), start.addingSeconds(90));
        EXPECT_EQ(Locale::current().identifier(), "de_DE");
    }
    EXPECT_EQ(&Clock::current(), &Clock::system());
    EXPECT_EQ(TimeZone::current().identifier(), zoneBefore);
    EXPECT_EQ(Locale::current().identifier(), localeBefore);
    EXPECT_GT(Clock::current().now(), utc(2020, 1, 1));
}

} // namespace timeZoneLocaleClockTests
