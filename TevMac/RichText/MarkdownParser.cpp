#include "TevMac/RichText/MarkdownParser.h"

#include "TevMac/RichText/ListNumbering.h"
#include "TevMac/RichText/MarkdownInlineReader.h"
#include "TevMac/RichText/RichTextPaster.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tev {

namespace {

const QStringList& bulletPrefixes()
{
    static const QStringList list{QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("+ "),
                                  QStringLiteral("\u2022 "), QStringLiteral("\u25E6 "), QStringLiteral("\u25AA ")};
    return list;
}

bool isLineSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimLine(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && isLineSpace(s[a]))
        ++a;
    while (b > a && isLineSpace(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

QStringList splitLines(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text.split(QLatin1Char('\n'));
}

int leadingWidth(const QString& raw)
{
    int w = 0;
    for (QChar c : raw) {
        if (c == QLatin1Char(' '))
            w += 1;
        else if (c == QLatin1Char('\t'))
            w = w - (w % 4) + 4;
        else
            break;
    }
    return w;
}

// The line rules below are read by hand: every line meets several of them, and a pattern
// match costs more than reading the rest of the line. Each reads exactly what the pattern
// in its comment says (ASCII digits and white space, "$" also before a final line feed).

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == 0x0B || u == '\f' || u == '\r';
}
bool isListMark(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+'); }
// Where the subject ends for "$": before a final line feed.
qsizetype patternEnd(QStringView t) { return t.endsWith(QLatin1Char('\n')) ? t.size() - 1 : t.size(); }

// "^(-{3,}|\*{3,}|_{3,})$"
bool isRule(QStringView t)
{
    const qsizetype n = patternEnd(t);
    if (n < 3 || !(t[0] == QLatin1Char('-') || t[0] == QLatin1Char('*') || t[0] == QLatin1Char('_')))
        return false;
    for (qsizetype k = 1; k < n; ++k) {
        if (t[k] != t[0])
            return false;
    }
    return true;
}

// "^(\d+)\.\s": the position after the white space, or 0.
qsizetype numberedMarkerEnd(QStringView t)
{
    qsizetype k = 0;
    while (k < t.size() && isAsciiDigit(t[k]))
        ++k;
    if (k == 0 || k + 1 >= t.size() || t[k] != QLatin1Char('.') || !isPatternSpace(t[k + 1]))
        return 0;
    return k + 2;
}
bool isNumbered(QStringView t) { return numberedMarkerEnd(t) > 0; }

// "^[-*+]\s\[\s\]\s" (unchecked) and "^[-*+]\s\[[xX]\]\s" (checked): which one, if either.
std::optional<bool> taskMarker(QStringView t)
{
    if (t.size() < 6 || !isListMark(t[0]) || !isPatternSpace(t[1]) || t[2] != QLatin1Char('[') || t[4] != QLatin1Char(']')
        || !isPatternSpace(t[5]))
        return std::nullopt;
    if (isPatternSpace(t[3]))
        return false;
    if (t[3] == QLatin1Char('x') || t[3] == QLatin1Char('X'))
        return true;
    return std::nullopt;
}

// "^[-*+]\s\[(\s|[xX])\]$": whether the box is checked, if the line is one.
std::optional<bool> bareTaskMarker(QStringView t)
{
    if (patternEnd(t) != 5 || !isListMark(t[0]) || !isPatternSpace(t[1]) || t[2] != QLatin1Char('[') || t[4] != QLatin1Char(']'))
        return std::nullopt;
    if (isPatternSpace(t[3]))
        return false;
    if (t[3] == QLatin1Char('x') || t[3] == QLatin1Char('X'))
        return true;
    return std::nullopt;
}

// "^([a-z]{1,6}|\d+)\.(?:\s|$)": the marker before its "." and the position after the
// white space (or the "."), or nothing.
std::optional<std::pair<QStringView, qsizetype>> letteredMarker(QStringView t)
{
    qsizetype k = 0;
    if (!t.isEmpty() && t[0] >= QLatin1Char('a') && t[0] <= QLatin1Char('z')) {
        while (k < t.size() && k < 7 && t[k] >= QLatin1Char('a') && t[k] <= QLatin1Char('z'))
            ++k;
        if (k > 6)
            return std::nullopt;
    } else {
        while (k < t.size() && isAsciiDigit(t[k]))
            ++k;
        if (k == 0)
            return std::nullopt;
    }
    if (k >= t.size() || t[k] != QLatin1Char('.'))
        return std::nullopt;
    const QStringView marker = t.first(k);
    ++k;
    if (k < t.size() && isPatternSpace(t[k]))
        return std::make_pair(marker, k + 1);
    if (k == patternEnd(t))
        return std::make_pair(marker, k);
    return std::nullopt;
}

QList<InlineSpan> spansOf(const QString& s, bool literal)
{
    if (s.isEmpty())
        return {};
    if (literal)
        return {InlineSpan(s)};
    return MarkdownParser::inlineSpans(s);
}

Block makeBlock(BlockType type, const QString& text, std::int64_t indent, bool literal, TextStyle style = TextStyle::body)
{
    Block b = Block::make(type, spansOf(text, literal), indent);
    b.textStyle = style;
    return b;
}

// The block of one line by the line rules.
Block lineBlock(const QString& raw, std::int64_t n, bool literal)
{
    const QString t = trimLine(raw);
    if (t.isEmpty())
        return Block::make();
    if (isRule(t))
        return Block::make(BlockType::divider);
    if (t.startsWith(QStringLiteral("### ")))
        return makeBlock(BlockType::paragraph, t.mid(4), 0, literal, TextStyle::heading);
    if (t.startsWith(QStringLiteral("## ")))
        return makeBlock(BlockType::paragraph, t.mid(3), 0, literal, TextStyle::heading);
    if (t.startsWith(QStringLiteral("# ")))
        return makeBlock(BlockType::paragraph, t.mid(2), 0, literal, TextStyle::title);
    if (const auto checked = taskMarker(t)) {
        Block b = makeBlock(BlockType::checklist, t.mid(6), n, literal);
        b.metadata.isChecked = *checked;
        return b;
    }
    if (auto box = RichTextPaster::checkboxPrefix(t, false)) {
        Block b = makeBlock(BlockType::checklist, t.mid(box->second), n, literal);
        b.metadata.isChecked = box->first;
        return b;
    }
    for (const QString& prefix : bulletPrefixes()) {
        if (t.startsWith(prefix))
            return makeBlock(BlockType::bulletList, t.mid(prefix.size()), n, literal);
    }
    if (const qsizetype markerEnd = numberedMarkerEnd(t))
        return makeBlock(BlockType::numberedList, t.mid(markerEnd), n, literal);
    if (t.startsWith(QStringLiteral("> ")))
        return makeBlock(BlockType::blockQuote, t.mid(2), 0, literal);
    if (t.startsWith(QLatin1Char('>')) && !t.startsWith(QStringLiteral(">>")))
        return makeBlock(BlockType::blockQuote, t.mid(1), 0, literal);
    return makeBlock(BlockType::paragraph, raw, 0, literal);
}

std::optional<Block> bareItem(const QString& t, const QList<int>& stack)
{
    if (t.isEmpty())
        return std::nullopt;
    if (auto box = RichTextPaster::checkboxPrefix(t + QLatin1Char(' '), false); box && box->second == t.size() + 1) {
        Block b = Block::make(BlockType::checklist);
        b.metadata.isChecked = box->first;
        return b;
    }
    if (t == QStringLiteral("\u2022") || t == QStringLiteral("\u25E6") || t == QStringLiteral("\u25AA"))
        return Block::make(BlockType::bulletList);
    if ((t == QStringLiteral("-") || t == QStringLiteral("*") || t == QStringLiteral("+")) && !stack.isEmpty())
        return Block::make(BlockType::bulletList);
    if (const auto checked = bareTaskMarker(t)) {
        Block b = Block::make(BlockType::checklist);
        b.metadata.isChecked = *checked;
        return b;
    }
    return std::nullopt;
}

int placeInList(QList<int>& stack, int w)
{
    while (!stack.isEmpty() && stack.back() >= w)
        stack.removeLast();
    const int indent = std::min<int>(int(stack.size()), 4);
    stack.append(w);
    return indent;
}

bool validatedSubItem(const QString& t, int w, bool literal, QList<int>& stack, QList<Block>& result)
{
    const auto marker = letteredMarker(t);
    if (!marker)
        return false;
    const bool hadEntries = !stack.isEmpty();
    QList<int> copy = stack;
    const int l = placeInList(copy, w);
    result.append(makeBlock(BlockType::numberedList, t.mid(marker->second), l, literal));
    const int ordinal = listOrdinal(int(result.size()) - 1, result);
    QStringList accepted{QString::number(ordinal) + QLatin1Char('.'), listNumberMarker(ordinal, l)};
    if (hadEntries)
        accepted.append(listNumberMarker(ordinal, w / 4));
    const QString typed = marker->first.toString() + QLatin1Char('.');
    if (accepted.contains(typed)) {
        stack = copy;
        return true;
    }
    result.removeLast();
    return false;
}

void emitCode(QStringList& lines, QList<Block>& result)
{
    for (const QString& line : lines) {
        Block b = Block::make(BlockType::codeBlock);
        if (!line.isEmpty())
            b.spans.append(InlineSpan(line));
        result.append(b);
    }
    lines.clear();
}

bool isOpeningFence(const QString& t, int* fenceLength)
{
    int k = 0;
    while (k < t.size() && t[k] == QLatin1Char('`'))
        ++k;
    if (k < 3 || t.mid(k).contains(QLatin1Char('`')))
        return false;
    *fenceLength = k;
    return true;
}

} // namespace

const QRegularExpression& MarkdownParser::rulePattern()
{
    static const QRegularExpression rule{QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$")};
    return rule;
}

QList<InlineSpan> MarkdownParser::inlineSpans(const QString& s)
{
    if (s.isEmpty())
        return {};
    auto isTrigger = [](QChar c) {
        const char16_t u = c.unicode();
        return u == '*' || u == '~' || u == '[' || u == '`' || u == '\\' || u == '<';
    };
    if (!std::any_of(s.begin(), s.end(), isTrigger))
        return {InlineSpan(s)};
    QList<MarkdownInlineReader::Run> runs = MarkdownInlineReader::read(s);
    int u = 0, m = 0;
    QList<InlineSpan> out;
    out.reserve(runs.size());
    for (MarkdownInlineReader::Run& run : runs) {
        if (run.text.isEmpty())
            continue;
        if (run.inlineHTML) {
            const QString tag = run.text.toLower();
            if (tag == QStringLiteral("<u>")) {
                ++u;
                continue;
            }
            if (tag == QStringLiteral("</u>")) {
                u = std::max(0, u - 1);
                continue;
            }
            if (tag == QStringLiteral("<mark>")) {
                ++m;
                continue;
            }
            if (tag == QStringLiteral("</mark>")) {
                m = std::max(0, m - 1);
                continue;
            }
        }
        InlineSpan span(std::move(run.text));
        if (run.strong)
            span.styles.insert(InlineStyle::bold);
        if (run.emphasized)
            span.styles.insert(InlineStyle::italic);
        if (run.strikethrough)
            span.styles.insert(InlineStyle::strikethrough);
        if (run.code)
            span.styles.insert(InlineStyle::code);
        if (u >= 1)
            span.styles.insert(InlineStyle::underline);
        if (m >= 1) {
            span.styles.insert(InlineStyle::highlight);
            span.highlightColor = HighlightColor::yellow;
        }
        if (run.link) {
            if (auto url = Url::parse(*run.link); url && RichTextDocument::isAllowedLink(*url)) {
                span.linkURL = url;
                span.styles.insert(InlineStyle::link);
            }
        }
        if (!out.isEmpty() && out.back().styles == span.styles && out.back().linkURL == span.linkURL
            && out.back().highlightColor == span.highlightColor) {
            out.back().text += span.text;
        } else {
            out.append(std::move(span));
        }
    }
    if (out.isEmpty())
        return {InlineSpan(s)};
    return out;
}

QList<Block> MarkdownParser::parse(const QString& text, bool literal)
{
    const QStringList lines = splitLines(text);
    QList<Block> result;
    result.reserve(lines.size() + 1); // a line makes at most one block
    QList<int> stack;
    bool codeMode = false;
    int fenceLength = 0;
    QStringList code;

    for (const QString& r : lines) {
        const QString t = trimLine(r);
        if (codeMode) {
            const bool onlyTicks = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == QLatin1Char('`'); });
            if (onlyTicks && t.size() >= fenceLength) {
                emitCode(code, result);
                codeMode = false;
            } else {
                code.append(r);
            }
            continue;
        }
        if (isOpeningFence(t, &fenceLength)) {
            codeMode = true;
            stack.clear();
            continue;
        }
        if (t.isEmpty()) {
            result.append(Block::make());
            continue;
        }
        if (auto bare = bareItem(t, stack)) {
            bare->indent = placeInList(stack, leadingWidth(r));
            result.append(*bare);
            continue;
        }
        bool listLine = false;
        if (!isRule(t)) {
            listLine = std::any_of(bulletPrefixes().begin(), bulletPrefixes().end(), [&](const QString& pre) { return t.startsWith(pre); })
                       || RichTextPaster::checkboxPrefix(t, false).has_value() || isNumbered(t);
        }
        const int w = leadingWidth(r);
        if (listLine) {
            const int indent = placeInList(stack, w);
            result.append(lineBlock(r, indent, literal));
            continue;
        }
        if (validatedSubItem(t, w, literal, stack, result))
            continue;
        stack.clear();
        result.append(lineBlock(r, 0, literal));
    }
    if (codeMode)
        emitCode(code, result);
    if (result.isEmpty())
        result.append(Block::make());
    return result;
}

bool MarkdownParser::looksLikeMarkdown(const QString& text, bool acceptsBulletGlyphs)
{
    QString normalised = text;
    if (normalised.contains(QLatin1Char('\r'))) {
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    const qsizetype prefixCount = acceptsBulletGlyphs ? bulletPrefixes().size() : 3;
    for (const QString& line : normalised.split(QLatin1Char('\n'))) {
        const QString t = trimLine(line);
        if (t.startsWith(QStringLiteral("# ")) || t.startsWith(QStringLiteral("## ")) || t.startsWith(QStringLiteral("### ")))
            return true;
        if (taskMarker(t))
            return true;
        if (acceptsBulletGlyphs && RichTextPaster::checkboxPrefix(t, false))
            return true;
        for (qsizetype i = 0; i < prefixCount; ++i) {
            if (t.startsWith(bulletPrefixes()[i]))
                return true;
        }
        if (t.startsWith(QStringLiteral("> ")) || t.startsWith(QStringLiteral("```")) || isRule(t) || isNumbered(t))
            return true;
    }
    for (const char* token : {"**", "~~", "](", "`", "<u>", "<mark>"}) {
        if (normalised.contains(QLatin1String(token)))
            return true;
    }
    return false;
}

bool MarkdownParser::hasStructure(const QList<Block>& blocks)
{
    for (const Block& b : blocks) {
        if (b.type != BlockType::paragraph || b.textStyle != TextStyle::body)
            return true;
        for (const InlineSpan& s : b.spans) {
            if (!s.styles.isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace tev
