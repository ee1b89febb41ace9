#include "Platform/Foundation/Json.h"

#include "Platform/Foundation/Iso8601.h"

#include <QCborValue>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace tev::Json {

namespace {

constexpr int maximumDepth = 512;

// ---- Encoding ----------------------------------------------------------------------------

Error unencodable(const QString& what)
{
    return Error{QStringLiteral("json_unencodable"), QStringLiteral("Unable to encode %1 directly in JSON.").arg(what)};
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.append(static_cast<char>(0xC0 | (cp >> 6)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(static_cast<char>(0xE0 | (cp >> 12)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (cp >> 18)));
        out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendString(QByteArray& out, QStringView text, const EncodeOptions& options)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), text[i + 1].unicode());
                ++i;
            } else {
                cp = 0xFFFD;
            }
        } else if (QChar::isLowSurrogate(cp)) {
            cp = 0xFFFD;
        }
        switch (cp) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '/': out.append(options.escapesSlashes ? "\\/" : "/"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (cp < 0x20) {
                out.append("\\u00");
                out.append(hex[cp >> 4]);
                out.append(hex[cp & 0xF]);
            } else {
                appendUtf8(out, cp);
            }
        }
    }
    out.append('"');
}

Result<void> appendValue(QByteArray& out, const QJsonValue& value, const EncodeOptions& options);

Result<void> appendArray(QByteArray& out, const QJsonArray& array, const EncodeOptions& options)
{
    out.append('[');
    bool first = true;
    for (const QJsonValue element : array) {
        if (!first)
            out.append(',');
        first = false;
        if (Result<void> r = appendValue(out, element, options); !r)
            return r;
    }
    out.append(']');
    return {};
}

Result<void> appendObject(QByteArray& out, const QJsonObject& object, const EncodeOptions& options)
{
    out.append('{');
    bool first = true;
    auto member = [&](const QString& key, const QJsonValue& value) -> Result<void> {
        if (!first)
            out.append(',');
        first = false;
        appendString(out, key, options);
        out.append(':');
        return appendValue(out, value, options);
    };
    if (options.sortedKeys) {
        // UTF-8 byte order is code-point order; QJsonObject's own order is UTF-16's.
        std::vector<std::pair<QByteArray, QString>> keys;
        keys.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.emplace_back(it.key().toUtf8(), it.key());
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [bytes, key] : keys)
            if (Result<void> r = member(key, object.value(key)); !r)
                return r;
    } else {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (Result<void> r = member(it.key(), it.value()); !r)
                return r;
    }
    out.append('}');
    return {};
}

Result<void> appendValue(QByteArray& out, const QJsonValue& value, const EncodeOptions& options)
{
    switch (value.type()) {
    case QJsonValue::Null: out.append("null"); return {};
    case QJsonValue::Bool: out.append(value.toBool() ? "true" : "false"); return {};
    case QJsonValue::Double:
        if (isInteger(value)) {
            out.append(QByteArray::number(value.toInteger()));
            return {};
        } else {
            const double d = value.toDouble();
            if (std::isnan(d))
                return unencodable(QStringLiteral("Double.nan"));
            if (std::isinf(d))
                return unencodable(d > 0 ? QStringLiteral("Double.infinity") : QStringLiteral("-Double.infinity"));
            out.append(numberText(d));
            return {};
        }
    case QJsonValue::String: appendString(out, value.toString(), options); return {};
    case QJsonValue::Array: return appendArray(out, value.toArray(), options);
    case QJsonValue::Object: return appendObject(out, value.toObject(), options);
    case QJsonValue::Undefined: break;
    }
    return unencodable(QStringLiteral("an undefined value"));
}

// ---- Decoding ----------------------------------------------------------------------------

class Parser {
public:
    explicit Parser(QByteArrayView bytes) : m_p(bytes.data()), m_begin(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    Result<QJsonValue> parseDocument()
    {
        if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[0]) == 0xEF
            && static_cast<unsigned char>(m_p[1]) == 0xBB && static_cast<unsigned char>(m_p[2]) == 0xBF)
            m_p += 3;
        skipSpace();
        QJsonValue value;
        if (!parseValue(value, 0))
            return fail();
        skipSpace();
        if (m_p != m_end) {
            setError("unexpected data after the top-level value");
            return fail();
        }
        return value;
    }

private:
    Error fail() const
    {
        return Error{QStringLiteral("json_malformed"),
                     QStringLiteral("Malformed JSON at offset %1: %2").arg(m_errorOffset).arg(m_error)};
    }
    bool setError(const char* reason)
    {
        return setErrorAt(m_p, reason);
    }
    bool setErrorAt(const char* at, const char* reason)
    {
        m_errorOffset = at - m_begin;
        m_error = QString::fromLatin1(reason);
        return false;
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(const char* word, qsizetype length)
    {
        if (m_end - m_p < length || std::memcmp(m_p, word, length) != 0)
            return setError("invalid literal");
        m_p += length;
        return true;
    }

    bool parseValue(QJsonValue& out, int depth)
    {
        if (m_p >= m_end)
            return setError("unexpected end of input");
        switch (*m_p) {
        case '{': return parseObject(out, depth + 1);
        case '[': return parseArray(out, depth + 1);
        case '"': {
            QString s;
            if (!parseString(s))
                return false;
            out = QJsonValue(s);
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            out = QJsonValue(true);
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            out = QJsonValue(false);
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            out = QJsonValue(QJsonValue::Null);
            return true;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return parseNumber(out);
            return setError("unexpected character");
        }
    }

    bool parseObject(QJsonValue& out, int depth)
    {
        if (depth > maximumDepth)
            return setError("nesting too deep");
        ++m_p; // {
        QJsonObject object;
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            out = object;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an object");
            if (*m_p != '"')
                return setError("expected a string key");
            QString key;
            if (!parseString(key))
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                return setError("expected ':' after an object key");
            ++m_p;
            skipSpace();
            QJsonValue value;
            if (!parseValue(value, depth))
                return false;
            object.insert(key, value); // a repeated key: the last one wins
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an object");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                out = object;
                return true;
            }
            return setError("expected ',' or '}' in an object");
        }
    }

    bool parseArray(QJsonValue& out, int depth)
    {
        if (depth > maximumDepth)
            return setError("nesting too deep");
        ++m_p; // [
        QJsonArray array;
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            out = array;
            return true;
        }
        for (;;) {
            skipSpace();
            QJsonValue value;
            if (!parseValue(value, depth))
                return false;
            array.append(value);
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an array");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                out = array;
                return true;
            }
            return setError("expected ',' or ']' in an array");
        }
    }

    // Length of the well-formed UTF-8 sequence at p (overlong forms, surrogates and code
    // points beyond U+10FFFF rejected), or 0.
    int utf8SequenceLength(const char* p) const
    {
        const auto b0 = static_cast<unsigned char>(p[0]);
        auto cont = [&](int i) {
            return p + i < m_end && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80;
        };
        if (b0 < 0x80)
            return 1;
        if (b0 >= 0xC2 && b0 <= 0xDF)
            return cont(1) ? 2 : 0;
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!cont(1) || !cont(2))
                return 0;
            const auto b1 = static_cast<unsigned char>(p[1]);
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0))
                return 0;
            return 3;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3))
                return 0;
            const auto b1 = static_cast<unsigned char>(p[1]);
            if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
                return 0;
            return 4;
        }
        return 0;
    }

    bool hex4(const char* p, char16_t& out)
    {
        if (m_end - p < 4)
            return setErrorAt(p, "unexpected end of input in a \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return setErrorAt(p + i, "invalid hex digit in a \\u escape");
        }
        out = static_cast<char16_t>(value);
        return true;
    }

    bool parseString(QString& out)
    {
        ++m_p; // opening quote
        out.clear();
        for (;;) {
            const char* run = m_p;
            while (m_p < m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                if (c < 0x80) {
                    ++m_p;
                    continue;
                }
                const int length = utf8SequenceLength(m_p);
                if (length == 0)
                    return setError("invalid UTF-8 in a string");
                m_p += length;
            }
            if (m_p > run)
                out.append(QString::fromUtf8(run, m_p - run));
            if (m_p >= m_end)
                return setError("unterminated string");
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c != '\\')
                return setError("unescaped control character in a string");
            const char* escape = m_p;
            ++m_p;
            if (m_p >= m_end)
                return setError("unterminated string");
            switch (*m_p++) {
            case '"': out.append(QLatin1Char('"')); break;
            case '\\': out.append(QLatin1Char('\\')); break;
            case '/': out.append(QLatin1Char('/')); break;
            case 'b': out.append(QLatin1Char('\b')); break;
            case 'f': out.append(QLatin1Char('\f')); break;
            case 'n': out.append(QLatin1Char('\n')); break;
            case 'r': out.append(QLatin1Char('\r')); break;
            case 't': out.append(QLatin1Char('\t')); break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(m_p, unit))
                    return false;
                m_p += 4;
                if (QChar::isLowSurrogate(unit))
                    return setErrorAt(escape, "unpaired surrogate in a \\u escape");
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u' || !hex4(m_p + 2, low)
                        || !QChar::isLowSurrogate(low))
                        return setErrorAt(escape, "unpaired surrogate in a \\u escape");
                    m_p += 6;
                    out.append(QChar(unit));
                    out.append(QChar(low));
                } else {
                    out.append(QChar(unit));
                }
                break;
            }
            default: return setErrorAt(escape, "invalid escape in a string");
            }
        }
    }

    bool parseNumber(QJsonValue& out)
    {
        const char* start = m_p;
        bool isIntegerText = true;
        if (*m_p == '-')
            ++m_p;
        if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
            return setError("invalid number");
        if (*m_p == '0') {
            ++m_p;
            if (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                return setError("leading zero in a number");
        } else {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p < m_end && *m_p == '.') {
            isIntegerText = false;
            ++m_p;
            if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
                return setError("expected a digit after the decimal point");
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        bool negativeExponent = false;
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            isIntegerText = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                negativeExponent = *m_p++ == '-';
            if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
                return setError("expected a digit in the exponent");
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (isIntegerText) {
            qint64 integer = 0;
            const auto [ptr, ec] = std::from_chars(start, m_p, integer);
            if (ec == std::errc() && ptr == m_p) {
                out = QJsonValue(integer);
                return true;
            }
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(start, m_p, value);
        if (ec == std::errc::result_out_of_range && negativeExponent) {
            value = *start == '-' ? -0.0 : 0.0; // underflow reads as zero
        } else if (ec != std::errc() || ptr != m_p || !std::isfinite(value)) {
            return setErrorAt(start, "number out of range");
        }
        out = QJsonValue(value);
        return true;
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    qsizetype m_errorOffset = 0;
    QString m_error;
};

// ---- Number text ---------------------------------------------------------------------------

struct Decimal {
    bool negative = false;
    std::string digits; // shortest round-trip significant digits
    int exponent = 0;   // value = d.ddd x 10^exponent
};

Decimal shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    Decimal decimal;
    std::size_t i = 0;
    if (text[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.')
            decimal.digits.push_back(text[i]);
    decimal.exponent = std::stoi(text.substr(e + 1));
    return decimal;
}

} // namespace

// ---- Public ---------------------------------------------------------------------------------

Result<QByteArray> encode(const QJsonValue& value, EncodeOptions options)
{
    QByteArray out;
    if (Result<void> r = appendValue(out, value, options); !r)
        return r.error();
    return out;
}

Result<QByteArray> encode(const QJsonObject& object, EncodeOptions options)
{
    QByteArray out;
    if (Result<void> r = appendObject(out, object, options); !r)
        return r.error();
    return out;
}

Result<QByteArray> encode(const QJsonArray& array, EncodeOptions options)
{
    QByteArray out;
    if (Result<void> r = appendArray(out, array, options); !r)
        return r.error();
    return out;
}

Result<QJsonValue> decode(QByteArrayView bytes)
{
    return Parser(bytes).parseDocument();
}

Result<QJsonObject> decodeObject(QByteArrayView bytes)
{
    Result<QJsonValue> value = decode(bytes);
    if (!value)
        return value.error();
    if (!value->isObject())
        return Error{QStringLiteral("json_type_mismatch"), QStringLiteral("Expected a JSON object at the top level.")};
    return value->toObject();
}

Result<QJsonArray> decodeArray(QByteArrayView bytes)
{
    Result<QJsonValue> value = decode(bytes);
    if (!value)
        return value.error();
    if (!value->isArray())
        return Error{QStringLiteral("json_type_mismatch"), QStringLiteral("Expected a JSON array at the top level.")};
    return value->toArray();
}

bool isInteger(const QJsonValue& value)
{
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

QString doubleDescription(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    const Decimal d = shortestDecimal(value);
    std::string out = d.negative ? "-" : "";
    // Exponential layout below 0.0001 and above 2^54, as the platform describes doubles.
    if (d.exponent < -4 || std::fabs(value) > 0x1p54) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out += d.digits.substr(1);
        }
        out += d.exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(d.exponent);
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(d.exponent + 1);
        if (d.digits.size() <= integerDigits) {
            out += d.digits;
            out.append(integerDigits - d.digits.size(), '0');
            out += ".0";
        } else {
            out += d.digits.substr(0, integerDigits);
            out += '.';
            out += d.digits.substr(integerDigits);
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray numberText(double value)
{
    QByteArray text = doubleDescription(value).toLatin1();
    if (text.endsWith(".0"))
        text.chop(2);
    return text;
}

// ---- Typed reading ----------------------------------------------------------------------------

namespace {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return isInteger(value) ? QStringLiteral("an integer") : QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("no value");
}

Error mismatch(const char* expected, const QJsonValue& found)
{
    return Error{QStringLiteral("json_type_mismatch"),
                 QStringLiteral("Expected %1 but found %2.").arg(QLatin1StringView(expected), typeName(found))};
}

} // namespace

template <>
Result<QString> as<QString>(const QJsonValue& value)
{
    if (!value.isString())
        return mismatch("a string", value);
    return value.toString();
}

template <>
Result<bool> as<bool>(const QJsonValue& value)
{
    if (!value.isBool())
        return mismatch("a Boolean", value);
    return value.toBool();
}

template <>
Result<qint64> as<qint64>(const QJsonValue& value)
{
    if (!value.isDouble())
        return mismatch("an integer", value);
    if (isInteger(value))
        return value.toInteger();
    const double d = value.toDouble();
    // [-2^63, 2^63): the doubles that convert to a 64-bit integer without overflow.
    if (std::isfinite(d) && d == std::trunc(d) && d >= -0x1p63 && d < 0x1p63)
        return static_cast<qint64>(d);
    return Error{QStringLiteral("json_type_mismatch"),
                 QStringLiteral("Expected an integer but found the number %1.").arg(doubleDescription(d))};
}

template <>
Result<int> as<int>(const QJsonValue& value)
{
    Result<qint64> wide = as<qint64>(value);
    if (!wide)
        return wide.error();
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return Error{QStringLiteral("json_type_mismatch"),
                     QStringLiteral("The integer %1 does not fit in 32 bits.").arg(*wide)};
    return static_cast<int>(*wide);
}

template <>
Result<double> as<double>(const QJsonValue& value)
{
    if (!value.isDouble())
        return mismatch("a number", value);
    return isInteger(value) ? static_cast<double>(value.toInteger()) : value.toDouble();
}

template <>
Result<QJsonObject> as<QJsonObject>(const QJsonValue& value)
{
    if (!value.isObject())
        return mismatch("an object", value);
    return value.toObject();
}

template <>
Result<QJsonArray> as<QJsonArray>(const QJsonValue& value)
{
    if (!value.isArray())
        return mismatch("an array", value);
    return value.toArray();
}

template <>
Result<QJsonValue> as<QJsonValue>(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return mismatch("a value", value);
    return value;
}

template <>
Result<Uuid> as<Uuid>(const QJsonValue& value)
{
    if (!value.isString())
        return mismatch("a UUID string", value);
    if (std::optional<Uuid> uuid = Uuid::fromString(value.toString()))
        return *uuid;
    return Error{QStringLiteral("json_type_mismatch"),
                 QStringLiteral("Invalid UUID string: \"%1\".").arg(value.toString())};
}

Error memberError(QStringView key, const Error& error)
{
    return Error{error.code, QStringLiteral("Key \"%1\": %2").arg(key, error.message)};
}

Error missingKeyError(QStringView key)
{
    return Error{QStringLiteral("json_missing_key"), QStringLiteral("No value for key \"%1\".").arg(key)};
}

// ---- Dates ----------------------------------------------------------------------------------

QJsonValue dateValue(Date date, DateEncoding encoding)
{
    switch (encoding) {
    case DateEncoding::secondsSince2001: return QJsonValue(date.secondsSince2001());
    case DateEncoding::secondsSince1970: return QJsonValue(date.secondsSince1970());
    case DateEncoding::iso8601: return QJsonValue(Iso8601::string(date));
    case DateEncoding::iso8601WithFraction: return QJsonValue(Iso8601::stringWithFractionalSeconds(date));
    }
    return {};
}

Result<Date> asDate(const QJsonValue& value, DateEncoding encoding)
{
    switch (encoding) {
    case DateEncoding::secondsSince2001:
    case DateEncoding::secondsSince1970: {
        Result<double> seconds = as<double>(value);
        if (!seconds)
            return seconds.error();
        return encoding == DateEncoding::secondsSince2001 ? Date::fromSecondsSince2001(*seconds)
                                                          : Date::fromSecondsSince1970(*seconds);
    }
    case DateEncoding::iso8601:
    case DateEncoding::iso8601WithFraction:
        if (!value.isString())
            return mismatch("a date string", value);
        return Iso8601::parse(value.toString());
    }
    return mismatch("a date", value);
}

Result<Date> requiredDate(const QJsonObject& object, QStringView key, DateEncoding encoding)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return missingKeyError(key);
    Result<Date> date = asDate(value, encoding);
    if (!date)
        return memberError(key, date.error());
    return date;
}

Result<std::optional<Date>> optionalDate(const QJsonObject& object, QStringView key, DateEncoding encoding)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<Date>();
    Result<Date> date = asDate(value, encoding);
    if (!date)
        return memberError(key, date.error());
    return std::optional<Date>(*date);
}

// ---- Unknown keys ---------------------------------------------------------------------------

QJsonObject carryingUnknownKeys(const QJsonObject& original, const QJsonObject& known, const QStringList& modelledKeys)
{
    QJsonObject result = original;
    for (const QString& key : modelledKeys)
        result.remove(key);
    for (auto it = known.begin(); it != known.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

} // namespace tev::Json
