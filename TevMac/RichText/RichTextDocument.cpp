#include "TevMac/RichText/RichTextDocument.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>

namespace tev {

namespace {

const char* const blockTypeNames[] = {"paragraph", "checklist", "bulletList", "numberedList", "blockQuote", "codeBlock", "divider"};
const char* const textStyleNames[] = {"title", "heading", "body"};
const char* const inlineStyleNames[] = {"bold", "italic", "underline", "strikethrough", "code", "link", "highlight"};
const char* const highlightNames[] = {"yellow", "pink", "green", "blue", "orange", "purple"};

template <class E, std::size_t N>
std::optional<E> lookup(const char* const (&names)[N], QStringView raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

} // namespace

QString rawValue(BlockType type) { return QString::fromLatin1(blockTypeNames[int(type)]); }
QString rawValue(TextStyle style) { return QString::fromLatin1(textStyleNames[int(style)]); }
QString rawValue(InlineStyle style) { return QString::fromLatin1(inlineStyleNames[int(style)]); }
QString rawValue(HighlightColor color) { return QString::fromLatin1(highlightNames[int(color)]); }
QLatin1StringView rawName(BlockType type) { return QLatin1StringView(blockTypeNames[int(type)]); }
QLatin1StringView rawName(TextStyle style) { return QLatin1StringView(textStyleNames[int(style)]); }
QLatin1StringView rawName(InlineStyle style) { return QLatin1StringView(inlineStyleNames[int(style)]); }
QLatin1StringView rawName(HighlightColor color) { return QLatin1StringView(highlightNames[int(color)]); }
std::optional<BlockType> blockTypeFromRawValue(QStringView raw) { return lookup<BlockType>(blockTypeNames, raw); }
std::optional<TextStyle> textStyleFromRawValue(QStringView raw) { return lookup<TextStyle>(textStyleNames, raw); }
std::optional<InlineStyle> inlineStyleFromRawValue(QStringView raw) { return lookup<InlineStyle>(inlineStyleNames, raw); }
std::optional<HighlightColor> highlightColorFromRawValue(QStringView raw) { return lookup<HighlightColor>(highlightNames, raw); }

const QList<BlockType>& allBlockTypes()
{
    static const QList<BlockType> all{BlockType::paragraph, BlockType::checklist, BlockType::bulletList, BlockType::numberedList,
                                      BlockType::blockQuote, BlockType::codeBlock, BlockType::divider};
    return all;
}

const QList<InlineStyle>& allInlineStyles()
{
    static const QList<InlineStyle> all{InlineStyle::bold, InlineStyle::italic, InlineStyle::underline, InlineStyle::strikethrough,
                                        InlineStyle::code, InlineStyle::link, InlineStyle::highlight};
    return all;
}

const QList<HighlightColor>& allHighlightColors()
{
    static const QList<HighlightColor> all{HighlightColor::yellow, HighlightColor::pink, HighlightColor::green,
                                           HighlightColor::blue, HighlightColor::orange, HighlightColor::purple};
    return all;
}

QString localizedName(HighlightColor color)
{
    switch (color) {
    case HighlightColor::yellow: return QCoreApplication::translate("Highlight marker color name", "Yellow");
    case HighlightColor::pink: return QCoreApplication::translate("Highlight marker color name", "Pink");
    case HighlightColor::green: return QCoreApplication::translate("Highlight marker color name", "Green");
    case HighlightColor::blue: return QCoreApplication::translate("Highlight marker color name", "Blue");
    case HighlightColor::orange: return QCoreApplication::translate("Highlight marker color name", "Orange");
    case HighlightColor::purple: return QCoreApplication::translate("Highlight marker color name", "Purple");
    }
    return {};
}

QList<InlineStyle> InlineStyleSet::ordered() const
{
    QList<InlineStyle> out;
    for (InlineStyle s : allInlineStyles()) {
        if (contains(s))
            out.append(s);
    }
    return out;
}

namespace {

// "http://" or "https://", a host of lower-case letters, digits and inner hyphens in dot-
// separated labels (the last beginning with a letter), and a path of unreserved characters
// and "/": text QUrl's strict parse always accepts. Most stored links look like this, and the
// strict parse costs more than the rest of reading a span.
bool isPlainWebLink(QStringView t)
{
    qsizetype i = 0;
    if (t.startsWith(u"https://"))
        i = 8;
    else if (t.startsWith(u"http://"))
        i = 7;
    else
        return false;
    const qsizetype n = t.size();
    auto lowerOrDigit = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    bool lastLabelStartsWithLetter = false;
    for (;;) {
        const qsizetype start = i;
        while (i < n && (lowerOrDigit(t[i].unicode()) || t[i] == QLatin1Char('-')))
            ++i;
        if (i == start || t[start] == QLatin1Char('-') || t[i - 1] == QLatin1Char('-'))
            return false;
        lastLabelStartsWithLetter = t[start] >= QLatin1Char('a');
        if (i < n && t[i] == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    if (!lastLabelStartsWithLetter)
        return false;
    if (i == n)
        return true;
    if (t[i] != QLatin1Char('/'))
        return false;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (!(lowerOrDigit(c) || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'))
            return false;
    }
    return true;
}

} // namespace

std::optional<Url> Url::parse(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (isPlainWebLink(text))
        return Url(text);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return Url(text);
}

QString Url::scheme() const
{
    const int colon = m_text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    const QStringView candidate = QStringView(m_text).left(colon);
    if (!candidate.front().isLetter() || candidate.front().unicode() > 0x7f)
        return {};
    for (QChar c : candidate) {
        const bool ok = (c.unicode() < 0x80) && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'));
        if (!ok)
            return {};
    }
    return candidate.toString().toLower();
}

QUuid newBlockId()
{
    // The securely seeded global generator: ids need to be unique, not secret, and a
    // system call per id would dominate parsing large pastes.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    uchar bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    bytes[6] = uchar((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uchar((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

QString uuidString(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return std::nullopt;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                       || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(text);
    return id;
}

Block Block::make(BlockType type, QList<InlineSpan> spans, std::int64_t indent)
{
    Block b;
    b.id = newBlockId();
    b.type = type;
    b.spans = std::move(spans);
    b.indent = indent;
    return b;
}

QString Block::text() const
{
    QString out;
    for (const InlineSpan& s : spans)
        out += s.text;
    return out;
}

bool Block::supportsIndent() const
{
    if (textStyle != TextStyle::body)
        return false;
    return type == BlockType::paragraph || type == BlockType::checklist || type == BlockType::bulletList
           || type == BlockType::numberedList;
}

std::pair<int, int> Block::subtreeRange(int index, const QList<Block>& blocks, std::optional<int> through)
{
    const int last = int(blocks.size()) - 1;
    const int limit = through ? std::min(*through, last) : last;
    const std::int64_t depth = blocks[index].indent;
    int end = index;
    for (int j = index + 1; j <= limit && blocks[j].indent > depth; ++j)
        end = j;
    return {index, end};
}

RichTextDocument RichTextDocument::empty()
{
    RichTextDocument doc;
    doc.blocks.append(Block::make());
    return doc;
}

QString RichTextDocument::plainText() const
{
    QStringList lines;
    for (const Block& b : blocks) {
        if (b.type != BlockType::divider)
            lines.append(b.text());
    }
    return lines.join(QLatin1Char('\n'));
}

bool RichTextDocument::hasContent() const
{
    for (const Block& b : blocks) {
        if (b.type == BlockType::divider || b.foreign)
            return true;
        if (!b.text().trimmed().isEmpty())
            return true;
    }
    return false;
}

int RichTextDocument::wordCount() const
{
    const QString text = plainText();
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int count = 0;
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        const QStringView piece = QStringView(text).mid(start, end - start);
        const bool isWord = std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetterOrNumber() || c.isMark(); });
        if (isWord)
            ++count;
        start = end;
    }
    return count;
}

namespace {

bool isTicked(const Block& b) { return b.metadata.isChecked.value_or(false); }

QList<Block> sortRun(const QList<Block>& run)
{
    if (run.size() < 2)
        return run;
    std::int64_t m = run.front().indent;
    for (const Block& b : run)
        m = std::min(m, b.indent);

    QList<Block> leading;
    struct Group {
        Block head;
        QList<Block> children;
    };
    QList<Group> groups;
    for (const Block& b : run) {
        if (b.indent == m)
            groups.append(Group{b, {}});
        else if (groups.isEmpty())
            leading.append(b);
        else
            groups.back().children.append(b);
    }
    QList<Block> out = sortRun(leading);
    auto appendGroups = [&](bool ticked) {
        for (const Group& g : groups) {
            if (isTicked(g.head) != ticked)
                continue;
            out.append(g.head);
            out.append(sortRun(g.children));
        }
    };
    appendGroups(false);
    appendGroups(true);
    return out;
}

// Spans stripped of foreign fields and empty runs, neighbours of equal formatting joined.
QList<InlineSpan> normalisedSpans(const QList<InlineSpan>& spans)
{
    QList<InlineSpan> out;
    for (InlineSpan s : spans) {
        s.foreign.reset();
        if (s.text.isEmpty())
            continue;
        if (!out.isEmpty()) {
            InlineSpan& last = out.back();
            if (last.styles == s.styles && last.linkURL == s.linkURL && last.highlightColor == s.highlightColor) {
                last.text += s.text;
                continue;
            }
        }
        out.append(s);
    }
    return out;
}

bool hasForeignSpan(const Block& b)
{
    return std::any_of(b.spans.begin(), b.spans.end(), [](const InlineSpan& s) { return s.foreign.has_value(); });
}

} // namespace

QList<Block> RichTextDocument::sortingCheckedItems(const QList<Block>& blocks)
{
    QList<Block> out;
    out.reserve(blocks.size());
    qsizetype i = 0;
    while (i < blocks.size()) {
        if (blocks[i].type != BlockType::checklist) {
            out.append(blocks[i]);
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < blocks.size() && blocks[j].type == BlockType::checklist)
            ++j;
        out.append(sortRun(blocks.mid(i, j - i)));
        i = j;
    }
    return out;
}

QList<Block> RichTextDocument::carryForeignFields(const QList<Block>& earlier, const QList<Block>& newer)
{
    QHash<QUuid, const Block*> kept;
    for (const Block& b : earlier) {
        if ((b.foreign || hasForeignSpan(b)) && !kept.contains(b.id))
            kept.insert(b.id, &b);
    }
    if (kept.isEmpty())
        return newer;
    QList<Block> out = newer;
    for (Block& b : out) {
        const Block* old = kept.value(b.id, nullptr);
        if (!old)
            continue;
        if (!b.foreign && old->foreign)
            b.foreign = old->foreign;
        if (hasForeignSpan(*old) && normalisedSpans(old->spans) == normalisedSpans(b.spans))
            b.spans = old->spans;
    }
    return out;
}

const QSet<QString>& RichTextDocument::allowedLinkSchemes()
{
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("tel")};
    return schemes;
}

const QRegularExpression& RichTextDocument::numberedMarkerPattern()
{
    // Decimal digits of every script count: "١٢." is a numbered item too.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace tev
