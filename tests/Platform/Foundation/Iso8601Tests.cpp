#include "Platform/Foundation/Iso8601.h"
#include "Platform/Foundation/Json.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

// 2024-03-01T12:00:00Z
const Date noonMarch1 = Date::fromSecondsSince1970(1709294400);

} // namespace

TEST(Iso8601, ReadsInternetDateTimes)
{
    struct Case {
        const char* text;
        double secondsSince1970;
    };
    const Case cases[] = {
        {"2024-03-01T12:00:00Z", 1709294400},
        {"2024-03-01T12:00:00.123Z", 1709294400.123},
        {"2024-03-01T12:00:00.250Z", 1709294400.25},
        {"2024-03-01T12:00:00.5Z", 1709294400.5},
        {"2024-03-01T14:00:00+02:00", 1709294400},
        {"2024-03-01T07:30:00-04:30", 1709294400},
        {"2024-03-01T12:00:00.000-00:00", 1709294400},
        {"2024-02-29T00:00:00Z", 1709164800},             // leap day
        {"2001-01-01T00:00:00Z", 978307200},              // the 2001 reference instant
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2001-01-01T01:00:00+01:00", 978307200},         // offset crossing the year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Result<Date> date = Iso8601::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(date.ok()) << date.error().message.toStdString();
        EXPECT_NEAR(date->secondsSince1970(), c.secondsSince1970, 1e-6);
    }
}

TEST(Iso8601, RejectsEverythingElseWithTheText)
{
    const char* const texts[] = {
        "",
        "2024-03-01",
        "2024-03-01 12:00:00Z",
        "2024-03-01t12:00:00Z",
        "2024-03-01T12:00:00",      // no zone
        "2024-03-01T12:00:00+0200", // offset without colon
        "2024-03-01T12:00:00.Z",    // empty fraction
        "2024-03-01T12:00Z",
        "2024-3-01T12:00:00Z",
        "2024-02-30T12:00:00Z",
        "2023-02-29T12:00:00Z",
        "2024-13-01T12:00:00Z",
        "2024-03-01T24:00:00Z",
        "2024-03-01T12:00:60Z",
        " 2024-03-01T12:00:00Z",
        "2024-03-01T12:00:00Z ",
        "2024-03-01T12:00:00ZZ",
        "Fri, 01 Mar 2024 12:00:00 GMT",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Result<Date> date = Iso8601::parse(QString::fromLatin1(text));
        ASSERT_FALSE(date.ok());
        EXPECT_EQ(date.error().code, "invalid_iso8601_date");
        EXPECT_EQ(date.error().message, QStringLiteral("Invalid ISO-8601 date string: \"%1\"").arg(text));
    }
}

TEST(Iso8601, WritesWholeSecondAndMillisecondForms)
{
    EXPECT_EQ(Iso8601::string(noonMarch1), "2024-03-01T12:00:00Z");
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(noonMarch1), "2024-03-01T12:00:00.000Z");
    EXPECT_EQ(Iso8601::string(noonMarch1.addingSeconds(0.75)), "2024-03-01T12:00:00Z");
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(noonMarch1.addingSeconds(0.123)), "2024-03-01T12:00:00.123Z");
    EXPECT_EQ(Iso8601::string(Date::fromSecondsSince2001(0)), "2001-01-01T00:00:00Z");
    // Before either epoch the fraction still counts forward from the earlier second.
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(Date::fromSecondsSince2001(-0.25)), "2000-12-31T23:59:59.750Z");
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(Date::fromSecondsSince1970(-0.5)), "1969-12-31T23:59:59.500Z");
    EXPECT_EQ(Iso8601::string(Date::distantFuture()), "4001-01-01T00:00:00Z");
}

TEST(Iso8601, MillisecondTextRoundTripsTheInstant)
{
    // Fractions whose doubles sit just below the millisecond must not lose it.
    for (double fraction : {0.001, 0.123, 0.3, 0.7, 0.999}) {
        for (Date base : {noonMarch1, Date::fromSecondsSince2001(0), Date::fromSecondsSince1970(0),
                          Date::fromSecondsSince2001(-86400 * 365.0)}) {
            const Date date = base.addingSeconds(fraction);
            const QString text = Iso8601::stringWithFractionalSeconds(date);
            Result<Date> back = Iso8601::parse(text);
            ASSERT_TRUE(back.ok()) << text.toStdString();
            EXPECT_EQ(back->millisecondsSince1970(), date.millisecondsSince1970()) << text.toStdString();
            EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*back), text);
        }
    }
}

TEST(Iso8601, HttpDateCanonicalFormOnly)
{
    EXPECT_EQ(Iso8601::parseHttpDate(u"Fri, 01 Mar 2024 12:00:00 GMT"), noonMarch1);
    EXPECT_EQ(Iso8601::parseHttpDate(u"Tue, 15 Nov 1994 08:12:31 GMT"), Date::fromSecondsSince1970(784887151));
    EXPECT_EQ(Iso8601::parseHttpDate(u"fri, 01 mar 2024 12:00:00 GMT"), noonMarch1);
    for (const char16_t* text : {u"Fri, 01 Mar 2024 12:00:00 +0000", u"Fri, 1 Mar 2024 12:00:00 GMT",
                                 u"Friday, 01-Mar-24 12:00:00 GMT", u"Fri Mar  1 12:00:00 2024",
                                 u"Fri, 30 Feb 2024 12:00:00 GMT", u"2024-03-01T12:00:00Z", u""})
        EXPECT_EQ(Iso8601::parseHttpDate(text), std::nullopt) << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(Iso8601::httpDateString(noonMarch1), "Fri, 01 Mar 2024 12:00:00 GMT");
    EXPECT_EQ(Iso8601::httpDateString(Date::fromSecondsSince1970(784887151)), "Tue, 15 Nov 1994 08:12:31 GMT");
}

TEST(DateText, EpochBoundariesAndDescriptionKeepTheirPoint)
{
    // The 1970 and 2001 clocks meet exactly; whole seconds still print ".0".
    const Date reference = Date::fromSecondsSince2001(0);
    EXPECT_EQ(Json::doubleDescription(reference.secondsSince1970()), "978307200.0");
    EXPECT_EQ(Json::doubleDescription(reference.secondsSince2001()), "0.0");
    EXPECT_EQ(Json::doubleDescription(Date::fromSecondsSince1970(0).secondsSince2001()), "-978307200.0");
    EXPECT_EQ(Json::doubleDescription(noonMarch1.addingSeconds(0.5).secondsSince1970()), "1709294400.5");
    EXPECT_EQ(Date::fromQDateTime(reference.toQDateTime()), reference);
    EXPECT_EQ(Date::fromSecondsSince1970(noonMarch1.secondsSince1970()), noonMarch1);
}
