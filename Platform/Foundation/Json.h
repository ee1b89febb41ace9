#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tev {

// JSON bytes exactly as the stored documents, fingerprints and wire bodies need them.
//
// Values are Qt's QJsonValue/QJsonObject/QJsonArray. A number keeps whether it is an
// integer (QJsonValue(qint64), which Qt stores exactly) or a double (QJsonValue(double));
// decode() below produces that distinction from the text and encode() writes it back,
// so 64-bit integers such as 9007199254740993 survive a round trip byte for byte.
// Qt's QJsonDocument parser alone is not enough: it accepts text this reader refuses and
// clamps negative integers beyond 64 bits; decode() checks the text itself first.
//
// Error codes: "json_malformed" (decode; the message names the byte offset and the
// reason), "json_unencodable" (a NaN, an infinity or an undefined value), "json_missing_key",
// "json_type_mismatch" (typed readers; the message names the key).
namespace Json {

struct EncodeOptions {
    // Members of every object (nested ones too) in ascending order of the keys' Unicode
    // code points (the order of their UTF-8 bytes). Without it, members come in
    // QJsonObject's own order, on which no reader may rely.
    bool sortedKeys = false;
    // "/" written as "\/", as the platform encoder does unless told not to.
    bool escapesSlashes = true;
};

// Compact text (no insignificant white space), UTF-8, characters beyond ASCII unescaped.
// Strings: \" \\ \/ (see escapesSlashes) \b \f \n \r \t, other control characters as
// \u00xx (lower-case hex); a lone UTF-16 surrogate is written as U+FFFD. Integers as
// integers; doubles by numberText(). Fails with "json_unencodable" for NaN, ±infinity
// and undefined values, anywhere in the tree.
Result<QByteArray> encode(const QJsonValue& value, EncodeOptions options = {});
Result<QByteArray> encode(const QJsonObject& object, EncodeOptions options = {});
Result<QByteArray> encode(const QJsonArray& array, EncodeOptions options = {});

// Writes JSON text piece by piece, with exactly the bytes encode() gives for the same
// values, for writers that hold their data in their own types rather than a QJsonValue
// tree. Commas are placed by the writer; the caller keeps the nesting balanced.
class Writer {
public:
    explicit Writer(EncodeOptions options = {});

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member's key; the member's value follows.
    void key(QStringView key);
    void key(QLatin1StringView key);
    void string(QStringView text);
    void string(QLatin1StringView text);
    void integer(qint64 value);
    void boolean(bool value);
    void null();
    // A whole value, as encode() writes it; fails as encode() does.
    Result<void> value(const QJsonValue& value);
    Result<void> value(const QJsonObject& object);
    Result<void> value(const QJsonArray& array);

    // The text written so far; the writer is empty afterwards.
    QByteArray take();

private:
    char* reserve(qsizetype bytes) { return m_size + bytes <= m_capacity ? m_data + m_size : grow(bytes); }
    char* grow(qsizetype bytes);
    void commit(char* end) { m_size = end - m_data; }
    void put(char c)
    {
        *reserve(1) = c;
        ++m_size;
    }
    // An opening bracket or a key's colon: the next value takes no comma.
    void open(char c)
    {
        put(c);
        m_needsComma = false;
    }
    void separate()
    {
        if (m_needsComma)
            put(',');
        m_needsComma = true;
    }
    void writeString(const char16_t* text, qsizetype length);
    void writeLatin1(const char* text, qsizetype length);
    void writeAscii(const char* text, qsizetype length);
    Result<void> writeObject(const QJsonObject& object);
    Result<void> writeArray(const QJsonArray& array);
    // Straight from Qt's storage of a tree, without a QString or QJsonValue per member
    // (available when Qt's private headers were found at build time; see Json.cpp).
    Result<void> writeStored(const QCborContainerPrivate* container, bool isObject);
    Result<void> writeStoredElement(const QCborContainerPrivate* container, qsizetype index);
    void writeStoredString(const QCborContainerPrivate* container, qsizetype index);

    EncodeOptions m_options;
    QByteArray m_buffer;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_needsComma = false;
};

// Reads JSON text piece by piece, as strictly as decode(), for readers that build their own
// types rather than a QJsonValue tree. Every call returns false when the text is malformed
// or the next value is not of the kind asked for; the reader is then unusable (a caller
// wanting the precise error runs decode() on the same bytes).
class Reader {
public:
    enum class Kind { null, boolean, number, string, array, object, invalid };

    explicit Reader(QByteArrayView bytes);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The kind of the next value, without reading it.
    Kind peek();
    // "{" or "["; then nextMember() or nextElement() until they return false (at the closing
    // bracket, which they consume, or on malformed text).
    bool beginObject();
    bool beginArray();
    // The next key of the object, as the raw UTF-8 between its quotes (a view into the
    // text); false at the end of the object or on malformed text (see ok()). `escaped`
    // tells whether the raw key holds backslash escapes.
    bool nextMember(QByteArrayView& rawKey, bool& escaped);
    bool nextElement();
    // False once the text proved malformed (or a value was not of the kind asked for).
    bool ok() const;
    bool readString(QString& out);
    // A string as the raw UTF-8 between its quotes (a view into the text), checked like
    // readString(); `escaped` tells whether it holds backslash escapes.
    bool readRawString(QByteArrayView& raw, bool& escaped);
    bool readBool(bool& out);
    // An integer written without fraction or exponent that fits in 64 bits.
    bool readInteger(qint64& out);
    bool readNull();
    // Any value as decode() would give it.
    bool readValue(QJsonValue& out);
    // Any value, checked as decode() would, building nothing.
    bool skipValue();
    // Whether only white space is left.
    bool atEnd();

private:
    class Impl;
    Impl* m_impl;
};

// Reads any JSON text (RFC 8259), a bare scalar at the top included; white space around
// it and a leading UTF-8 byte-order mark are allowed, nothing else after it. Strict:
// no comments, trailing commas, single quotes, leading zeros, "+" signs, NaN/Infinity,
// raw control characters in strings, invalid UTF-8, unpaired surrogate escapes, numbers
// beyond the double range, or nesting deeper than 512 levels.
// Numbers written without fraction or exponent that fit in 64 bits signed are integers;
// every other number is a double (2^63 and 1e19 are doubles). Qt itself stores a whole
// double of magnitude up to 2^53 as an integer (1.0 and 1e3 then test as integers) and
// keeps no negative zero (-0.0 reads and writes as 0); such numbers write the same text
// either way, so the bytes this module writes are unaffected.
// Duplicate keys: the last occurrence wins.
Result<QJsonValue> decode(QByteArrayView bytes);
// As decode(), but the top-level value must be an object (an array); any other value is
// "json_type_mismatch".
Result<QJsonObject> decodeObject(QByteArrayView bytes);
Result<QJsonArray> decodeArray(QByteArrayView bytes);

// Whether a number value holds an integer (as opposed to a double); see decode() for the
// whole doubles Qt stores as integers.
bool isInteger(const QJsonValue& value);

// The encoder's text of a double: the shortest decimal that reads back to the same
// double, in the platform's description layout but without a trailing ".0":
// 1.0 -> "1", 0.1 -> "0.1", 726000000.5 -> "726000000.5", 1e-5 -> "1e-05",
// 1e300 -> "1e+300", -0.0 -> "-0" (a QJsonValue never holds it). Non-finite numbers give "nan", "inf", "-inf"
// (encode() refuses those).
QByteArray numberText(double value);
// The platform's description of a double, which keeps ".0" on whole numbers:
// 1.0 -> "1.0", 978307200 -> "978307200.0", 0.1 -> "0.1", 1e-5 -> "1e-05",
// 2^60 -> "1.152921504606847e+18", NaN -> "nan", ±infinity -> "inf"/"-inf".
QString doubleDescription(double value);

// ---- Typed reading -------------------------------------------------------------------
// as<T>(value) converts one value; required<T>() and optional<T>() read a member of an
// object. Required: an absent or null member is "json_missing_key". Optional: an absent
// or null member is none. In both, a member of the wrong JSON type is
// "json_type_mismatch" (never silently none).
// T is one of: QString, bool, qint64, int (range-checked), double (any number),
// QJsonObject, QJsonArray, QJsonValue (any non-null value), Uuid (canonical text,
// either case). Integers accept doubles only when integral and in range.
template <class T>
Result<T> as(const QJsonValue& value);

template <> Result<QString> as<QString>(const QJsonValue& value);
template <> Result<bool> as<bool>(const QJsonValue& value);
template <> Result<qint64> as<qint64>(const QJsonValue& value);
template <> Result<int> as<int>(const QJsonValue& value);
template <> Result<double> as<double>(const QJsonValue& value);
template <> Result<QJsonObject> as<QJsonObject>(const QJsonValue& value);
template <> Result<QJsonArray> as<QJsonArray>(const QJsonValue& value);
template <> Result<QJsonValue> as<QJsonValue>(const QJsonValue& value);
template <> Result<Uuid> as<Uuid>(const QJsonValue& value);

// An error of as<T>() restated for a member: the message gains the key.
Error memberError(QStringView key, const Error& error);
Error missingKeyError(QStringView key);

template <class T>
Result<T> required(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return missingKeyError(key);
    Result<T> result = as<T>(value);
    if (!result)
        return memberError(key, result.error());
    return result;
}

template <class T>
Result<std::optional<T>> optional(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<T>();
    Result<T> result = as<T>(value);
    if (!result)
        return memberError(key, result.error());
    return std::optional<T>(std::move(result).value());
}

// Reads one member into `target`, or returns the reader's error from the enclosing
// function, so a decoder can list its members one per line:
//     TEV_JSON_TAKE(goal.title, Json::required<QString>(object, u"title"));
#define TEV_JSON_TAKE(target, expr)       \
    {                                     \
        auto read = (expr);               \
        if (!read)                        \
            return read.error();          \
        target = std::move(read).value(); \
    }

// ---- Dates -----------------------------------------------------------------------------
enum class DateEncoding {
    secondsSince2001,   // a number; the platform encoder's default date form
    secondsSince1970,   // a number
    iso8601,            // text, whole seconds: "2024-03-01T12:00:00Z"
    iso8601WithFraction // text, milliseconds: "2024-03-01T12:00:00.000Z"
};

QJsonValue dateValue(Date date, DateEncoding encoding);
// Numbers read as integers or doubles; both text encodings read either text form
// (with or without fraction, with an offset or "Z"). A value of another JSON type is
// "json_type_mismatch"; unreadable text is "invalid_iso8601_date".
Result<Date> asDate(const QJsonValue& value, DateEncoding encoding);
Result<Date> requiredDate(const QJsonObject& object, QStringView key, DateEncoding encoding);
Result<std::optional<Date>> optionalDate(const QJsonObject& object, QStringView key, DateEncoding encoding);

// ---- Keys this build does not model ----------------------------------------------------
// The object to write for a record that was read from `original`: `original` with every
// key of `modelledKeys` removed, then every member of `known` written over it. Keys the
// record does not model keep their values untouched (nested objects included), and a
// modelled key the record no longer writes (an optional left out) does not linger.
QJsonObject carryingUnknownKeys(const QJsonObject& original, const QJsonObject& known,
                                const QStringList& modelledKeys);

} // namespace Json
} // namespace tev
