#include "TevMac/RichText/MarkdownParser.h"

#include "TevMac/RichText/ListNumbering.h"
#include "TevMac/RichText/MarkdownInlineReader.h"
#include "TevMac/RichText/RichTextPaster.h"

#include <algorithm>

namespace tev {

namespace {

struct Patterns {
    QRegularExpression numbered{QStringLiteral("^(\\d+)\\.\\s")};
    QRegularExpression lettered{QStringLiteral("^([a-z]{1,6}|\\d+)\\.(?:\\s|$)")};
    QRegularExpression uncheckedTask{QStringLiteral("^[-*+]\\s\\[\\s\\]\\s")};
    QRegularExpression checkedTask{QStringLiteral("^[-*+]\\s\\[[xX]\\]\\s")};
    QRegularExpression bareTask{QStringLiteral("^[-*+]\\s\\[(\\s|[xX])\\]$")};
    QRegularExpression rule{QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$")};
};

const Patterns& patterns()
{
    static const Patterns p;
    return p;
}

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

bool matches(const QRegularExpression& re, const QString& s) { return re.match(s).hasMatch(); }

// Cheap first-character tests in front of the patterns: most lines are prose.
bool mayBeRule(const QString& t) { return t.size() >= 3 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('*') || t[0] == QLatin1Char('_')); }
bool mayBeNumbered(const QString& t) { return !t.isEmpty() && t[0].isDigit(); }
bool mayBeTask(const QString& t) { return t.size() >= 5 && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('*') || t[0] == QLatin1Char('+')); }
bool isRule(const QString& t) { return mayBeRule(t) && matches(patterns().rule, t); }
bool isNumbered(const QString& t) { return mayBeNumbered(t) && matches(patterns().numbered, t); }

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
    const Patterns& p = patterns();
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
    if (mayBeTask(t) && (matches(p.checkedTask, t) || matches(p.uncheckedTask, t))) {
        Block b = makeBlock(BlockType::checklist, t.mid(6), n, literal);
        b.metadata.isChecked = matches(p.checkedTask, t);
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
    if (mayBeNumbered(t)) {
        if (auto m = p.numbered.match(t); m.hasMatch())
            return makeBlock(BlockType::numberedList, t.mid(m.capturedEnd()), n, literal);
    }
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
    if (auto m = patterns().bareTask.match(t); t.size() >= 5 && m.hasMatch()) {
        Block b = Block::make(BlockType::checklist);
        const QString c = m.captured(1);
        b.metadata.isChecked = c == QStringLiteral("x") || c == QStringLiteral("X");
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
    if (t.isEmpty() || !((t[0] >= QLatin1Char('a') && t[0] <= QLatin1Char('z')) || t[0].isDigit()))
        return false;
    const auto m = patterns().lettered.match(t);
    if (!m.hasMatch())
        return false;
    const bool hadEntries = !stack.isEmpty();
    QList<int> copy = stack;
    const int l = placeInList(copy, w);
    result.append(makeBlock(BlockType::numberedList, t.mid(m.capturedEnd()), l, literal));
    const int ordinal = listOrdinal(int(result.size()) - 1, result);
    QStringList accepted{QString::number(ordinal) + QLatin1Char('.'), listNumberMarker(ordinal, l)};
    if (hadEntries)
        accepted.append(listNumberMarker(ordinal, w / 4));
    const QString typed = m.captured(1) + QLatin1Char('.');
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

const QRegularExpression& MarkdownParser::rulePattern() { return patterns().rule; }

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
    const QList<MarkdownInlineReader::Run> runs = MarkdownInlineReader::read(s);
    int u = 0, m = 0;
    QList<InlineSpan> out;
    out.reserve(runs.size());
    for (const MarkdownInlineReader::Run& run : runs) {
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
        InlineSpan span(run.text);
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
    const Patterns& p = patterns();
    const qsizetype prefixCount = acceptsBulletGlyphs ? bulletPrefixes().size() : 3;
    for (const QString& line : normalised.split(QLatin1Char('\n'))) {
        const QString t = trimLine(line);
        if (t.startsWith(QStringLiteral("# ")) || t.startsWith(QStringLiteral("## ")) || t.startsWith(QStringLiteral("### ")))
            return true;
        if (mayBeTask(t) && (matches(p.uncheckedTask, t) || matches(p.checkedTask, t)))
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
