#include "TevMac/Models/CivilDay.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

Calendar in(const char* zone)
{
    return Calendar(*TimeZone::fromIdentifier(QString::fromLatin1(zone)), Locale("en_US"));
}

} // namespace

TEST(CivilDayTests, AMomentFallsOnTheDayOfItsZoneAndTheDayStartsAtItsMidnight)
{
    // 2024-03-10 03:30 UTC: still the 9th in New York, the 10th in Tokyo.
    const Date moment = *in("UTC").date(2024, 3, 10, 3, 30);
    EXPECT_EQ(civilDay(moment, in("America/New_York")), QDate(2024, 3, 9));
    EXPECT_EQ(civilDay(moment, in("Asia/Tokyo")), QDate(2024, 3, 10));

    const Calendar newYork = in("America/New_York");
    const auto start = dateOfCivilDay(QDate(2024, 3, 9), newYork);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, newYork.startOfDay(moment));
    EXPECT_EQ(civilDay(*start, newYork), QDate(2024, 3, 9));
}

TEST(CivilDayTests, AnInvalidDayFormsNoDate)
{
    EXPECT_FALSE(dateOfCivilDay(QDate(), in("UTC")));
    EXPECT_FALSE(dateOfCivilDay(QDate(2024, 2, 30), in("UTC")));
}
