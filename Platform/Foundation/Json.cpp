#include "Platform/Foundation/Json.h"

#include "Platform/Foundation/Iso8601.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

// With Qt's private headers the writer reads a tree's own storage: Qt keeps a QJsonObject's
// members in key order and its strings as ASCII or UTF-16 bytes, so the text comes out of
// one walk with no QString or QJsonValue built per member. Without them, the public
// interface gives the same bytes more slowly.
#if defined(TEV_JSON_READS_QT_STORAGE) && __has_include(<QtCore/private/qjson_p.h>)
#include <QtCore/private/qjson_p.h>
#define TEV_JSON_STORAGE 1
#else
#define TEV_JSON_STORAGE 0
#endif

namespace tev::Json {

namespace {

constexpr int maximumDepth = 512;

// ---- Encoding ----------------------------------------------------------------------------

Error unencodable(const QString& what)
{
    return Error{QStringLiteral("json_unencodable"), QStringLiteral("Unable to encode %1 directly in JSON.").arg(what)};
}

// NaN and the infinities have no JSON text.
Result<void> finiteNumber(double value)
{
    if (std::isnan(value))
        return unencodable(QStringLiteral("Double.nan"));
    if (std::isinf(value))
        return unencodable(value > 0 ? QStringLiteral("Double.infinity") : QStringLiteral("-Double.infinity"));
    return {};
}

// The encoder's number text of a double into `out` (at least 32 bytes); returns the end.
char* writeDoubleText(char* out, double value, bool keepPointZero);

} // namespace

// ---- Writer ------------------------------------------------------------------------------

Writer::Writer(EncodeOptions options) : m_options(options) {}

char* Writer::grow(qsizetype bytes)
{
    m_buffer.resize(std::max({m_size + bytes, m_buffer.size() * 2, qsizetype(256)}));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
    return m_data + m_size;
}

void Writer::beginObject()
{
    separate();
    open('{');
}

void Writer::endObject()
{
    put('}');
    m_needsComma = true; // after an empty object too
}

void Writer::beginArray()
{
    separate();
    open('[');
}

void Writer::endArray()
{
    put(']');
    m_needsComma = true;
}

void Writer::key(QStringView key)
{
    separate();
    writeString(key.utf16(), key.size());
    open(':');
}

void Writer::key(QLatin1StringView key)
{
    separate();
    writeLatin1(key.data(), key.size());
    open(':');
}

void Writer::string(QStringView text)
{
    separate();
    writeString(text.utf16(), text.size());
}

void Writer::string(QLatin1StringView text)
{
    separate();
    writeLatin1(text.data(), text.size());
}

void Writer::integer(qint64 value)
{
    separate();
    char* p = reserve(24);
    commit(std::to_chars(p, p + 24, value).ptr);
}

void Writer::boolean(bool value)
{
    separate();
    char* p = reserve(5);
    std::memcpy(p, value ? "true" : "false", value ? 4 : 5);
    commit(p + (value ? 4 : 5));
}

void Writer::null()
{
    separate();
    char* p = reserve(4);
    std::memcpy(p, "null", 4);
    commit(p + 4);
}

QByteArray Writer::take()
{
    m_buffer.resize(m_size);
    m_buffer.squeeze();
    QByteArray out = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_needsComma = false;
    return out;
}

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// Whether any of the eight bytes is a control character, '"', '\\' or (when escaped) '/'
// (it may also answer yes for a plain byte after such a byte).
inline bool needsEscape8(std::uint64_t w, bool escapesSlashes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    std::uint64_t special = ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
    if (escapesSlashes) {
        const std::uint64_t slash = w ^ (ones * '/');
        special |= (slash - ones) & ~slash;
    }
    return special & highs;
}


// The escape of an ASCII character, or nothing when it is written as it is.
inline const char* asciiEscape(char16_t c, bool escapesSlashes)
{
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '/': return escapesSlashes ? "\\/" : nullptr;
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
    }
}

// Writes one ASCII character (escaped where JSON needs it) at p; returns the end.
inline char* putAscii(char* p, char16_t c, bool escapesSlashes)
{
    if (c >= 0x20 && c != '"' && c != '\\' && c != '/') {
        *p++ = char(c);
        return p;
    }
    if (const char* escape = asciiEscape(c, escapesSlashes)) {
        *p++ = escape[0];
        *p++ = escape[1];
        return p;
    }
    if (c < 0x20) {
        std::memcpy(p, "\\u00", 4);
        p[4] = hexDigits[c >> 4];
        p[5] = hexDigits[c & 0xF];
        return p + 6;
    }
    *p++ = char(c); // "/" unescaped
    return p;
}

inline char* putUtf8(char* p, char32_t cp)
{
    if (cp < 0x800) {
        *p++ = char(0xC0 | (cp >> 6));
        *p++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = char(0xE0 | (cp >> 12));
        *p++ = char(0x80 | ((cp >> 6) & 0x3F));
        *p++ = char(0x80 | (cp & 0x3F));
    } else {
        *p++ = char(0xF0 | (cp >> 18));
        *p++ = char(0x80 | ((cp >> 12) & 0x3F));
        *p++ = char(0x80 | ((cp >> 6) & 0x3F));
        *p++ = char(0x80 | (cp & 0x3F));
    }
    return p;
}

} // namespace

void Writer::writeString(const char16_t* text, qsizetype n)
{
    // At most six bytes per UTF-16 unit ("\u001f"); a surrogate pair takes four for two.
    char* p = reserve(n * 6 + 2);
    const bool escapesSlashes = m_options.escapesSlashes;
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        // Four plain ASCII units at a time, the common run of text.
        while (n - i >= 4) {
            std::uint64_t w;
            std::memcpy(&w, text + i, 8);
            if (w & 0xFF80FF80FF80FF80ull)
                break;
            const std::uint32_t packed = std::uint32_t((w & 0xFF) | ((w >> 8) & 0xFF00) | ((w >> 16) & 0xFF0000) | ((w >> 24) & 0xFF000000));
            // The eight-byte test on four bytes repeated: same answer.
            if (needsEscape8(packed | (std::uint64_t(packed) << 32), escapesSlashes))
                break;
            std::memcpy(p, &packed, 4);
            p += 4;
            i += 4;
        }
        if (i >= n)
            break;
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                *p++ = char(c);
            else
                p = putAscii(p, c, escapesSlashes);
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1])) {
                cp = QChar::surrogateToUcs4(c, text[i + 1]);
                ++i;
            } else {
                cp = 0xFFFD;
            }
        } else if (QChar::isLowSurrogate(c)) {
            cp = 0xFFFD;
        }
        p = putUtf8(p, cp);
    }
    *p++ = '"';
    commit(p);
}

void Writer::writeLatin1(const char* text, qsizetype n)
{
    char* p = reserve(n * 6 + 2);
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        p = c < 0x80 ? putAscii(p, c, m_options.escapesSlashes) : putUtf8(p, c);
    }
    *p++ = '"';
    commit(p);
}

void Writer::writeAscii(const char* text, qsizetype n)
{
    char* p = reserve(n * 6 + 2);
    const bool escapesSlashes = m_options.escapesSlashes;
    *p++ = '"';
    const char* const end = text + n;
    while (text < end) {
        while (end - text >= 8) {
            std::uint64_t w;
            std::memcpy(&w, text, 8);
            if (needsEscape8(w, escapesSlashes))
                break;
            std::memcpy(p, text, 8);
            p += 8;
            text += 8;
        }
        if (text < end)
            p = putAscii(p, static_cast<unsigned char>(*text++), escapesSlashes);
    }
    *p++ = '"';
    commit(p);
}

namespace {

// Code-point order of two UTF-16 strings: UTF-16 order, except that surrogates (the code
// points beyond U+FFFF) sort after U+E000..U+FFFF.
bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        auto fix = [](char16_t u) { return u >= 0xD800 ? char16_t(u >= 0xE000 ? u - 0x800 : u + 0x2000) : u; };
        return fix(x) < fix(y);
    }
    return a.size() < b.size();
}

} // namespace

Result<void> Writer::writeObject(const QJsonObject& object)
{
    beginObject();
    if (m_options.sortedKeys) {
        // QJsonObject keeps its keys in UTF-16 order, which is code-point order unless a key
        // holds a character beyond U+FFFF; sort only when the order is not already right.
        QVarLengthArray<QString, 16> keys;
        keys.reserve(object.size());
        bool ordered = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys.append(it.key());
            if (keys.size() > 1 && !codePointLess(keys[keys.size() - 2], keys.back()))
                ordered = false;
        }
        if (ordered) {
            qsizetype k = 0;
            for (auto it = object.begin(); it != object.end(); ++it, ++k) {
                key(keys[k]);
                if (Result<void> r = value(it.value()); !r)
                    return r;
            }
        } else {
            std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return codePointLess(a, b); });
            for (const QString& k : keys) {
                key(k);
                if (Result<void> r = value(object.value(k)); !r)
                    return r;
            }
        }
    } else {
        for (auto it = object.begin(); it != object.end(); ++it) {
            key(it.key());
            if (Result<void> r = value(it.value()); !r)
                return r;
        }
    }
    endObject();
    return {};
}

Result<void> Writer::writeArray(const QJsonArray& array)
{
    beginArray();
    for (const QJsonValue element : array)
        if (Result<void> r = value(element); !r)
            return r;
    endArray();
    return {};
}

#if TEV_JSON_STORAGE

namespace {

// The storage of a container value (null for an empty one Qt keeps without storage).
const QCborContainerPrivate* storageOf(const QCborValue& value) { return QJsonPrivate::Value::container(value); }

// A key's bytes when it is stored as ASCII (an empty key included).
inline bool storedAsciiKey(const QCborContainerPrivate* d, const QtCbor::Element& e, QByteArrayView& out)
{
    if (!(e.flags & QtCbor::Element::HasByteData)) {
        out = {};
        return !(e.flags & QtCbor::Element::StringIsUtf16);
    }
    if (!(e.flags & QtCbor::Element::StringIsAscii))
        return false;
    const auto* b = reinterpret_cast<const QtCbor::ByteData*>(d->data.constData() + e.value);
    out = QByteArrayView(b->byte(), b->len);
    return true;
}

// Code-point order of two keys of one object's storage.
bool storedKeyLess(const QCborContainerPrivate* d, qsizetype a, qsizetype b)
{
    QByteArrayView x, y;
    if (storedAsciiKey(d, d->elements.at(a), x) && storedAsciiKey(d, d->elements.at(b), y)) {
        const qsizetype n = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
        return x.size() < y.size();
    }
    return codePointLess(d->stringAt(a), d->stringAt(b));
}

} // namespace

void Writer::writeStoredString(const QCborContainerPrivate* d, qsizetype index)
{
    const QtCbor::Element& e = d->elements.at(index);
    const QtCbor::ByteData* b = d->byteData(e);
    if (!b) {
        writeAscii(nullptr, 0);
    } else if (e.flags & QtCbor::Element::StringIsUtf16) {
        writeString(reinterpret_cast<const char16_t*>(b->utf16()), b->len / 2);
    } else if (e.flags & QtCbor::Element::StringIsAscii) {
        writeAscii(b->byte(), b->len);
    } else {
        const QString text = d->stringAt(index);
        writeString(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    }
}

Result<void> Writer::writeStoredElement(const QCborContainerPrivate* d, qsizetype index)
{
    const QtCbor::Element& e = d->elements.at(index);
    switch (e.type) {
    case QCborValue::Integer: integer(e.value); return {};
    case QCborValue::Double: {
        const double v = e.fpvalue();
        if (Result<void> r = finiteNumber(v); !r)
            return r;
        separate();
        commit(writeDoubleText(reserve(40), v, false));
        return {};
    }
    case QCborValue::String:
        separate();
        writeStoredString(d, index);
        return {};
    case QCborValue::False: boolean(false); return {};
    case QCborValue::True: boolean(true); return {};
    case QCborValue::Null: null(); return {};
    case QCborValue::Array:
    case QCborValue::Map:
        return writeStored((e.flags & QtCbor::Element::IsContainer) ? e.container : nullptr, e.type == QCborValue::Map);
    default: break;
    }
    return unencodable(QStringLiteral("an undefined value"));
}

Result<void> Writer::writeStored(const QCborContainerPrivate* d, bool isObject)
{
    if (m_size == 0 && d) // a whole document: one allocation for most of its text
        reserve(d->data.size() + d->elements.size() * 8);
    const qsizetype count = d ? d->elements.size() : 0;
    if (!isObject) {
        beginArray();
        for (qsizetype i = 0; i < count; ++i)
            if (Result<void> r = writeStoredElement(d, i); !r)
                return r;
        endArray();
        return {};
    }
    beginObject();
    const qsizetype members = count / 2;
    bool ordered = true;
    if (m_options.sortedKeys) {
        // Qt keeps keys in UTF-16 order, which is code-point order unless a key holds a
        // character beyond U+FFFF.
        for (qsizetype i = 1; i < members && ordered; ++i)
            ordered = storedKeyLess(d, 2 * (i - 1), 2 * i);
    }
    auto writeMember = [&](qsizetype m) {
        separate();
        writeStoredString(d, 2 * m);
        open(':');
        return writeStoredElement(d, 2 * m + 1);
    };
    if (ordered) {
        for (qsizetype m = 0; m < members; ++m)
            if (Result<void> r = writeMember(m); !r)
                return r;
    } else {
        QVarLengthArray<qsizetype, 16> order(members);
        for (qsizetype m = 0; m < members; ++m)
            order[m] = m;
        std::sort(order.begin(), order.end(), [d](qsizetype a, qsizetype b) { return storedKeyLess(d, 2 * a, 2 * b); });
        for (qsizetype m : order)
            if (Result<void> r = writeMember(m); !r)
                return r;
    }
    endObject();
    return {};
}

Result<void> Writer::value(const QJsonObject& object)
{
    const QCborValue stored(QCborMap::fromJsonObject(object));
    return writeStored(storageOf(stored), true);
}

Result<void> Writer::value(const QJsonArray& array)
{
    const QCborValue stored(QCborArray::fromJsonArray(array));
    return writeStored(storageOf(stored), false);
}

#else

Result<void> Writer::value(const QJsonObject& object) { return writeObject(object); }

Result<void> Writer::value(const QJsonArray& array) { return writeArray(array); }

#endif

Result<void> Writer::value(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: null(); return {};
    case QJsonValue::Bool: boolean(value.toBool()); return {};
    case QJsonValue::Double:
        if (isInteger(value)) {
            integer(value.toInteger());
            return {};
        } else {
            const double d = value.toDouble();
            if (Result<void> r = finiteNumber(d); !r)
                return r;
            separate();
            commit(writeDoubleText(reserve(40), d, false));
            return {};
        }
    case QJsonValue::String: {
        const QString text = value.toString();
        string(text);
        return {};
    }
    case QJsonValue::Array: return this->value(value.toArray());
    case QJsonValue::Object: return this->value(value.toObject());
    case QJsonValue::Undefined: break;
    }
    return unencodable(QStringLiteral("an undefined value"));
}

// ---- Decoding ----------------------------------------------------------------------------

namespace detail {

// The first byte at or after p that is not printable ASCII other than '"' and '\\' (or
// `end`), eight bytes at a time: most of a document's bytes are such plain string text.
inline const char* skipPlainAscii(const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t quote = w ^ (ones * '"');
        const std::uint64_t backslash = w ^ (ones * '\\');
        const std::uint64_t special = (w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
        if (special)
            break;
        p += 8;
    }
    return p;
}

// Appends checked UTF-8. QString::fromUtf8() drops a byte-order mark at the start of its
// input; inside a JSON string U+FEFF is text and stays.
inline void appendCheckedUtf8(QString& out, const char* p, qsizetype length)
{
    while (length >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB
           && static_cast<unsigned char>(p[2]) == 0xBF) {
        out.append(QChar(0xFEFF));
        p += 3;
        length -= 3;
    }
    out.append(QString::fromUtf8(p, length));
}

inline unsigned hexValue(char c)
{
    return c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
}

// The text of a string already checked (escapes well formed, UTF-8 valid, surrogate escapes
// paired) from the byte after its opening quote to its closing quote, in one allocation.
// Every byte gives at most one UTF-16 unit (a four-byte sequence gives two), so the byte
// count bounds the length.
inline void decodeCheckedString(const char* p, const char* end, QString& out)
{
    out.resize(end - p);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c != '\\') {
                *d++ = c;
                ++p;
                continue;
            }
            const char kind = p[1];
            p += 2;
            switch (kind) {
            case 'b': *d++ = '\b'; break;
            case 'f': *d++ = '\f'; break;
            case 'n': *d++ = '\n'; break;
            case 'r': *d++ = '\r'; break;
            case 't': *d++ = '\t'; break;
            case 'u':
                *d++ = char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
                p += 4;
                break;
            default: *d++ = char16_t(kind); break; // " \ /
            }
        } else if (c < 0xE0) {
            *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *d++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
            p += 4;
        }
    }
    out.truncate(d - begin);
}

class Parser {
public:
    explicit Parser(QByteArrayView bytes) : m_p(bytes.data()), m_begin(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    void skipByteOrderMark()
    {
        if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[0]) == 0xEF
            && static_cast<unsigned char>(m_p[1]) == 0xBB && static_cast<unsigned char>(m_p[2]) == 0xBF)
            m_p += 3;
    }

    Result<QJsonValue> parseDocument()
    {
        skipByteOrderMark();
        skipSpace();
        QJsonValue value;
        if (!parseValue<true>(value, 0))
            return fail();
        skipSpace();
        if (m_p != m_end) {
            setError("unexpected data after the top-level value");
            return fail();
        }
        return value;
    }

    // Checks the whole text as parseDocument() reads it, building nothing.
    bool validateDocument()
    {
        skipByteOrderMark();
        skipSpace();
        QJsonValue unused;
        if (!parseValue<false>(unused, 0))
            return false;
        skipSpace();
        if (m_p != m_end)
            return setError("unexpected data after the top-level value");
        return true;
    }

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

    // With Build false the text is only checked: `out` is left alone, and the errors are
    // those the building pass would give.
    template <bool Build>
    bool parseValue(QJsonValue& out, int depth)
    {
        if (m_p >= m_end)
            return setError("unexpected end of input");
        switch (*m_p) {
        case '{': return parseObject<Build>(out, depth + 1);
        case '[': return parseArray<Build>(out, depth + 1);
        case '"': {
            QString s;
            if (!parseString<Build>(s))
                return false;
            if constexpr (Build)
                out = QJsonValue(s);
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            if constexpr (Build)
                out = QJsonValue(true);
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            if constexpr (Build)
                out = QJsonValue(false);
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            if constexpr (Build)
                out = QJsonValue(QJsonValue::Null);
            return true;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return parseNumber<Build>(out);
            return setError("unexpected character");
        }
    }

    // The grammar of an object from its "{": `key` reads each key (at its quote), `value`
    // each value; the tree and storage builders share it, and with it every error.
    template <class Key, class Value>
    bool walkObject(int depth, Key key, Value value)
    {
        if (depth > maximumDepth)
            return setError("nesting too deep");
        ++m_p; // {
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an object");
            if (*m_p != '"')
                return setError("expected a string key");
            if (!key())
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                return setError("expected ':' after an object key");
            ++m_p;
            skipSpace();
            if (!value())
                return false;
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an object");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            return setError("expected ',' or '}' in an object");
        }
    }

    // The grammar of an array from its "[": `element` reads each element.
    template <class Element>
    bool walkArray(int depth, Element element)
    {
        if (depth > maximumDepth)
            return setError("nesting too deep");
        ++m_p; // [
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!element())
                return false;
            skipSpace();
            if (m_p >= m_end)
                return setError("unexpected end of input in an array");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            return setError("expected ',' or ']' in an array");
        }
    }

    template <bool Build>
    bool parseObject(QJsonValue& out, int depth)
    {
        QJsonObject object;
        QString key;
        const bool read = walkObject(
            depth, [&] { return parseString<Build>(key); },
            [&] {
                QJsonValue value;
                if (!parseValue<Build>(value, depth))
                    return false;
                if constexpr (Build)
                    object.insert(key, value); // a repeated key: the last one wins
                return true;
            });
        if constexpr (Build)
            if (read)
                out = object;
        return read;
    }

    template <bool Build>
    bool parseArray(QJsonValue& out, int depth)
    {
        QJsonArray array;
        const bool read = walkArray(depth, [&] {
            QJsonValue value;
            if (!parseValue<Build>(value, depth))
                return false;
            if constexpr (Build)
                array.append(value);
            return true;
        });
        if constexpr (Build)
            if (read)
                out = array;
        return read;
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

    // Qt's reader drops U+FEFF at the start of a key (and then holds the object's keys out
    // of order); text holding the character is left to our own builder.
    void noteByteOrderMark(int length)
    {
        if (length == 3 && static_cast<unsigned char>(m_p[0]) == 0xEF && static_cast<unsigned char>(m_p[1]) == 0xBB
            && static_cast<unsigned char>(m_p[2]) == 0xBF)
            m_qtReadsDifferently = true;
    }

    // How a checked string is written: plain ASCII, other UTF-8 without escapes, or with escapes.
    enum class StringForm { ascii, utf8, escaped };

    // A string checked from its opening quote; [start, close) is its raw text.
    bool checkString(const char*& start, const char*& close, StringForm& form)
    {
        ++m_p; // opening quote
        start = m_p;
        form = StringForm::ascii;
        m_p = skipPlainAscii(m_p, m_end);
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                close = m_p++;
                return true;
            }
            if (c == '\\' || c < 0x20)
                break;
            if (c < 0x80) {
                ++m_p;
                continue;
            }
            form = StringForm::utf8;
            const int length = utf8SequenceLength(m_p);
            if (length == 0)
                return setError("invalid UTF-8 in a string");
            noteByteOrderMark(length);
            m_p += length;
        }
        // An escape, a control character or the end of the text: only an escape passes.
        form = StringForm::escaped;
        if (!checkStringRest())
            return false;
        close = m_p - 1;
        return true;
    }

    template <bool Build = true>
    bool parseString(QString& out)
    {
        const char* start = nullptr;
        const char* close = nullptr;
        StringForm form = StringForm::ascii;
        if (!checkString(start, close, form))
            return false;
        if constexpr (Build) {
            // Most strings hold no escape: one conversion of the whole run.
            if (form == StringForm::ascii) {
                out = QString::fromLatin1(start, close - start);
            } else if (form == StringForm::utf8) {
                out.clear();
                appendCheckedUtf8(out, start, close - start);
            } else {
                decodeCheckedString(start, close, out);
            }
        }
        return true;
    }

    // The rest of a string from m_p (the text before it checked), through its closing quote.
    bool checkStringRest()
    {
        for (;;) {
            m_p = skipPlainAscii(m_p, m_end);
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
                noteByteOrderMark(length);
                m_p += length;
            }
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
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': break;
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
                }
                break;
            }
            default: return setErrorAt(escape, "invalid escape in a string");
            }
        }
    }

    template <bool Build = true>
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
                if constexpr (Build)
                    out = QJsonValue(integer);
                return true;
            }
            m_qtReadsDifferently = true;
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(start, m_p, value);
        if (ec == std::errc::result_out_of_range && negativeExponent) {
            value = *start == '-' ? -0.0 : 0.0; // underflow reads as zero
            m_qtReadsDifferently = true;         // Qt's reader refuses it
        } else if (ec != std::errc() || ptr != m_p || !std::isfinite(value)) {
            return setErrorAt(start, "number out of range");
        }
        if (std::fabs(value) > 0x1p53)
            m_qtReadsDifferently = true;
        if constexpr (Build)
            out = QJsonValue(value);
        return true;
    }

#if TEV_JSON_STORAGE
    // ---- Building Qt's storage of the tree ----------------------------------------------
    // The same checks, in the same order and with the same errors, as parseValue<true>(),
    // while the values go straight into Qt's containers exactly as Qt's own reader leaves
    // them: strings without escapes as their bytes (flagged ASCII when they are), strings
    // with escapes as UTF-16, each object's members sorted by Qt's reader's order and a
    // repeated key's last value kept. Every container is owned by its parent from the
    // moment it exists, so a failure part way frees everything with the root. Text Qt's
    // reader would read otherwise (m_qtReadsDifferently) is built by parseDocument().

    Result<QJsonValue> parseStoredDocument()
    {
        skipByteOrderMark();
        skipSpace();
        const bool isObject = *m_p == '{';
        auto* root = new QCborContainerPrivate;
        root->ref.ref();
        const QCborValue owner =
            QCborContainerPrivate::makeValue(isObject ? QCborValue::Map : QCborValue::Array, -1, root, QCborContainerPrivate::MoveContainer);
        if (!(isObject ? storeObjectMembers(root, 1) : storeArrayElements(root, 1)))
            return fail();
        skipSpace();
        if (m_p != m_end) {
            setError("unexpected data after the top-level value");
            return fail();
        }
        if (m_qtReadsDifferently)
            return Parser(QByteArrayView(m_begin, m_end - m_begin)).parseDocument();
        return QJsonPrivate::Value::fromTrustedCbor(owner);
    }

    bool storeString(QCborContainerPrivate* into)
    {
        const char* start = nullptr;
        const char* close = nullptr;
        StringForm form = StringForm::ascii;
        if (!checkString(start, close, form))
            return false;
        if (form == StringForm::ascii) {
            into->appendAsciiString(start, close - start);
        } else if (form == StringForm::utf8) {
            into->appendUtf8String(start, close - start);
        } else {
            decodeCheckedString(start, close, m_scratch);
            into->appendByteData(reinterpret_cast<const char*>(m_scratch.constData()), m_scratch.size() * 2, QCborValue::String,
                                 QtCbor::Element::StringIsUtf16);
        }
        return true;
    }

    bool storeValue(QCborContainerPrivate* into, int depth)
    {
        if (m_p >= m_end)
            return setError("unexpected end of input");
        switch (*m_p) {
        case '{': return storeContainer(into, depth + 1, true);
        case '[': return storeContainer(into, depth + 1, false);
        case '"': return storeString(into);
        case 't':
            if (!literal("true", 4))
                return false;
            into->elements.append(QtCbor::Element(qint64(0), QCborValue::True));
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            into->elements.append(QtCbor::Element(qint64(0), QCborValue::False));
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            into->elements.append(QtCbor::Element(qint64(0), QCborValue::Null));
            return true;
        default: break;
        }
        if (!(*m_p == '-' || (*m_p >= '0' && *m_p <= '9')))
            return setError("unexpected character");
        QJsonValue number;
        if (!parseNumber<true>(number))
            return false;
        // As QJsonValue keeps it: a whole double up to 2^53 becomes an integer.
        const QCborValue stored = QCborValue::fromJsonValue(number);
        if (stored.isInteger()) {
            into->elements.append(QtCbor::Element(stored.toInteger(), QCborValue::Integer));
        } else {
            const double value = stored.toDouble();
            QtCbor::Element e(qint64(0), QCborValue::Double);
            std::memcpy(&e.value, &value, sizeof value);
            into->elements.append(e);
        }
        return true;
    }

    bool storeContainer(QCborContainerPrivate* into, int depth, bool isObject)
    {
        if (depth > maximumDepth)
            return setError("nesting too deep");
        const QCborValue::Type type = isObject ? QCborValue::Map : QCborValue::Array;
        const char* const open = m_p;
        ++m_p;
        skipSpace();
        if (m_p < m_end && *m_p == (isObject ? '}' : ']')) {
            ++m_p;
            into->elements.append(QtCbor::Element(qint64(0), type)); // empty, as Qt keeps it
            return true;
        }
        m_p = open;
        auto* container = new QCborContainerPrivate;
        container->ref.ref();
        into->elements.append(QtCbor::Element(container, type));
        return isObject ? storeObjectMembers(container, depth) : storeArrayElements(container, depth);
    }

    bool storeObjectMembers(QCborContainerPrivate* object, int depth)
    {
        if (!walkObject(depth, [&] { return storeString(object); }, [&] { return storeValue(object, depth); }))
            return false;
        sortStoredMembers(object);
        return true;
    }

    bool storeArrayElements(QCborContainerPrivate* array, int depth)
    {
        return walkArray(depth, [&] { return storeValue(array, depth); });
    }

    // Qt's reader's order of two stored keys: UTF-16 code units between two strings that
    // held escapes (kept as UTF-16), code points otherwise (ASCII and UTF-8 kept as bytes).
    static int compareStoredKeys(const QCborContainerPrivate* d, const QtCbor::Element& a, const QtCbor::Element& b)
    {
        const QtCbor::ByteData* x = d->byteData(a);
        const QtCbor::ByteData* y = d->byteData(b);
        const bool wideX = a.flags & QtCbor::Element::StringIsUtf16;
        const bool wideY = b.flags & QtCbor::Element::StringIsUtf16;
        if (wideX && wideY)
            return QtPrivate::compareStrings(x->asStringView(), y->asStringView());
        if (wideX)
            return -QtPrivate::compareStrings(y->asUtf8StringView(), x->asStringView());
        if (wideY)
            return QtPrivate::compareStrings(x->asUtf8StringView(), y->asStringView());
        return QtPrivate::compareStrings(x->asUtf8StringView(), y->asUtf8StringView());
    }

    // Members in Qt's key order, a repeated key keeping its last value. Text written with
    // sorted keys is already in order: one comparison per member.
    static void sortStoredMembers(QCborContainerPrivate* object)
    {
        QList<QtCbor::Element>& e = object->elements;
        const qsizetype members = e.size() / 2;
        bool ordered = true;
        for (qsizetype m = 1; m < members && ordered; ++m)
            ordered = compareStoredKeys(object, e.at(2 * m - 2), e.at(2 * m)) < 0;
        if (ordered)
            return;
        std::vector<qsizetype> order(static_cast<std::size_t>(members));
        for (qsizetype m = 0; m < members; ++m)
            order[std::size_t(m)] = m;
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return compareStoredKeys(object, e.at(2 * a), e.at(2 * b)) < 0;
        });
        QList<QtCbor::Element> sorted;
        sorted.reserve(e.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const qsizetype m = order[k];
            const bool repeated = k + 1 < order.size() && compareStoredKeys(object, e.at(2 * m), e.at(2 * order[k + 1])) == 0;
            if (!repeated) {
                sorted.append(e.at(2 * m));
                sorted.append(e.at(2 * m + 1));
                continue;
            }
            // An earlier value of a repeated key: its storage goes, its container freed by Qt.
            for (qsizetype i : {2 * m, 2 * m + 1}) {
                const QtCbor::Element& gone = e.at(i);
                if (gone.flags & QtCbor::Element::IsContainer)
                    (void)QCborContainerPrivate::makeValue(gone.type, -1, gone.container, QCborContainerPrivate::MoveContainer);
                else if (const QtCbor::ByteData* b = object->byteData(gone))
                    object->usedData -= b->len + qsizetype(sizeof(QtCbor::ByteData));
            }
        }
        e = std::move(sorted);
    }

    QString m_scratch;
#endif

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    qsizetype m_errorOffset = 0;
    QString m_error;
    // Text Qt's reader would read otherwise was seen: an integer written beyond 64 bits (Qt
    // clamps some), a double beyond 2^53 written with a fraction or an exponent (Qt makes
    // whole ones integers, QJsonValue(double) does not), U+FEFF in a string, or a number
    // that underflows to zero (Qt refuses it).
    bool m_qtReadsDifferently = false;
};

} // namespace detail

// ---- Reader ---------------------------------------------------------------------------------

class Reader::Impl : public detail::Parser {
public:
    using Parser::Parser;

    bool failed = false;
    bool first = false; // just inside "{" or "[": no comma before the next member
    int depth = 0;

    bool failure()
    {
        failed = true;
        return false;
    }

    bool begin(char bracket)
    {
        if (failed)
            return false;
        skipSpace();
        if (m_p >= m_end || *m_p != bracket || ++depth > maximumDepth)
            return failure();
        ++m_p;
        first = true;
        return true;
    }

    // Before the next member or element: true when there is one, false at the closing
    // bracket (consumed) or on malformed text.
    bool next(char closing)
    {
        if (failed)
            return false;
        skipSpace();
        if (m_p >= m_end)
            return failure();
        if (*m_p == closing) {
            ++m_p;
            --depth;
            first = false;
            return false;
        }
        if (first) {
            first = false;
            return true;
        }
        if (*m_p != ',')
            return failure();
        ++m_p;
        skipSpace();
        return true;
    }

    // A scalar or whole value has been read.
    bool done(bool ok)
    {
        first = false;
        return ok || failure();
    }
};

Reader::Reader(QByteArrayView bytes) : m_impl(new Impl(bytes))
{
    m_impl->skipByteOrderMark();
}

Reader::~Reader() { delete m_impl; }

bool Reader::ok() const { return !m_impl->failed; }

Reader::Kind Reader::peek()
{
    if (m_impl->failed)
        return Kind::invalid;
    m_impl->skipSpace();
    if (m_impl->m_p >= m_impl->m_end)
        return Kind::invalid;
    switch (*m_impl->m_p) {
    case '{': return Kind::object;
    case '[': return Kind::array;
    case '"': return Kind::string;
    case 't':
    case 'f': return Kind::boolean;
    case 'n': return Kind::null;
    default: return *m_impl->m_p == '-' || (*m_impl->m_p >= '0' && *m_impl->m_p <= '9') ? Kind::number : Kind::invalid;
    }
}

bool Reader::beginObject() { return m_impl->begin('{'); }

bool Reader::beginArray() { return m_impl->begin('['); }

bool Reader::nextElement() { return m_impl->next(']'); }

namespace detail {

// The raw text of the string at the reader (its opening quote), checked; false on malformed
// text. Plain ASCII without escapes, the common case, is only scanned.
bool rawString(Parser& p, QByteArrayView& raw, bool& escaped)
{
    if (p.m_p >= p.m_end || *p.m_p != '"')
        return false;
    const char* const quote = p.m_p;
    const char* k = skipPlainAscii(quote + 1, p.m_end);
    while (k < p.m_end && *k != '"' && *k != '\\' && static_cast<unsigned char>(*k) >= 0x20 && static_cast<unsigned char>(*k) < 0x80)
        ++k;
    if (k < p.m_end && *k == '"') {
        escaped = false;
        p.m_p = k + 1;
    } else {
        QString unused;
        if (!p.parseString<false>(unused))
            return false;
        k = p.m_p - 1;
        escaped = std::memchr(quote + 1, '\\', k - quote - 1) != nullptr;
    }
    raw = QByteArrayView(quote + 1, k - quote - 1);
    return true;
}

} // namespace detail

bool Reader::nextMember(QByteArrayView& rawKey, bool& escaped)
{
    Impl& p = *m_impl;
    if (!p.next('}'))
        return false;
    if (!detail::rawString(p, rawKey, escaped))
        return p.failure();
    p.skipSpace();
    if (p.m_p >= p.m_end || *p.m_p != ':')
        return p.failure();
    ++p.m_p;
    p.skipSpace();
    return true;
}

bool Reader::readRawString(QByteArrayView& raw, bool& escaped)
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    return p.done(detail::rawString(p, raw, escaped));
}

bool Reader::readString(QString& out)
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    if (p.m_p >= p.m_end || *p.m_p != '"')
        return p.failure();
    return p.done(p.parseString(out));
}

bool Reader::readBool(bool& out)
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    if (p.m_p < p.m_end && *p.m_p == 't') {
        out = true;
        return p.done(p.literal("true", 4));
    }
    if (p.m_p < p.m_end && *p.m_p == 'f') {
        out = false;
        return p.done(p.literal("false", 5));
    }
    return p.failure();
}

bool Reader::readNull()
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    if (p.m_p >= p.m_end || *p.m_p != 'n')
        return p.failure();
    return p.done(p.literal("null", 4));
}

bool Reader::readInteger(qint64& out)
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    if (p.m_p >= p.m_end || !(*p.m_p == '-' || (*p.m_p >= '0' && *p.m_p <= '9')))
        return p.failure();
    QJsonValue value;
    if (!p.parseNumber(value))
        return p.failure();
    Result<qint64> integer = as<qint64>(value);
    if (!integer)
        return p.failure();
    out = *integer;
    return p.done(true);
}

bool Reader::readValue(QJsonValue& out)
{
    Impl& p = *m_impl;
    if (p.failed)
        return false;
    p.skipSpace();
    return p.done(p.parseValue<true>(out, p.depth));
}

bool Reader::skipValue()
{
    switch (peek()) {
    case Kind::object: {
        if (!beginObject())
            return false;
        QByteArrayView key;
        bool escaped = false;
        while (nextMember(key, escaped))
            if (!skipValue())
                return false;
        return ok();
    }
    case Kind::array:
        if (!beginArray())
            return false;
        while (nextElement())
            if (!skipValue())
                return false;
        return ok();
    case Kind::string: {
        QByteArrayView raw;
        bool escaped = false;
        return readRawString(raw, escaped);
    }
    case Kind::boolean: {
        bool value = false;
        return readBool(value);
    }
    case Kind::null: return readNull();
    case Kind::number: {
        QJsonValue unused;
        return m_impl->done(m_impl->parseNumber<false>(unused));
    }
    case Kind::invalid: break;
    }
    return m_impl->failure();
}

bool Reader::atEnd()
{
    if (m_impl->failed)
        return false;
    m_impl->skipSpace();
    return m_impl->m_p == m_impl->m_end;
}

namespace {

// ---- Number text ---------------------------------------------------------------------------

char* writeDoubleText(char* out, double value, bool keepPointZero)
{
    char* p = out;
    if (std::isnan(value)) {
        std::memcpy(p, "nan", 3);
        return p + 3;
    }
    if (std::isinf(value)) {
        if (value < 0)
            *p++ = '-';
        std::memcpy(p, "inf", 3);
        return p + 3;
    }
    if (value == 0) {
        if (std::signbit(value))
            *p++ = '-';
        *p++ = '0';
        if (keepPointZero) {
            *p++ = '.';
            *p++ = '0';
        }
        return p;
    }
    // The shortest round-trip digits and the decimal exponent (value = d.ddd x 10^exponent).
    char buffer[64];
    const char* const textEnd = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* t = buffer;
    if (*t == '-') {
        *p++ = '-';
        ++t;
    }
    char digits[32];
    int digitCount = 0;
    const char* e = t;
    for (; e < textEnd && *e != 'e'; ++e)
        if (*e != '.')
            digits[digitCount++] = *e;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), textEnd, exponent);
    // Exponential layout below 0.0001 and above 2^54, as the platform describes doubles.
    if (exponent < -4 || std::fabs(value) > 0x1p54) {
        *p++ = digits[0];
        if (digitCount > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, digitCount - 1);
            p += digitCount - 1;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            *p++ = '0';
        p = std::to_chars(p, p + 4, magnitude).ptr;
    } else if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int k = 0; k < -exponent - 1; ++k)
            *p++ = '0';
        std::memcpy(p, digits, digitCount);
        p += digitCount;
    } else {
        const int integerDigits = exponent + 1;
        if (digitCount <= integerDigits) {
            std::memcpy(p, digits, digitCount);
            p += digitCount;
            for (int k = digitCount; k < integerDigits; ++k)
                *p++ = '0';
            if (keepPointZero) {
                *p++ = '.';
                *p++ = '0';
            }
        } else {
            std::memcpy(p, digits, integerDigits);
            p += integerDigits;
            *p++ = '.';
            std::memcpy(p, digits + integerDigits, digitCount - integerDigits);
            p += digitCount - integerDigits;
        }
    }
    return p;
}

} // namespace

// ---- Public ---------------------------------------------------------------------------------

Result<QByteArray> encode(const QJsonValue& value, EncodeOptions options)
{
    Writer writer(options);
    if (Result<void> r = writer.value(value); !r)
        return r.error();
    return writer.take();
}

Result<QByteArray> encode(const QJsonObject& object, EncodeOptions options)
{
    Writer writer(options);
    if (Result<void> r = writer.value(object); !r)
        return r.error();
    return writer.take();
}

Result<QByteArray> encode(const QJsonArray& array, EncodeOptions options)
{
    Writer writer(options);
    if (Result<void> r = writer.value(array); !r)
        return r.error();
    return writer.take();
}

Result<QJsonValue> decode(QByteArrayView bytes)
{
#if TEV_JSON_STORAGE
    // Objects and arrays are checked and built in one pass, straight into Qt's storage.
    {
        QByteArrayView text = bytes;
        if (text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        qsizetype first = 0;
        while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' || text[first] == '\r'))
            ++first;
        if (first < text.size() && (text[first] == '{' || text[first] == '['))
            return detail::Parser(bytes).parseStoredDocument();
    }
#endif
    // Without Qt's storage: checking the text costs a fraction of building the tree, and Qt
    // builds it faster than the public QJsonObject interface lets us. Text that passes the check is read by Qt as
    // by our own builder (64-bit integers kept exactly, later duplicate keys winning), so
    // Qt builds it; scalars at the top level, the text Qt would read otherwise (see
    // m_qtReadsDifferently) and the rare text Qt refuses (a number that underflows to zero)
    // are built here.
    detail::Parser checker(bytes);
    if (!checker.validateDocument())
        return checker.fail();
    QByteArrayView text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const char* first = text.data();
    const char* const end = text.data() + text.size();
    while (first < end && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r'))
        ++first;
    if (first < end && (*first == '{' || *first == '[') && !checker.m_qtReadsDifferently) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
        if (error.error == QJsonParseError::NoError)
            return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    return detail::Parser(bytes).parseDocument();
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
    char buffer[40];
    return QString::fromLatin1(buffer, writeDoubleText(buffer, value, true) - buffer);
}

QByteArray numberText(double value)
{
    char buffer[40];
    return QByteArray(buffer, writeDoubleText(buffer, value, false) - buffer);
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
