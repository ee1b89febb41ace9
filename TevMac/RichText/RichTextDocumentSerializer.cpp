#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Telemetry/CrashReporter.h"

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace tev {

Q_LOGGING_CATEGORY(lcSerializer, "tev.richtext.serializer")

namespace {

const QStringList& knownBlockKeys()
{
    static const QStringList keys{QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("textStyle"),
                                  QStringLiteral("spans"), QStringLiteral("indent"), QStringLiteral("metadata")};
    return keys;
}

const QStringList& knownSpanKeys()
{
    static const QStringList keys{QStringLiteral("text"), QStringLiteral("styles"), QStringLiteral("linkURL"),
                                  QStringLiteral("highlightColor")};
    return keys;
}

Error failure(const QString& what) { return Error{QStringLiteral("decoding_failed"), what}; }

// An optional string: absent and null give nothing; any other non-string fails.
Result<std::optional<QString>> optionalString(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<QString>{};
    if (!v.isString())
        return failure(QStringLiteral("Expected a string for key \"%1\"").arg(key));
    return std::optional<QString>{v.toString()};
}

// A JSON number that is a whole 64-bit integer.
std::optional<std::int64_t> integerValue(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong || var.typeId() == QMetaType::Int)
        return var.toLongLong();
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return std::int64_t(d);
}

// ---- Direct writing ---------------------------------------------------------------------
// The canonical bytes written straight from the document, members in key order, without
// building a QJsonObject tree first. An element carrying foreign fields goes through its
// tree form (the same writer, so the same bytes).

Result<void> writeSpan(Json::Writer& w, const InlineSpan& span)
{
    if (span.foreign)
        return w.value(RichTextDocumentSerializer::encodeSpan(span));
    w.beginObject();
    if (span.highlightColor) {
        w.key(QLatin1StringView("highlightColor"));
        w.string(rawName(*span.highlightColor));
    }
    if (span.linkURL) {
        w.key(QLatin1StringView("linkURL"));
        w.string(span.linkURL->absoluteString());
    }
    w.key(QLatin1StringView("styles"));
    w.beginArray();
    for (InlineStyle style : allInlineStyles())
        if (span.styles.contains(style))
            w.string(rawName(style));
    w.endArray();
    w.key(QLatin1StringView("text"));
    w.string(span.text);
    w.endObject();
    return {};
}

Result<void> writeBlock(Json::Writer& w, const Block& block)
{
    if (block.foreign)
        return w.value(RichTextDocumentSerializer::encodeBlock(block));
    w.beginObject();
    w.key(QLatin1StringView("id"));
    w.string(uuidString(block.id));
    w.key(QLatin1StringView("indent"));
    w.integer(block.indent);
    w.key(QLatin1StringView("metadata"));
    w.beginObject();
    if (block.metadata.isChecked) {
        w.key(QLatin1StringView("isChecked"));
        w.boolean(*block.metadata.isChecked);
    }
    w.endObject();
    w.key(QLatin1StringView("spans"));
    w.beginArray();
    for (const InlineSpan& span : block.spans)
        if (Result<void> r = writeSpan(w, span); !r)
            return r;
    w.endArray();
    w.key(QLatin1StringView("textStyle"));
    w.string(rawName(block.textStyle));
    w.key(QLatin1StringView("type"));
    w.string(rawName(block.type));
    w.endObject();
    return {};
}

Result<QByteArray> writeDocument(const RichTextDocument& document)
{
    Json::Writer w({.sortedKeys = true});
    w.beginObject();
    w.key(QLatin1StringView("blocks"));
    w.beginArray();
    for (const Block& block : document.blocks)
        if (Result<void> r = writeBlock(w, block); !r)
            return r.error();
    w.endArray();
    w.key(QLatin1StringView("metadata"));
    w.beginObject();
    w.key(QLatin1StringView("schemaVersion"));
    w.integer(document.metadata.schemaVersion);
    if (document.metadata.sortCheckedItems) {
        w.key(QLatin1StringView("sortCheckedItems"));
        w.boolean(*document.metadata.sortCheckedItems);
    }
    w.endObject();
    w.endObject();
    return w.take();
}

// ---- Direct reading ---------------------------------------------------------------------
// The document read straight from the bytes. It handles every well-formed document; on
// anything unusual (malformed text, a wrong type, a repeated known key, a schema this build
// does not read) it gives up and the tree reader below runs on the same bytes, so the
// failures and their messages stay those of the tree reader.

bool isAscii(QByteArrayView raw)
{
    return std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template <std::size_t N>
bool keyIs(QByteArrayView raw, const char (&name)[N])
{
    return raw.size() == qsizetype(N - 1) && std::memcmp(raw.data(), name, N - 1) == 0;
}

// A short name (a type, a style), matched against the names this build knows on its raw
// bytes: those names are ASCII, so equal bytes are equal text.
class Name {
public:
    // False on malformed text, a non-string, an escaped string or one beyond ASCII (left to
    // the tree reader, which keeps every character).
    bool read(Json::Reader& r)
    {
        bool escaped = false;
        return r.readRawString(m_raw, escaped) && !escaped && isAscii(m_raw);
    }
    template <class T, class List>
    std::optional<T> known(const List& all) const
    {
        static const std::vector<std::pair<T, QLatin1StringView>> names = [&] {
            std::vector<std::pair<T, QLatin1StringView>> table;
            for (T value : all)
                table.emplace_back(value, rawName(value));
            return table;
        }();
        for (const auto& [value, name] : names) {
            if (name.size() == m_raw.size() && std::memcmp(name.data(), m_raw.data(), std::size_t(name.size())) == 0)
                return value;
        }
        return std::nullopt;
    }
    QString toString() const { return QString::fromLatin1(m_raw); }

private:
    QByteArrayView m_raw;
};

// A block id as parseUuid() reads it (36 characters, hex digits of either case and four
// dashes), straight from the raw bytes.
bool uuidFromRaw(QByteArrayView raw, QUuid& out)
{
    // The value of each hex digit; 16 for every other byte.
    static constexpr auto digits = [] {
        std::array<std::uint8_t, 256> table{};
        table.fill(16);
        for (int c = 0; c < 10; ++c)
            table['0' + c] = std::uint8_t(c);
        for (int c = 0; c < 6; ++c)
            table['a' + c] = table['A' + c] = std::uint8_t(10 + c);
        return table;
    }();
    if (raw.size() != 36 || raw[8] != '-' || raw[13] != '-' || raw[18] != '-' || raw[23] != '-')
        return false;
    static constexpr int starts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    const auto* text = reinterpret_cast<const unsigned char*>(raw.data());
    std::uint8_t bytes[16];
    unsigned invalid = 0;
    for (int k = 0; k < 16; ++k) {
        const unsigned high = digits[text[starts[k]]];
        const unsigned low = digits[text[starts[k] + 1]];
        invalid |= high | low;
        bytes[k] = std::uint8_t(high << 4 | (low & 15));
    }
    if (invalid & 16)
        return false;
    out = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
    return true;
}

// Reads a null member if that is what comes; `isNull` tells.
bool takeNull(Json::Reader& r, bool& isNull)
{
    isNull = r.peek() == Json::Reader::Kind::null;
    return !isNull || r.readNull();
}

// An optional member: `read` runs unless the value is null.
template <class Read>
bool unlessNull(Json::Reader& r, Read read)
{
    bool isNull = false;
    return takeNull(r, isNull) && (isNull || read());
}

// A name member: a raw value this build knows goes to `known`, another name to `foreign`;
// null gives neither.
template <class T, class List>
bool readKnownOrForeign(Json::Reader& r, const List& all, T& known, std::optional<QString>& foreign)
{
    return unlessNull(r, [&] {
        Name name;
        if (!name.read(r))
            return false;
        if (auto value = name.known<T>(all))
            known = *value;
        else
            foreign = name.toString();
        return true;
    });
}

constexpr TextStyle kAllTextStyles[] = {TextStyle::title, TextStyle::heading, TextStyle::body};

// An optional string member: null gives nothing.
bool readOptionalString(Json::Reader& r, std::optional<QString>& out)
{
    return unlessNull(r, [&] {
        QString text;
        if (!r.readString(text))
            return false;
        out = std::move(text);
        return true;
    });
}

// A member this build does not model, kept as it came (a later repeat wins, as in a tree).
// A key beyond ASCII is left to the tree reader: QString::fromUtf8() would drop a leading
// U+FEFF the tree keeps.
bool keepMember(Json::Reader& r, QByteArrayView key, ForeignKeyMap& into)
{
    if (!isAscii(key))
        return false;
    QJsonValue value;
    if (!r.readValue(value))
        return false;
    into.insert(QString::fromLatin1(key), value);
    return true;
}

bool readSpanDirect(Json::Reader& r, InlineSpan& span)
{
    if (!r.beginObject())
        return false;
    ForeignSpanFields foreign;
    std::optional<QString> text, link, color;
    bool sawStyles = false, sawLink = false, sawColor = false;
    QByteArrayView key;
    bool escaped = false;
    while (r.nextMember(key, escaped)) {
        if (escaped)
            return false;
        if (keyIs(key, "text")) {
            if (text)
                return false;
            QString t;
            if (!r.readString(t))
                return false;
            text = std::move(t);
        } else if (keyIs(key, "styles")) {
            if (sawStyles)
                return false;
            sawStyles = true;
            bool isNull = false;
            if (!takeNull(r, isNull))
                return false;
            if (isNull)
                continue;
            if (!r.beginArray())
                return false;
            while (r.nextElement()) {
                Name name;
                if (!name.read(r))
                    return false;
                if (auto known = name.known<InlineStyle>(allInlineStyles())) {
                    span.styles.insert(*known);
                } else if (const QString unknown = name.toString(); !foreign.styles.contains(unknown)) {
                    foreign.styles.append(unknown);
                }
            }
        } else if (keyIs(key, "linkURL")) {
            if (sawLink || !readOptionalString(r, link))
                return false;
            sawLink = true;
        } else if (keyIs(key, "highlightColor")) {
            if (sawColor || !readOptionalString(r, color))
                return false;
            sawColor = true;
        } else if (!keepMember(r, key, foreign.extraKeys)) {
            return false;
        }
    }
    if (!r.ok() || !text)
        return false;
    span.text = std::move(*text);
    if (link) {
        if (auto url = Url::parse(*link)) {
            span.linkURL = *url;
        } else {
            foreign.linkURL = *link;
            if (span.styles.contains(InlineStyle::link)) {
                span.styles.remove(InlineStyle::link);
                if (!foreign.styles.contains(QStringLiteral("link")))
                    foreign.styles.append(QStringLiteral("link"));
            }
        }
    }
    if (span.styles.contains(InlineStyle::highlight)) {
        span.highlightColor = HighlightColor::yellow;
        if (color) {
            if (auto known = highlightColorFromRawValue(*color))
                span.highlightColor = *known;
            else
                foreign.highlightColor = *color;
        }
    }
    if (!foreign.isEmpty())
        span.foreign = foreign;
    return true;
}

bool readBlockDirect(Json::Reader& r, Block& block, std::vector<InlineSpan>& spanScratch)
{
    if (!r.beginObject())
        return false;
    ForeignBlockFields foreign;
    unsigned seen = 0;
    auto once = [&seen](unsigned bit) {
        if (seen & bit)
            return false;
        seen |= bit;
        return true;
    };
    bool hasId = false;
    QByteArrayView key;
    bool escaped = false;
    while (r.nextMember(key, escaped)) {
        if (escaped)
            return false;
        if (keyIs(key, "id")) {
            QByteArrayView raw;
            if (!once(1) || !r.readRawString(raw, escaped) || escaped || !uuidFromRaw(raw, block.id))
                return false;
            hasId = true;
        } else if (keyIs(key, "type")) {
            if (!once(2) || !readKnownOrForeign(r, allBlockTypes(), block.type, foreign.type))
                return false;
        } else if (keyIs(key, "textStyle")) {
            if (!once(4) || !readKnownOrForeign(r, kAllTextStyles, block.textStyle, foreign.textStyle))
                return false;
        } else if (keyIs(key, "spans")) {
            const bool read = once(8) && unlessNull(r, [&] {
                if (!r.beginArray())
                    return false;
                // Gathered first so that the block's list is allocated once, at its size.
                spanScratch.clear();
                while (r.nextElement()) {
                    InlineSpan span; // default-initialised: no zeroing of the whole span first
                    if (!readSpanDirect(r, span))
                        return false;
                    spanScratch.push_back(std::move(span));
                }
                block.spans.reserve(qsizetype(spanScratch.size()));
                for (InlineSpan& span : spanScratch)
                    block.spans.append(std::move(span));
                return r.ok();
            });
            if (!read)
                return false;
        } else if (keyIs(key, "indent")) {
            const bool read = once(16) && unlessNull(r, [&] {
                qint64 indent = 0;
                if (!r.readInteger(indent))
                    return false;
                block.indent = indent;
                return true;
            });
            if (!read)
                return false;
        } else if (keyIs(key, "metadata")) {
            const bool read = once(32) && unlessNull(r, [&] {
                if (!r.beginObject())
                    return false;
                bool sawChecked = false;
                while (r.nextMember(key, escaped)) {
                    if (escaped)
                        return false;
                    if (keyIs(key, "isChecked")) {
                        bool checked = false;
                        if (sawChecked || !r.readBool(checked))
                            return false;
                        sawChecked = true;
                        block.metadata.isChecked = checked;
                    } else if (!keepMember(r, key, foreign.metadataExtraKeys)) {
                        return false;
                    }
                }
                return r.ok();
            });
            if (!read)
                return false;
        } else if (!keepMember(r, key, foreign.extraKeys)) {
            return false;
        }
    }
    if (!r.ok() || !hasId)
        return false;
    if (!foreign.isEmpty())
        block.foreign = foreign;
    return true;
}

// How many `"id":` members the bytes hold: the blocks of a document this coder wrote (more when
// foreign members are named "id"), never more than blocks of the smallest form could fit
// (`{"id":"<36 characters>"},`), so odd bytes cannot make the list reserve much.
std::size_t documentIdMembers(const QByteArray& data)
{
    // The C library's search runs several times faster than a byte-by-byte matcher here.
    static constexpr char idMember[] = "\"id\":";
    constexpr std::size_t length = sizeof idMember - 1;
    const std::size_t most = std::size_t(data.size()) / 46 + 1;
    std::size_t count = 0;
    const char* at = data.constData();
    const char* const end = at + data.size();
    while (count < most) {
        const void* found = memmem(at, std::size_t(end - at), idMember, length);
        if (!found)
            break;
        ++count;
        at = static_cast<const char*>(found) + length;
    }
    return count;
}

std::optional<RichTextDocument> readDocumentDirect(const QByteArray& data)
{
    Json::Reader r(data);
    if (!r.beginObject())
        return std::nullopt;
    RichTextDocument document;
    bool sawBlocks = false, sawMetadata = false, sawVersion = false;
    QByteArrayView key;
    bool escaped = false;
    while (r.nextMember(key, escaped)) {
        if (escaped)
            return std::nullopt;
        if (keyIs(key, "blocks")) {
            if (sawBlocks || !r.beginArray())
                return std::nullopt;
            sawBlocks = true;
            // Every block has an "id" member and spans have none (a quote inside a string is
            // escaped): counting them sizes the list once instead of growing it block by block.
            document.blocks.reserve(qsizetype(documentIdMembers(data)));
            std::vector<InlineSpan> spanScratch;
            while (r.nextElement()) {
                Block block;
                if (!readBlockDirect(r, block, spanScratch))
                    return std::nullopt;
                document.blocks.append(std::move(block));
            }
        } else if (keyIs(key, "metadata")) {
            if (sawMetadata || !r.beginObject())
                return std::nullopt;
            sawMetadata = true;
            bool sawSort = false;
            while (r.nextMember(key, escaped)) {
                if (escaped)
                    return std::nullopt;
                if (keyIs(key, "schemaVersion")) {
                    qint64 version = 0;
                    if (sawVersion || !r.readInteger(version))
                        return std::nullopt;
                    sawVersion = true;
                    document.metadata.schemaVersion = version;
                } else if (keyIs(key, "sortCheckedItems")) {
                    if (sawSort)
                        return std::nullopt;
                    sawSort = true;
                    bool isNull = false;
                    if (!takeNull(r, isNull))
                        return std::nullopt;
                    if (isNull)
                        continue;
                    bool sort = false;
                    if (!r.readBool(sort))
                        return std::nullopt;
                    document.metadata.sortCheckedItems = sort;
                } else if (!r.skipValue()) {
                    return std::nullopt;
                }
            }
        } else if (!r.skipValue()) {
            return std::nullopt;
        }
        if (!r.ok())
            return std::nullopt;
    }
    if (!r.ok() || !r.atEnd() || !sawBlocks || !sawMetadata || !sawVersion || document.metadata.schemaVersion >= 2)
        return std::nullopt;
    return document;
}

} // namespace

QString RichTextDocumentSerializer::SerializationError::description() const
{
    switch (kind) {
    case Kind::encodingFailed: return QStringLiteral("Failed to encode RichTextDocument: ") + underlying;
    case Kind::decodingFailed: return QStringLiteral("Failed to decode RichTextDocument: ") + underlying;
    case Kind::unsupportedSchemaVersion:
        return QStringLiteral("Unsupported document schema version: %1. Please update the app.").arg(version);
    case Kind::emptyData: return QStringLiteral("Cannot decode RichTextDocument from empty data");
    }
    return {};
}

Error RichTextDocumentSerializer::SerializationError::toError() const
{
    static const char* const codes[] = {"encoding_failed", "decoding_failed", "unsupported_schema_version", "empty_data"};
    return Error{QString::fromLatin1(codes[int(kind)]), description()};
}

QJsonObject RichTextDocumentSerializer::encodeSpan(const InlineSpan& span)
{
    QJsonObject o;
    if (span.foreign) {
        for (auto it = span.foreign->extraKeys.begin(); it != span.foreign->extraKeys.end(); ++it) {
            if (!knownSpanKeys().contains(it.key()))
                o.insert(it.key(), it.value());
        }
    }
    o.insert(QStringLiteral("text"), span.text);
    QJsonArray styles;
    QStringList written;
    for (InlineStyle s : span.styles.ordered()) {
        written.append(rawValue(s));
        styles.append(rawValue(s));
    }
    if (span.foreign) {
        for (const QString& name : span.foreign->styles) {
            if (!written.contains(name))
                styles.append(name);
        }
    }
    o.insert(QStringLiteral("styles"), styles);
    if (span.linkURL)
        o.insert(QStringLiteral("linkURL"), span.linkURL->absoluteString());
    else if (span.foreign && span.foreign->linkURL)
        o.insert(QStringLiteral("linkURL"), *span.foreign->linkURL);
    if (span.highlightColor) {
        QString name = rawValue(*span.highlightColor);
        if (*span.highlightColor == HighlightColor::yellow && span.foreign && span.foreign->highlightColor)
            name = *span.foreign->highlightColor;
        o.insert(QStringLiteral("highlightColor"), name);
    }
    return o;
}

QJsonObject RichTextDocumentSerializer::encodeBlock(const Block& block)
{
    QJsonObject o;
    if (block.foreign) {
        for (auto it = block.foreign->extraKeys.begin(); it != block.foreign->extraKeys.end(); ++it) {
            if (!knownBlockKeys().contains(it.key()))
                o.insert(it.key(), it.value());
        }
    }
    o.insert(QStringLiteral("id"), uuidString(block.id));
    QString type = rawValue(block.type);
    if (block.type == BlockType::paragraph && block.foreign && block.foreign->type)
        type = *block.foreign->type;
    o.insert(QStringLiteral("type"), type);
    QString style = rawValue(block.textStyle);
    if (block.textStyle == TextStyle::body && block.foreign && block.foreign->textStyle)
        style = *block.foreign->textStyle;
    o.insert(QStringLiteral("textStyle"), style);
    QJsonArray spans;
    for (const InlineSpan& s : block.spans)
        spans.append(encodeSpan(s));
    o.insert(QStringLiteral("spans"), spans);
    o.insert(QStringLiteral("indent"), QJsonValue(qint64(block.indent)));
    QJsonObject metadata = block.foreign ? block.foreign->metadataExtraKeys : QJsonObject{};
    metadata.remove(QStringLiteral("isChecked"));
    if (block.metadata.isChecked)
        metadata.insert(QStringLiteral("isChecked"), *block.metadata.isChecked);
    o.insert(QStringLiteral("metadata"), metadata);
    return o;
}

Result<InlineSpan> RichTextDocumentSerializer::decodeSpan(const QJsonValue& value)
{
    if (!value.isObject())
        return failure(QStringLiteral("Expected a span object"));
    const QJsonObject o = value.toObject();
    InlineSpan span;
    ForeignSpanFields foreign;
    const QJsonValue text = o.value(QStringLiteral("text"));
    if (!text.isString())
        return failure(QStringLiteral("Span key \"text\" is missing or not a string"));
    span.text = text.toString();

    const QJsonValue styles = o.value(QStringLiteral("styles"));
    if (!styles.isUndefined() && !styles.isNull()) {
        if (!styles.isArray())
            return failure(QStringLiteral("Span key \"styles\" is not an array"));
        for (const QJsonValue& s : styles.toArray()) {
            if (!s.isString())
                return failure(QStringLiteral("Span style is not a string"));
            const QString name = s.toString();
            if (auto known = inlineStyleFromRawValue(name))
                span.styles.insert(*known);
            else if (!foreign.styles.contains(name))
                foreign.styles.append(name);
        }
    }

    auto link = optionalString(o, QStringLiteral("linkURL"));
    if (!link)
        return link.error();
    if (*link) {
        if (auto url = Url::parse(**link)) {
            span.linkURL = *url;
        } else {
            foreign.linkURL = **link;
            if (span.styles.contains(InlineStyle::link)) {
                span.styles.remove(InlineStyle::link);
                if (!foreign.styles.contains(QStringLiteral("link")))
                    foreign.styles.append(QStringLiteral("link"));
            }
        }
    }

    if (span.styles.contains(InlineStyle::highlight)) {
        auto color = optionalString(o, QStringLiteral("highlightColor"));
        if (!color)
            return color.error();
        span.highlightColor = HighlightColor::yellow;
        if (*color) {
            if (auto known = highlightColorFromRawValue(**color))
                span.highlightColor = *known;
            else
                foreign.highlightColor = **color;
        }
    }

    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!knownSpanKeys().contains(it.key()))
            foreign.extraKeys.insert(it.key(), it.value());
    }
    if (!foreign.isEmpty())
        span.foreign = foreign;
    return span;
}

Result<Block> RichTextDocumentSerializer::decodeBlock(const QJsonValue& value)
{
    if (!value.isObject())
        return failure(QStringLiteral("Expected a block object"));
    const QJsonObject o = value.toObject();
    Block block;
    ForeignBlockFields foreign;

    const QJsonValue id = o.value(QStringLiteral("id"));
    const auto parsedId = id.isString() ? parseUuid(id.toString()) : std::nullopt;
    if (!parsedId)
        return failure(QStringLiteral("Block key \"id\" is missing or not a UUID"));
    block.id = *parsedId;

    auto type = optionalString(o, QStringLiteral("type"));
    if (!type)
        return type.error();
    if (*type) {
        if (auto known = blockTypeFromRawValue(**type))
            block.type = *known;
        else
            foreign.type = **type;
    }
    auto style = optionalString(o, QStringLiteral("textStyle"));
    if (!style)
        return style.error();
    if (*style) {
        if (auto known = textStyleFromRawValue(**style))
            block.textStyle = *known;
        else
            foreign.textStyle = **style;
    }

    const QJsonValue spans = o.value(QStringLiteral("spans"));
    if (!spans.isUndefined() && !spans.isNull()) {
        if (!spans.isArray())
            return failure(QStringLiteral("Block key \"spans\" is not an array"));
        for (const QJsonValue& s : spans.toArray()) {
            auto span = decodeSpan(s);
            if (!span)
                return span.error();
            block.spans.append(std::move(span).value());
        }
    }
    const QJsonValue indent = o.value(QStringLiteral("indent"));
    if (!indent.isUndefined() && !indent.isNull()) {
        const auto n = integerValue(indent);
        if (!n)
            return failure(QStringLiteral("Block key \"indent\" is not an integer"));
        block.indent = *n;
    }
    const QJsonValue metadata = o.value(QStringLiteral("metadata"));
    if (!metadata.isUndefined() && !metadata.isNull()) {
        if (!metadata.isObject())
            return failure(QStringLiteral("Block key \"metadata\" is not an object"));
        QJsonObject m = metadata.toObject();
        const QJsonValue checked = m.take(QStringLiteral("isChecked"));
        if (checked.isBool())
            block.metadata.isChecked = checked.toBool();
        foreign.metadataExtraKeys = m;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!knownBlockKeys().contains(it.key()))
            foreign.extraKeys.insert(it.key(), it.value());
    }
    if (!foreign.isEmpty())
        block.foreign = foreign;
    return block;
}

std::optional<QByteArray> RichTextDocumentSerializer::encode(const RichTextDocument& document)
{
    QString lastError;
    auto attempt = [&]() -> std::optional<QByteArray> {
        auto bytes = writeDocument(document);
        if (!bytes) {
            lastError = bytes.error().message;
            return std::nullopt;
        }
        return bytes.value();
    };
    if (auto bytes = attempt())
        return bytes;
    if (auto bytes = attempt())
        return bytes;
    const SerializationError error{SerializationError::Kind::encodingFailed, lastError, 0};
    qCCritical(lcSerializer).noquote() << error.description();
    if (!isRunningUnitTests()) {
        CrashEvent event;
        event.level = CrashLevel::Error;
        event.message = QStringLiteral("RichTextDocument serialization failed after 2 attempts");
        event.extra.insert(QStringLiteral("block_count"), qlonglong(document.blocks.size()));
        event.extra.insert(QStringLiteral("plain_text_length"), qlonglong(document.plainText().size()));
        event.extra.insert(QStringLiteral("error"), error.description());
        CrashReporter::shared().capture(std::move(event));
    }
    return std::nullopt;
}

Result<RichTextDocument> RichTextDocumentSerializer::decode(const QByteArray& data, SerializationError* detail)
{
    auto fail = [&](SerializationError e) -> Result<RichTextDocument> {
        if (detail)
            *detail = e;
        return e.toError();
    };
    using Kind = SerializationError::Kind;
    if (data.isEmpty())
        return fail({Kind::emptyData, {}, 0});
    if (std::optional<RichTextDocument> document = readDocumentDirect(data))
        return normalize(std::move(*document));
    const auto json = Json::decode(data);
    if (!json)
        return fail({Kind::decodingFailed, json.error().message, 0});
    if (!json->isObject())
        return fail({Kind::decodingFailed, QStringLiteral("The top level is not an object"), 0});
    const QJsonObject root = json->toObject();
    const QJsonValue blocks = root.value(QStringLiteral("blocks"));
    const QJsonValue metadata = root.value(QStringLiteral("metadata"));
    if (!blocks.isArray())
        return fail({Kind::decodingFailed, QStringLiteral("Key \"blocks\" is missing or not an array"), 0});
    if (!metadata.isObject())
        return fail({Kind::decodingFailed, QStringLiteral("Key \"metadata\" is missing or not an object"), 0});

    RichTextDocument document;
    const QJsonObject meta = metadata.toObject();
    const auto version = integerValue(meta.value(QStringLiteral("schemaVersion")));
    if (!version)
        return fail({Kind::decodingFailed, QStringLiteral("Key \"schemaVersion\" is missing or not an integer"), 0});
    document.metadata.schemaVersion = *version;
    const QJsonValue sort = meta.value(QStringLiteral("sortCheckedItems"));
    if (sort.isBool())
        document.metadata.sortCheckedItems = sort.toBool();
    else if (!sort.isUndefined() && !sort.isNull())
        return fail({Kind::decodingFailed, QStringLiteral("Key \"sortCheckedItems\" is not a Boolean"), 0});

    for (const QJsonValue& b : blocks.toArray()) {
        auto block = decodeBlock(b);
        if (!block)
            return fail({Kind::decodingFailed, block.error().message, 0});
        document.blocks.append(std::move(block).value());
    }
    if (document.metadata.schemaVersion >= 2)
        return fail({Kind::unsupportedSchemaVersion, {}, document.metadata.schemaVersion});
    return normalize(std::move(document));
}

RichTextDocument RichTextDocumentSerializer::normalize(RichTextDocument document)
{
    for (Block& b : document.blocks) {
        if (b.type == BlockType::paragraph && b.spans.isEmpty() && b.indent > 0 && !b.foreign)
            b.indent = 0;
    }
    return document;
}

} // namespace tev
