#include "BackendClient/BackendDateParser.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {
const Date noon = Date::fromSecondsSince1970(1709294400); // 2024-03-01T12:00:00Z
}

TEST(BackendDateParser, ReadsIso8601WithAndWithoutFraction)
{
    struct Case {
        const char* text;
        double secondsAfterNoon;
    };
    for (const auto& c : {Case{"2024-03-01T12:00:00.123Z", 0.123}, Case{"2024-03-01T12:00:00Z", 0},
                          Case{"2024-03-01T14:00:00+02:00", 0}}) {
        auto date = BackendDateParser::parseISO8601(QString::fromLatin1(c.text));
        ASSERT_TRUE(date) << c.text;
        EXPECT_NEAR(date.value().secondsSince1970() - noon.secondsSince1970(), c.secondsAfterNoon, 1e-6) << c.text;
    }
    for (const char* bad : {"2024-03-01", "2024-03-01 12:00:00Z", ""}) {
        auto date = BackendDateParser::parseISO8601(QString::fromLatin1(bad));
        ASSERT_FALSE(date) << bad;
        EXPECT_EQ(date.error().code, QString::fromLatin1(BackendDateParser::invalidFormatCode));
        EXPECT_EQ(date.error().message, QString::fromLatin1(bad));
    }
}

TEST(BackendDateParser, WritesMillisecondsAndReadsBack)
{
    EXPECT_EQ(BackendDateParser::iso8601String(noon), QStringLiteral("2024-03-01T12:00:00.000Z"));
    const Date odd = Date::fromSecondsSince1970(1709294400.789);
    auto back = BackendDateParser::parseISO8601(BackendDateParser::iso8601String(odd));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back.value().secondsSince1970(), odd.secondsSince1970(), 1e-3);
}

TEST(BackendDateParser, DecodingRuleSeparatesTypeErrorsFromBadText)
{
    auto number = BackendDateParser::decodeDate(QJsonValue(12));
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().code, QStringLiteral("json_type_mismatch"));
    auto text = BackendDateParser::decodeDate(QJsonValue(QStringLiteral("soon")));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, QStringLiteral("Invalid ISO-8601 date string: \"soon\""));
    EXPECT_EQ(BackendDateParser::decodeDate(BackendDateParser::encodeDate(noon)).value(), noon);
}

TEST(BackendDateParser, HttpDateReadsOnlyTheGmtForm)
{
    EXPECT_EQ(BackendDateParser::parseHTTPDate(u"Fri, 01 Mar 2024 12:00:00 GMT"), noon);
    EXPECT_FALSE(BackendDateParser::parseHTTPDate(u"Fri, 01 Mar 2024 12:00:00 +0000"));
    EXPECT_FALSE(BackendDateParser::parseHTTPDate(u"2024-03-01T12:00:00Z"));
}
