#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <utility>

namespace tev {

// The stored form of formatted text (note bodies, journal answers): an ordered list of
// blocks, one per editor line, each holding inline spans. Plain values throughout.
//
// Anything a newer build stored that this build does not model travels on the block or
// span as foreign fields and is written back unchanged by RichTextDocumentSerializer.

enum class BlockType { paragraph, checklist, bulletList, numberedList, blockQuote, codeBlock, divider };
enum class TextStyle { title, heading, body };
enum class InlineStyle { bold, italic, underline, strikethrough, code, link, highlight };
enum class HighlightColor { yellow, pink, green, blue, orange, purple };

// Raw values are the stored and exchanged names, matched exactly (case-sensitive).
QString rawValue(BlockType type);
QString rawValue(TextStyle style);
QString rawValue(InlineStyle style);
QString rawValue(HighlightColor color);
// The same names without a QString (for writers).
QLatin1StringView rawName(BlockType type);
QLatin1StringView rawName(TextStyle style);
QLatin1StringView rawName(InlineStyle style);
QLatin1StringView rawName(HighlightColor color);
std::optional<BlockType> blockTypeFromRawValue(QStringView raw);
std::optional<TextStyle> textStyleFromRawValue(QStringView raw);
std::optional<InlineStyle> inlineStyleFromRawValue(QStringView raw);
std::optional<HighlightColor> highlightColorFromRawValue(QStringView raw);

// All cases, in declared order (menus, written style order).
const QList<BlockType>& allBlockTypes();
const QList<InlineStyle>& allInlineStyles();
const QList<HighlightColor>& allHighlightColors();

// The localised colour name ("Yellow", ...).
QString localizedName(HighlightColor color);

// An unordered set of inline styles.
class InlineStyleSet {
public:
    InlineStyleSet() = default;
    InlineStyleSet(std::initializer_list<InlineStyle> styles)
    {
        for (InlineStyle s : styles)
            insert(s);
    }
    bool contains(InlineStyle s) const { return m_bits & bit(s); }
    void insert(InlineStyle s) { m_bits |= bit(s); }
    void remove(InlineStyle s) { m_bits &= ~bit(s); }
    bool isEmpty() const { return m_bits == 0; }
    // The members in declared order.
    QList<InlineStyle> ordered() const;
    bool operator==(const InlineStyleSet&) const = default;

private:
    static std::uint8_t bit(InlineStyle s) { return std::uint8_t(1u << unsigned(s)); }
    std::uint8_t m_bits = 0;
};

// A link target as written. Kept as text so that a stored link is written back exactly as
// it came; it exists only for strings that parse as a URL.
class Url {
public:
    // Nothing for the empty string and for strings that are not valid URL references.
    static std::optional<Url> parse(const QString& text);
    static Url fromQUrl(const QUrl& url) { return Url(url.toString(QUrl::FullyEncoded)); }
    const QString& absoluteString() const { return m_text; }
    // The scheme in lower case, or empty when the URL has none.
    QString scheme() const;
    QUrl toQUrl() const { return QUrl(m_text, QUrl::StrictMode); }
    bool operator==(const Url&) const = default;

private:
    explicit Url(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

// Map of unmodelled keys to their JSON values (kept in key order).
using ForeignKeyMap = QJsonObject;

struct DocumentMetadata {
    std::int64_t schemaVersion = 1;
    std::optional<bool> sortCheckedItems;
    bool operator==(const DocumentMetadata&) const = default;
};

struct BlockMetadata {
    std::optional<bool> isChecked;
    bool operator==(const BlockMetadata&) const = default;
};

struct ForeignBlockFields {
    std::optional<QString> type;
    std::optional<QString> textStyle;
    ForeignKeyMap extraKeys;
    ForeignKeyMap metadataExtraKeys;
    bool isEmpty() const { return !type && !textStyle && extraKeys.isEmpty() && metadataExtraKeys.isEmpty(); }
    bool operator==(const ForeignBlockFields&) const = default;
};

struct ForeignSpanFields {
    QStringList styles; // unknown style names (and "link" for an unparseable link), no duplicates
    std::optional<QString> highlightColor;
    ForeignKeyMap extraKeys;
    std::optional<QString> linkURL;
    bool isEmpty() const { return styles.isEmpty() && !highlightColor && extraKeys.isEmpty() && !linkURL; }
    bool operator==(const ForeignSpanFields&) const = default;
};

struct InlineSpan {
    QString text;
    InlineStyleSet styles;
    std::optional<Url> linkURL;
    std::optional<HighlightColor> highlightColor;
    std::optional<ForeignSpanFields> foreign;

    InlineSpan() = default;
    InlineSpan(QString t, InlineStyleSet s = {}) : text(std::move(t)), styles(s) {}
    bool operator==(const InlineSpan&) const = default;
};

struct Block {
    QUuid id;
    BlockType type = BlockType::paragraph;
    TextStyle textStyle = TextStyle::body;
    QList<InlineSpan> spans;
    std::int64_t indent = 0;
    BlockMetadata metadata;
    std::optional<ForeignBlockFields> foreign;

    // A body paragraph with a new random id.
    static Block make(BlockType type = BlockType::paragraph, QList<InlineSpan> spans = {}, std::int64_t indent = 0);

    // The spans' texts joined with nothing between them.
    QString text() const;
    // Body paragraphs and body list or checklist items can be indented.
    bool supportsIndent() const;

    // The block at `index` with the blocks nested under it, as a closed range [first, last].
    // `through` limits the last index (absent: the last block).
    static std::pair<int, int> subtreeRange(int index, const QList<Block>& blocks, std::optional<int> through = std::nullopt);

    bool operator==(const Block&) const = default;
};

struct RichTextDocument {
    QList<Block> blocks;
    DocumentMetadata metadata;

    // An empty body paragraph with a new id, schema version 1.
    static RichTextDocument empty();

    // Texts of all non-divider blocks joined with "\n".
    QString plainText() const;
    bool hasContent() const;
    int wordCount() const;

    // Checked checklist items moved below unchecked ones, run by run, group by group.
    static QList<Block> sortingCheckedItems(const QList<Block>& blocks);
    // `newer` with the foreign fields of matching blocks of `earlier` carried over.
    static QList<Block> carryForeignFields(const QList<Block>& earlier, const QList<Block>& newer);

    static const QSet<QString>& allowedLinkSchemes();
    static bool isAllowedLink(const Url& url) { return allowedLinkSchemes().contains(url.scheme()); }
    static constexpr int checklistLinePrefixLength = 2; // U+2610/U+2611 + tab
    static constexpr int listLinePrefixLength = 2;      // U+2060 + tab
    static const QRegularExpression& numberedMarkerPattern();

    bool operator==(const RichTextDocument&) const = default;
};

// A new random (version 4) block id.
QUuid newBlockId();
// The canonical, upper-case 36-character form of an id.
QString uuidString(const QUuid& id);
// Reads the canonical 8-4-4-4-12 form in any case; nothing for anything else.
std::optional<QUuid> parseUuid(QStringView text);

} // namespace tev
