#include "Platform/Foundation/Json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tev;

namespace {

QByteArray encoded(const QJsonValue& value, Json::EncodeOptions options = {})
{
    Result<QByteArray> bytes = Json::encode(value, options);
    EXPECT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    return bytes.valueOr({});
}

QJsonValue decoded(const char* text)
{
    Result<QJsonValue> value = Json::decode(QByteArray(text));
    EXPECT_TRUE(value.ok()) << text << ": " << value.error().message.toStdString();
    return value.valueOr({});
}

// decode then encode with sorted keys: the fingerprinting path.
QByteArray roundTrip(const char* text)
{
    return encoded(decoded(text), {.sortedKeys = true});
}

} // namespace

TEST(JsonEncode, StringEscapes)
{
    struct Case {
        QString text;
        const char* slashes;   // default: "/" escaped
        const char* noSlashes; // escapesSlashes = false
    };
    const Case cases[] = {
        {QStringLiteral("plain"), "\"plain\"", "\"plain\""},
        {QStringLiteral("a/b"), "\"a\\/b\"", "\"a/b\""},
        {QStringLiteral("q\"b\\"), "\"q\\\"b\\\\\"", "\"q\\\"b\\\\\""},
        {QStringLiteral("\b\f\n\r\t"), "\"\\b\\f\\n\\r\\t\"", "\"\\b\\f\\n\\r\\t\""},
        {QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f), "\"\\u0001\\u001f\x7f\"", "\"\\u0001\\u001f\x7f\""},
        {QString(QChar(0)), "\"\\u0000\"", "\"\\u0000\""},
        {QStringLiteral("é€😀\u2028"), "\"é€😀\u2028\"", "\"é€😀\u2028\""},
        {QString(QChar(0xD800)) + QLatin1Char('x'), "\"\xEF\xBF\xBDx\"", "\"\xEF\xBF\xBDx\""}, // lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(encoded(c.text), QByteArray(c.slashes));
        EXPECT_EQ(encoded(c.text, {.escapesSlashes = false}), QByteArray(c.noSlashes));
    }
}

TEST(JsonEncode, LongStringsEscapeWhereverTheCharacterSits)
{
    // Plain text is copied in blocks; a character to escape must be found at any offset, in
    // ASCII text and in text holding other characters, in keys and values alike.
    const struct {
        QString character;
        QByteArray written;
    } specials[] = {{QStringLiteral("\""), "\\\""}, {QStringLiteral("\\"), "\\\\"}, {QStringLiteral("/"), "\\/"},
                    {QStringLiteral("\n"), "\\n"}, {QString(QChar(0x1F)), "\\u001f"}, {QStringLiteral("é"), "é"},
                    {QString(QChar(0xDC00)), "\xEF\xBF\xBD"}};
    for (int at = 0; at < 20; ++at) {
        for (const auto& special : specials) {
            for (const QString& tail : {QStringLiteral("tail"), QStringLiteral("tail€")}) {
                const QString text = QString(at, QLatin1Char('a')) + special.character + tail;
                const QByteArray expected = "\"" + QByteArray(at, 'a') + special.written + tail.toUtf8() + "\"";
                SCOPED_TRACE(expected.toStdString());
                EXPECT_EQ(encoded(text), expected);
                EXPECT_EQ(encoded(QJsonObject{{text, text}}), "{" + expected + ":" + expected + "}");
            }
        }
    }
}

TEST(JsonEncode, Numbers)
{
    struct Case {
        QJsonValue value;
        const char* text;
    };
    const Case cases[] = {
        {QJsonValue(qint64(0)), "0"},
        {QJsonValue(qint64(-42)), "-42"},
        {QJsonValue(qint64(9007199254740993)), "9007199254740993"},
        {QJsonValue(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {QJsonValue(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {QJsonValue(1.0), "1"},
        {QJsonValue(-0.0), "0"}, // Qt keeps no negative zero
        {QJsonValue(0.1), "0.1"},
        {QJsonValue(726000000.5), "726000000.5"},
        {QJsonValue(726000000.0), "726000000"},
        {QJsonValue(1.0 / 3.0), "0.3333333333333333"},
        {QJsonValue(0.0001), "0.0001"},
        {QJsonValue(0.00001), "1e-05"},
        {QJsonValue(1e300), "1e+300"},
        {QJsonValue(0x1p54), "18014398509481984"},
        {QJsonValue(0x1p60), "1.152921504606847e+18"},
        {QJsonValue(5e-324), "5e-324"},
        {QJsonValue(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encoded(c.value), QByteArray(c.text));
    }
}

TEST(JsonEncode, DoubleDescriptionKeepsThePoint)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},         {0.0, "0.0"},       {-0.0, "-0.0"},
        {60.0, "60.0"},       {0.1, "0.1"},       {2.5, "2.5"},
        {726000000.5, "726000000.5"},             {1e16, "10000000000000000.0"},
        {1e-5, "1e-05"},      {1.5e-7, "1.5e-07"}, {0x1p60, "1.152921504606847e+18"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json::doubleDescription(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(JsonEncode, SortedKeysAtEveryLevelByCodePoint)
{
    QJsonObject inner{{"b", 1}, {"a", 2}};
    // U+FF5E sorts before U+1F600 by code point though not by UTF-16 unit.
    QJsonObject object{{"z", inner},
                       {"a", QJsonArray{QJsonObject{{"y", true}, {"x", QJsonValue::Null}}}},
                       {QStringLiteral("\U0001F600"), 1},
                       {QStringLiteral("\uFF5E"), 2},
                       {"B", 3}};
    Result<QByteArray> bytes = Json::encode(object, {.sortedKeys = true});
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, QByteArray("{\"B\":3,\"a\":[{\"x\":null,\"y\":true}],\"z\":{\"a\":2,\"b\":1},"
                                 "\"\uFF5E\":2,\"\U0001F600\":1}"));
}

TEST(JsonEncode, RefusesWhatJsonCannotHold)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Result<QByteArray> bytes = Json::encode(QJsonObject{{"ok", 1}, {"deep", QJsonArray{1, bad}}});
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().code, "json_unencodable");
    }
    EXPECT_EQ(Json::encode(QJsonValue(QJsonValue::Undefined)).error().code, "json_unencodable");
}

TEST(JsonDecode, NumbersKeepIntegerOrDouble)
{
    struct Case {
        const char* text;
        bool integer;
        const char* reencoded;
    };
    const Case cases[] = {
        {"42", true, "42"},
        {"-0", true, "0"},
        {"9007199254740993", true, "9007199254740993"},        // 2^53 + 1
        {"-9223372036854775808", true, "-9223372036854775808"},
        {"9223372036854775807", true, "9223372036854775807"},
        {"9223372036854775808", false, "9.223372036854776e+18"}, // 2^63: a double
        {"1e19", false, "1e+19"},
        // Qt stores whole doubles up to 2^53 as integers; they write the same either way.
        {"1.0", true, "1"},
        {"1e3", true, "1000"},
        {"-0.0", true, "0"},
        {"0.1", false, "0.1"},
        {"726000000.5", false, "726000000.5"},
        {"1E-400", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonValue value = decoded(c.text);
        EXPECT_TRUE(value.isDouble());
        EXPECT_EQ(Json::isInteger(value), c.integer);
        EXPECT_EQ(encoded(value), QByteArray(c.reencoded));
    }
}

TEST(JsonDecode, BigIntegersSurviveInsideContainers)
{
    // Qt's own parser rounds these to doubles; ours must not.
    const char* text = "{\"a\":[9007199254740993,-9007199254740993],\"b\":{\"n\":1234567890123456789}}";
    EXPECT_EQ(roundTrip(text), QByteArray(text));
    EXPECT_EQ(encoded(decoded(text)), QByteArray(text)); // unsorted path too
    const QJsonObject object = decoded(text).toObject();
    EXPECT_EQ(object.value("b").toObject().value("n").toInteger(), 1234567890123456789);
    EXPECT_EQ(Json::required<qint64>(object.value("b").toObject(), u"n").valueOr(0), 1234567890123456789);
}

TEST(JsonDecode, StringsAndLiterals)
{
    EXPECT_EQ(decoded("\"a\\/b\\u00e9\\uD83D\\uDE00\\n\"").toString(), QStringLiteral("a/b\u00e9\U0001F600\n"));
    EXPECT_EQ(decoded("\"é😀\"").toString(), QStringLiteral("é😀"));
    EXPECT_TRUE(decoded(" null ").isNull());
    EXPECT_EQ(decoded("true"), QJsonValue(true));
    EXPECT_EQ(decoded("\xEF\xBB\xBF[]"), QJsonValue(QJsonArray()));
    // Duplicate keys: the last wins.
    EXPECT_EQ(decoded("{\"k\":1,\"k\":2}").toObject().value("k").toInteger(), 2);
}

TEST(JsonDecode, ObjectsMatchQtsReaderMemberForMember)
{
    // Members in any order, repeated keys (containers among the values they replace), keys
    // with escapes, beyond ASCII and beyond U+FFFF: the object is Qt's own, member for
    // member, and every key is looked up as in Qt's.
    const char* const texts[] = {
        R"({"b":1,"a":2,"c":{"z":[1,{"y":2}],"x":null}})",
        R"({"k":{"old":[1,2]},"j":true,"k":[{"older":1}],"k":"last","a\u0062":"escaped","ab":1})",
        R"({"\ufffd":1,"😀":2,"\ud83d\ude00x":3,"é":4,"\u00e9":5,"":6,"~":7,"\u0000":8})",
        R"([{"d":1,"c":2,"b":3,"a":4},[],{},[{"q":[{"p":{}}]}]])",
    };
    std::function<void(const QJsonValue&, const QJsonValue&)> sameLookups = [&](const QJsonValue& ours, const QJsonValue& qts) {
        if (ours.isArray()) {
            for (qsizetype i = 0; i < ours.toArray().size(); ++i)
                sameLookups(ours.toArray().at(i), qts.toArray().at(i));
        } else if (ours.isObject()) {
            const QJsonObject object = ours.toObject();
            EXPECT_EQ(object.keys(), qts.toObject().keys());
            for (auto it = object.begin(); it != object.end(); ++it) {
                EXPECT_EQ(object.value(it.key()), qts.toObject().value(it.key())) << it.key().toStdString();
                sameLookups(it.value(), qts.toObject().value(it.key()));
            }
        }
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QJsonValue ours = decoded(text);
        const QJsonDocument qts = QJsonDocument::fromJson(text);
        ASSERT_FALSE(qts.isNull());
        const QJsonValue theirs = qts.isObject() ? QJsonValue(qts.object()) : QJsonValue(qts.array());
        EXPECT_EQ(ours, theirs);
        sameLookups(ours, theirs);
        EXPECT_EQ(encoded(ours), encoded(theirs));
    }
    const QJsonObject repeated = decoded(R"({"k":{"old":[1,2]},"j":true,"k":[{"older":1}],"k":"last"})").toObject();
    EXPECT_EQ(repeated.size(), 2);
    EXPECT_EQ(repeated.value("k"), QJsonValue("last"));
}

TEST(JsonDecode, MalformedInputNamesOffsetAndReason)
{
    struct Case {
        QByteArray text;
        int offset;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 3},
        {"{", 1},
        {"{\"a\":1,}", 7},
        {"[1,]", 3},
        {"[1 2]", 3},
        {"{'a':1}", 1},
        {"{\"a\" 1}", 5},
        {"01", 1},
        {"+1", 0},
        {".5", 0},
        {"1.", 2},
        {"1e", 2},
        {"NaN", 0},
        {"1e400", 0},
        {"tru", 0},
        {"\"abc", 4},
        {"\"a\x01\"", 2},
        {"\"\\x\"", 1},
        {"\"\\uD800\"", 1},
        {"\"\\uDC00\\uD800\"", 1},
        {"\"\\u12G4\"", 5},
        {QByteArray("\"\xC3\x28\""), 1},          // bad continuation
        {QByteArray("\"\xC0\xAF\""), 1},          // overlong
        {QByteArray("\"\xED\xA0\x80\""), 1},      // encoded surrogate
        {"{} {}", 3},
        {"[1]/", 3},
        {"// c\n1", 0},
        {QByteArray("\"a\0\"", 4), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Result<QJsonValue> value = Json::decode(c.text);
        ASSERT_FALSE(value.ok());
        EXPECT_EQ(value.error().code, "json_malformed");
        EXPECT_TRUE(value.error().message.startsWith(QStringLiteral("Malformed JSON at offset %1: ").arg(c.offset)))
            << value.error().message.toStdString();
    }
}

TEST(JsonDecode, DepthIsLimited)
{
    EXPECT_TRUE(Json::decode(QByteArray(512, '[') + QByteArray(512, ']')).ok());
    Result<QJsonValue> deep = Json::decode(QByteArray(100000, '['));
    ASSERT_FALSE(deep.ok());
    EXPECT_TRUE(deep.error().message.contains("nesting too deep"));
    EXPECT_EQ(Json::decodeObject("[]").error().code, "json_type_mismatch");
    EXPECT_TRUE(Json::decodeArray("[1]").ok());
}

TEST(JsonDecode, SortedOutputOfSortedTextIsByteIdentical)
{
    // What this build writes must come back unchanged: fingerprints are taken over it.
    const char* text = "{\"a\":\"x\\/y\",\"b\":[1,2.5,0,true,false,null,{}],\"c\":{\"d\":\"\\u0001\\n\xC3\xA9\"},"
                       "\"e\":726000000.5,\"f\":1e-05,\"g\":1.7976931348623157e+308}";
    EXPECT_EQ(roundTrip(text), QByteArray(text));
}

TEST(JsonRead, RequiredAndOptionalMembers)
{
    const QJsonObject object = decoded(R"({"s":"x","i":7,"f":7.0,"h":7.5,"b":true,"n":null,
        "u":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","big":1e19,"o":{},"a":[]})").toObject();

    EXPECT_EQ(Json::required<QString>(object, u"s").valueOr({}), "x");
    EXPECT_EQ(Json::required<qint64>(object, u"i").valueOr(0), 7);
    EXPECT_EQ(Json::required<int>(object, u"f").valueOr(0), 7); // integral double
    EXPECT_EQ(Json::required<double>(object, u"i").valueOr(0), 7.0);
    EXPECT_EQ(Json::required<bool>(object, u"b").valueOr(false), true);
    EXPECT_EQ(Json::required<Uuid>(object, u"u").valueOr({}).uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_TRUE(Json::required<QJsonObject>(object, u"o").ok());
    EXPECT_TRUE(Json::required<QJsonArray>(object, u"a").ok());

    struct Failure {
        Error error;
        const char* code;
    };
    const Failure failures[] = {
        {Json::required<QString>(object, u"missing").error(), "json_missing_key"},
        {Json::required<QString>(object, u"n").error(), "json_missing_key"},
        {Json::required<QString>(object, u"i").error(), "json_type_mismatch"},
        {Json::required<qint64>(object, u"h").error(), "json_type_mismatch"},
        {Json::required<qint64>(object, u"big").error(), "json_type_mismatch"},
        {Json::required<bool>(object, u"i").error(), "json_type_mismatch"},
        {Json::required<Uuid>(object, u"s").error(), "json_type_mismatch"},
        {Json::optional<QString>(object, u"i").error(), "json_type_mismatch"},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(f.error.code, f.code) << f.error.message.toStdString();
    EXPECT_TRUE(Json::required<QString>(object, u"i").error().message.contains("\"i\""));

    Result<std::optional<QString>> absent = Json::optional<QString>(object, u"missing");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());
    Result<std::optional<QString>> null = Json::optional<QString>(object, u"n");
    ASSERT_TRUE(null.ok());
    EXPECT_FALSE(null->has_value());
    EXPECT_EQ(Json::optional<QString>(object, u"s").valueOr({}), std::optional<QString>("x"));
}

TEST(JsonRead, DateEncodings)
{
    const Date date = Date::fromSecondsSince1970(1709294400.5);
    using E = Json::DateEncoding;
    EXPECT_EQ(encoded(Json::dateValue(date, E::secondsSince2001)), "730987200.5");
    EXPECT_EQ(encoded(Json::dateValue(date, E::secondsSince1970)), "1709294400.5");
    EXPECT_EQ(encoded(Json::dateValue(date, E::iso8601)), "\"2024-03-01T12:00:00Z\"");
    EXPECT_EQ(encoded(Json::dateValue(date, E::iso8601WithFraction)), "\"2024-03-01T12:00:00.500Z\"");
    for (E e : {E::secondsSince2001, E::secondsSince1970, E::iso8601WithFraction}) {
        const QJsonValue value = decoded(encoded(Json::dateValue(date, e)).constData());
        EXPECT_EQ(Json::asDate(value, e).valueOr({}), date);
    }
    // A whole number of seconds written as an integer still reads.
    EXPECT_EQ(Json::asDate(decoded("0"), E::secondsSince2001).valueOr(date), Date::fromSecondsSince2001(0));
    // Either ISO form reads under either ISO encoding; a number is a type error, not a bad date.
    EXPECT_EQ(Json::asDate(QJsonValue("2024-03-01T14:00:00+02:00"), E::iso8601WithFraction).valueOr({}),
              Date::fromSecondsSince1970(1709294400));
    EXPECT_EQ(Json::asDate(QJsonValue(5), E::iso8601).error().code, "json_type_mismatch");
    EXPECT_EQ(Json::asDate(QJsonValue("2024-03-01"), E::iso8601).error().code, "invalid_iso8601_date");
    EXPECT_EQ(Json::asDate(QJsonValue("5"), E::secondsSince1970).error().code, "json_type_mismatch");

    const QJsonObject object{{"at", "2024-03-01T12:00:00Z"}, {"none", QJsonValue::Null}};
    EXPECT_TRUE(Json::requiredDate(object, u"at", E::iso8601).ok());
    EXPECT_EQ(Json::requiredDate(object, u"none", E::iso8601).error().code, "json_missing_key");
    EXPECT_FALSE(Json::optionalDate(object, u"none", E::iso8601).valueOr(date).has_value());
}

TEST(JsonRead, UnknownKeysSurviveARoundTrip)
{
    const char* stored = "{\"every\":2,\"future\":{\"nested\":[1,9007199254740993,\"a\\/b\"],\"z\":0.1},"
                         "\"note\":\"keep\",\"set\":\"old\"}";
    const QJsonObject original = decoded(stored).toObject();
    // This build models "every", "set" and an optional "weekdays" it no longer writes.
    const QJsonObject known{{"every", 3}, {"set", "new"}};
    const QJsonObject merged = Json::carryingUnknownKeys(original, known, {"every", "set", "weekdays"});
    EXPECT_EQ(encoded(merged, {.sortedKeys = true}),
              QByteArray("{\"every\":3,\"future\":{\"nested\":[1,9007199254740993,\"a\\/b\"],\"z\":0.1},"
                         "\"note\":\"keep\",\"set\":\"new\"}"));
    // Writing back what was read, unchanged, gives the stored bytes.
    EXPECT_EQ(encoded(Json::carryingUnknownKeys(original, QJsonObject{{"every", 2}, {"set", "old"}},
                                                {"every", "set", "weekdays"}),
                      {.sortedKeys = true}),
              QByteArray(stored));
    // A modelled optional that is no longer present is dropped, not carried.
    const QJsonObject withStale = decoded("{\"every\":1,\"weekdays\":[1]}").toObject();
    EXPECT_FALSE(Json::carryingUnknownKeys(withStale, QJsonObject{{"every", 1}}, {"every", "weekdays"})
                     .contains("weekdays"));
}

TEST(JsonWriter, WritesTheEncoderBytes)
{
    const QJsonObject nested = decoded(R"({"z":[1,2.5,null,"a/b"],"\u00e9":{"k":true}})").toObject();
    const QString awkward = QString::fromUtf16(u"\u0001\"\\\U0001F600") + QChar(0xDC00);
    for (const bool escapes : {true, false}) {
        const Json::EncodeOptions options{.sortedKeys = true, .escapesSlashes = escapes};
        Json::Writer writer(options);
        writer.beginObject();
        writer.key(QLatin1StringView("a/"));
        writer.beginArray();
        writer.integer(-9223372036854775807 - 1);
        writer.boolean(false);
        writer.null();
        writer.string(awkward);
        writer.string(QLatin1StringView("caf\xe9"));
        writer.beginObject();
        writer.endObject();
        writer.integer(7); // a comma after an empty object
        writer.endArray();
        writer.key(QStringView(u"n"));
        ASSERT_TRUE(writer.value(QJsonValue(726000000.5)).ok());
        writer.key(QStringView(u"o"));
        ASSERT_TRUE(writer.value(nested).ok());
        writer.endObject();

        QJsonArray array{QJsonValue(qint64(-9223372036854775807 - 1)), false, QJsonValue::Null,
                         awkward, QString::fromLatin1("caf\xe9"), QJsonObject(), 7};
        const QJsonObject tree{{"a/", array}, {"n", 726000000.5}, {"o", nested}};
        EXPECT_EQ(writer.take(), encoded(tree, options));
    }
    Json::Writer refusing;
    EXPECT_FALSE(refusing.value(QJsonArray{std::nan("")}).ok());
}

TEST(JsonReader, AcceptsWhatDecodeAccepts)
{
    const QByteArray texts[] = {
        "{}", "[]", " [1, -2.5e3, true, false, null, \"a\\u00e9\\ud83d\\ude00\"] ", "\xEF\xBB\xBF{\"a\":{\"b\":[{}]}}",
        "{\"k\\u0020\":1,\"\xC3\xA9\":2}", "{\"a\":1,}", "[1,]", "[1 2]", "{\"a\" 1}", "01", "1e400", "\"\\uD800\"",
        "\"\xC0\xAF\"", "{} {}", "[1]/", "{\"a\x01\":1}", "[", "{\"a\":", QByteArray(513, '[') + QByteArray(513, ']'),
        QByteArray(512, '[') + QByteArray(512, ']'),
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        Json::Reader reader(text);
        EXPECT_EQ(reader.skipValue() && reader.atEnd(), Json::decode(text).ok());
    }

    Json::Reader reader(R"({"plain":2.0,"e\u0073caped":9223372036854775807,"\u00e9x":[2.5,1e19]})");
    QByteArrayView key;
    bool escaped = true;
    qint64 integer = 0;
    ASSERT_TRUE(reader.beginObject());
    ASSERT_TRUE(reader.nextMember(key, escaped));
    EXPECT_EQ(key, "plain");
    EXPECT_FALSE(escaped);
    EXPECT_TRUE(reader.readInteger(integer)); // integral doubles count, as for Json::as<qint64>
    EXPECT_EQ(integer, 2);
    ASSERT_TRUE(reader.nextMember(key, escaped));
    EXPECT_EQ(key, "e\\u0073caped");
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(reader.readInteger(integer));
    EXPECT_EQ(integer, 9223372036854775807);
    ASSERT_TRUE(reader.nextMember(key, escaped));
    EXPECT_TRUE(escaped);
    ASSERT_TRUE(reader.beginArray());
    ASSERT_TRUE(reader.nextElement());
    EXPECT_FALSE(reader.readInteger(integer));
    EXPECT_FALSE(reader.ok());
    EXPECT_FALSE(reader.nextElement());
}

TEST(JsonDecode, LongStringsFindEveryEscapeAndBadByte)
{
    // Plain string text is skipped in blocks; what ends a block must be found wherever it sits.
    for (int at = 0; at < 20; ++at) {
        const QByteArray head(at, 'a');
        SCOPED_TRACE(at);
        EXPECT_EQ(Json::decode("\"" + head + "\\n" + head + "\"")->toString(), QString(head + "\n" + head));
        EXPECT_EQ(Json::decode("\"" + head + "\xC3\xA9\"")->toString(), QString(head) + QChar(0xE9));
        EXPECT_EQ(Json::decode("{\"" + head + "\":\"" + head + "\"}")->toObject().value(QString(head)), QString(head));
        for (const QByteArray& bad : {QByteArray("\x01"), QByteArray("\x1F"), QByteArray("\xC0\xAF")}) {
            const Result<QJsonValue> value = Json::decode("\"" + head + bad + head + "\"");
            ASSERT_FALSE(value.ok());
            EXPECT_TRUE(value.error().message.startsWith(QStringLiteral("Malformed JSON at offset %1: ").arg(at + 1)));
        }
    }
}

TEST(JsonDecode, EscapedStringsKeepEveryCharacter)
{
    // A string holding an escape is converted apart from plain ones: every UTF-8 width,
    // every escape and a surrogate pair around it must come out as they went in.
    const QString text = QStringLiteral("a\tb/é€😀\"\\") + QChar(0xFEFF) + QStringLiteral("\b\f\r\n\u0001end");
    EXPECT_EQ(decoded(R"(["a\tb\/é€😀\"\\\ufeff\b\f\r\n\u0001end"])").toArray().at(0).toString(), text);
    EXPECT_EQ(decoded(R"({"\ud83d\ude00\u00e9\u20AC x":1})").toObject().keys(), QStringList{QStringLiteral("😀é€ x")});
    EXPECT_EQ(decoded(R"("\"")").toString(), QStringLiteral("\""));
}

TEST(JsonDecode, LargeWholeDoublesStayDoubles)
{
    // Written with an exponent or a fraction, a whole number beyond 2^53 is a double, and
    // writes back as one.
    const QJsonValue value = decoded("[1e17,-922337203685477580.5,1.5e18]");
    for (const QJsonValue element : value.toArray())
        EXPECT_FALSE(Json::isInteger(element));
    EXPECT_EQ(roundTrip("[1e17,-922337203685477580.5]"), "[1e+17,-9.223372036854776e+17]");
    EXPECT_EQ(roundTrip("{\"a\":[1e+17]}"), "{\"a\":[1e+17]}");
}

TEST(JsonDecode, ZeroWidthNoBreakSpaceIsText)
{
    // U+FEFF inside a string is text, at its start and after an escape too.
    const QString text = QString(QChar(0xFEFF)) + "a\n" + QChar(0xFEFF) + QChar(0xFEFF) + "b";
    const QByteArray utf8 = text.toUtf8().replace("\n", "\\n");
    EXPECT_EQ(decoded(("\"" + utf8 + "\"").constData()).toString(), text);
    EXPECT_EQ(decoded(("[\"" + utf8 + "\"]").constData()).toArray().at(0).toString(), text);
    EXPECT_EQ(roundTrip(("{\"" + utf8 + "\":1}").constData()), "{\"" + utf8 + "\":1}");
    const QByteArray keyed = "{\"z\":2,\"\xEF\xBB\xBF" "a\":1}";
    EXPECT_EQ(roundTrip(keyed.constData()), "{\"z\":2,\"\xEF\xBB\xBF" "a\":1}");
}
