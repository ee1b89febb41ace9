#include "BackendClient/JSONValue.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {
JSONValue parsed(const char* text)
{
    auto value = JSONValue::parse(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value ? value.value() : JSONValue();
}
} // namespace

TEST(JSONValue, ParseReadsScalarsIntoTheirCases)
{
    struct Case {
        const char* text;
        JSONValue::Kind kind;
    };
    for (const auto& c : {Case{"42", JSONValue::Kind::integer}, Case{"\"x\"", JSONValue::Kind::string},
                          Case{"null", JSONValue::Kind::null}, Case{"true", JSONValue::Kind::boolean},
                          Case{"3.0", JSONValue::Kind::integer}, Case{"1e3", JSONValue::Kind::integer},
                          Case{"3.5", JSONValue::Kind::floating}, Case{"-0.0", JSONValue::Kind::integer},
                          Case{"9223372036854775807", JSONValue::Kind::integer},
                          Case{"9223372036854775808", JSONValue::Kind::floating},
                          Case{"18446744073709551615", JSONValue::Kind::floating}, Case{"1e19", JSONValue::Kind::floating}})
        EXPECT_EQ(parsed(c.text).kind(), c.kind) << c.text;
    EXPECT_EQ(parsed("9223372036854775807").intValue(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(parsed("-0.0").intValue(), 0);
    EXPECT_EQ(parsed("true").intValue(), std::nullopt);

    for (const char* bad : {"", "{", "[1,]", "nul", "{\"a\":1} x"})
        EXPECT_FALSE(JSONValue::parse(QByteArray(bad))) << bad;
}

TEST(JSONValue, EqualityAndHashFollowCaseAndContent)
{
    EXPECT_FALSE(JSONValue::fromInt(1) == JSONValue::fromDouble(1.0));
    EXPECT_EQ(JSONValue::fromDouble(0.0), JSONValue::fromDouble(-0.0));
    EXPECT_EQ(JSONValue::fromDouble(0.0).hash(), JSONValue::fromDouble(-0.0).hash());
    EXPECT_FALSE(JSONValue::fromDouble(std::nan("")) == JSONValue::fromDouble(std::nan("")));

    const JSONValue a = parsed("{\"a\":1,\"b\":[1,\"x\",null]}");
    const JSONValue b = parsed("{\"b\":[1,\"x\",null],\"a\":1}");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(parsed("[1,2]") == parsed("[2,1]"));
    // Canonically equivalent texts: precomposed and decomposed é.
    EXPECT_EQ(JSONValue::fromString(QString::fromUtf8("\xC3\xA9")), JSONValue::fromString(QString::fromUtf8("e\xCC\x81")));
    EXPECT_EQ(JSONValue::fromString(QString::fromUtf8("\xC3\xA9")).hash(),
              JSONValue::fromString(QString::fromUtf8("e\xCC\x81")).hash());
}

TEST(JSONValue, AccessorsGiveNoneOutsideTheirCase)
{
    const JSONValue array = parsed("[7,2.5]");
    EXPECT_FALSE(array.member(QStringLiteral("a")));
    EXPECT_FALSE(array.element(-1));
    EXPECT_FALSE(array.element(2));
    EXPECT_EQ(array.element(0)->doubleValue(), 7.0);
    EXPECT_EQ(array.element(1)->intValue(), std::nullopt);
    EXPECT_EQ(parsed("{\"k\":\"v\"}").member(QStringLiteral("k"))->stringValue(), QStringLiteral("v"));
    EXPECT_TRUE(parsed("null").isNull());
    EXPECT_FALSE(parsed("0").isNull());
}

TEST(JSONValue, SerialisationRoundTripsNestedValuesExactly)
{
    const QByteArray text("{\"n\":{\"list\":[1,2.5,\"s\\/t\",true,null,{\"big\":9007199254740993}]}}");
    const JSONValue value = parsed(text.constData());
    auto bytes = value.serialized();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.value(), text) << "single-member objects leave no order to differ; \"/\" is escaped as by default";
    EXPECT_EQ(parsed(bytes.value().constData()), value);
    EXPECT_EQ(parsed(bytes.value().constData()).member(QStringLiteral("n"))->member(QStringLiteral("list"))->element(5)
                  ->member(QStringLiteral("big"))->intValue(),
              9007199254740993LL);
    EXPECT_FALSE(JSONValue::fromDouble(std::numeric_limits<double>::infinity()).serialized());
}
