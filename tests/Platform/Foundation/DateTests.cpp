#include "Platform/Foundation/Date.h"

#include <gtest/gtest.h>

using tev::Date;

TEST(Date, EpochsMeetAtTheReferenceDate)
{
    EXPECT_EQ(Date::fromSecondsSince1970(978307200).secondsSince2001(), 0.0);
    EXPECT_EQ(Date::fromSecondsSince2001(0).secondsSince1970(), 978307200.0);
    EXPECT_EQ(Date::fromSecondsSince2001(0).toQDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(Date, WholeSecondsRoundTowardThePast)
{
    EXPECT_EQ(Date::fromSecondsSince2001(10.9).wholeSecondsSince2001(), 10);
    EXPECT_EQ(Date::fromSecondsSince2001(-0.5).wholeSecondsSince2001(), -1);
    EXPECT_EQ(Date::fromSecondsSince2001(-0.5).wholeSecondsSince1970(), 978307199);
}
