#include "TevMac/Editor/MacEditorKeyRouter.h"

#include "TevMac/Editor/RichTextDocumentEditorBase.h"
#include "TevMac/RichText/AttributedStringParser.h"
#include "TevMac/RichText/EditorAttributes.h"

namespace tev {

namespace MacEditorKeyRouter {

namespace {

constexpr QChar newline = QLatin1Char('\n');

// A stored U+200B or U+200C is a marker when it carries its block flag, or when it is
// drawn as a hidden marker glyph (fully transparent and not concealed for a drag).
bool storedMarkerHolds(const QTextCharFormat& stored, int key)
{
    return boolProperty(stored, key).value_or(false) || AttributedStringParser::isHiddenMarkerRun(stored);
}

bool isDividerText(const QString& lineText) { return lineText.size() == 1 && lineText.at(0) == dividerCharacter; }

// Unicode space separators and the tab; not line breaks.
bool isTrimmedSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

} // namespace

int listPrefixLength(QStringView text)
{
    if (text.startsWith(u"\u2610\t") || text.startsWith(u"\u2611\t"))
        return 2;
    if (text.startsWith(u"\u2060\t"))
        return 2;
    if (text.startsWith(u'\u200B') || text.startsWith(u'\u200C'))
        return 1;
    return 0;
}

int listPrefixLength(QStringView text, const QTextCharFormat& stored)
{
    if (text.startsWith(u'\u200B'))
        return storedMarkerHolds(stored, EditorProperty::IsBlockQuote) ? 1 : 0;
    if (text.startsWith(u'\u200C'))
        return storedMarkerHolds(stored, EditorProperty::IsCodeBlock) ? 1 : 0;
    return listPrefixLength(text);
}

int prefixLength(QStringView lineText, int lineStart, const MacEditorText& text)
{
    if (text.hasStorage() && lineStart >= 0 && lineStart < text.length()
        && (lineText.startsWith(u'\u200B') || lineText.startsWith(u'\u200C'))) {
        if (text.at(lineStart) == lineText.at(0)) {
            if (const auto stored = text.storedFormat(lineStart))
                return listPrefixLength(lineText, *stored);
            return listPrefixLength(lineText, QTextCharFormat());
        }
    }
    return listPrefixLength(lineText);
}

LineContext lineContext(const MacEditorText& text, int caret)
{
    caret = std::clamp(caret, 0, text.length());
    const MacEditorText::Span span = text.lineSpan(caret);
    LineContext context;
    context.lineStart = span.start;
    context.lineText = text.lineText(span);
    context.lineTextBeforeCaret = text.slice(span.start, caret);
    context.blockIndex = text.blockIndex(span.start);
    context.prefixLength = prefixLength(context.lineText, span.start, text);
    return context;
}

bool isDividerLine(const MacEditorText& text, TextRange range)
{
    const int n = text.length();
    if (range.location < 0 || range.length < 1 || range.end() > n)
        return false;
    if (text.at(range.location) != dividerCharacter)
        return false;
    return range.length == 1 || (range.length == 2 && text.at(range.location + 1) == newline);
}

namespace {
bool isDividerSpan(const MacEditorText& text, MacEditorText::Span span)
{
    return isDividerLine(text, {span.start, span.end - span.start});
}
// The text of the span less its "\n" is the divider character alone.
bool spanTextIsDivider(const MacEditorText& text, MacEditorText::Span span)
{
    int end = span.end;
    if (end > span.start && text.at(end - 1) == newline)
        --end;
    return end - span.start == 1 && text.at(span.start) == dividerCharacter;
}
} // namespace

int caretOffDivider(const MacEditorText& text, int caret, bool backward)
{
    const int n = text.length();
    if (n == 0 || (caret >= n && text.endsWithNewline()))
        return caret;
    const int clamped = std::clamp(caret, 0, n - 1);
    const MacEditorText::Span divider = text.lineSpan(clamped);
    if (!isDividerSpan(text, divider))
        return caret;

    if (backward && divider.start > 0) {
        MacEditorText::Span line = divider;
        while (true) {
            const MacEditorText::Span previous = text.lineSpan(line.start - 1);
            if (!spanTextIsDivider(text, previous))
                return line.start - 1; // the end of that line's text: its "\n"
            if (previous.start == 0)
                break;
            line = previous;
        }
    }

    for (int start = divider.end; start < n;) {
        const MacEditorText::Span line = text.lineSpan(start);
        if (!spanTextIsDivider(text, line))
            return line.start;
        if (line.end <= start)
            break;
        start = line.end;
    }

    if (text.endsWithNewline())
        return n;
    if (divider.start == 0)
        return caret;
    const MacEditorText::Span previous = text.lineSpan(divider.start - 1);
    if (isDividerSpan(text, previous))
        return caret;
    return divider.start - 1;
}

bool caretOnTrailingDivider(const MacEditorText& text, int caret)
{
    const int n = text.length();
    if (n == 0 || text.at(n - 1) != dividerCharacter)
        return false;
    if (n > 1 && text.at(n - 2) != newline)
        return false;
    return caret >= n - 1;
}

QList<TextRange> bodyRanges(const MacEditorText& text, TextRange selection)
{
    QList<TextRange> ranges;
    const int n = text.length();
    const int end = std::min(n, selection.location + selection.length);
    int pos = selection.location;
    if (pos >= end)
        return ranges;
    while (true) {
        const MacEditorText::Span span = text.lineSpan(std::clamp(pos, 0, n));
        const bool endsWithBreak = span.end > span.start && text.at(span.end - 1) == newline;
        const int contentEnd = endsWithBreak ? span.end - 1 : span.end;
        const QString head = text.slice(span.start, span.start + std::min(2, contentEnd - span.start));
        const bool dividerOnly = head.size() == contentEnd - span.start && isDividerText(head);
        if (!dividerOnly) {
            const int start = std::max(pos, span.start + prefixLength(head, span.start, text));
            const int stop = std::min(contentEnd, end);
            if (start < stop)
                ranges.append({start, stop - start});
        }
        if (endsWithBreak && span.end < end)
            pos = span.end;
        else
            return ranges;
    }
}

bool slashCanOpen(const MacEditorText& text, int caret)
{
    if (caret > text.length())
        return false;
    caret = std::max(caret, 0);
    const int start = text.lineStart(caret);
    if (caret == start)
        return true;
    const QString before = text.slice(start, caret);
    const int k = prefixLength(before, start, text);
    const QStringView rest = QStringView(before).sliced(std::min<qsizetype>(k, before.size()));
    if (k >= 1 && rest.isEmpty())
        return false;
    return std::all_of(rest.begin(), rest.end(), isTrimmedSpace);
}

bool slashQuery(const MacEditorText& text, int slashAt, int caret)
{
    const int n = text.length();
    if (slashAt < 0 || slashAt >= n || text.at(slashAt) != QLatin1Char('/'))
        return false;
    if (caret <= slashAt || caret > n || caret - slashAt > 64)
        return false;
    for (int i = slashAt; i < caret; ++i) {
        if (text.at(i) == newline)
            return false;
    }
    return true;
}

std::optional<BlockMove> blockMove(const QList<Block>& blocks, int first, int last, bool up)
{
    const int count = int(blocks.size());
    if (first < 0 || last >= count || first > last)
        return std::nullopt;
    int lastMoved = last;
    for (int i = first; i <= last; ++i)
        lastMoved = std::max(lastMoved, Block::subtreeRange(i, blocks).second);
    std::int64_t minIndent = blocks[first].indent;
    for (int i = first; i <= lastMoved; ++i)
        minIndent = std::min(minIndent, blocks[i].indent);

    int destination = 0;
    if (up) {
        if (first == 0)
            return std::nullopt;
        int k = first - 1;
        while (blocks[k].indent > minIndent) {
            if (k == 0)
                return std::nullopt;
            --k;
        }
        if (blocks[k].indent != minIndent)
            return std::nullopt;
        destination = k;
    } else {
        const int next = lastMoved + 1;
        if (next >= count || blocks[next].indent < minIndent)
            return std::nullopt;
        destination = Block::subtreeRange(next, blocks).second + 1;
    }
    if (!RichTextDocumentEditorBase::moveDestination(first, lastMoved, destination, count))
        return std::nullopt;
    return BlockMove{first, lastMoved, destination};
}

} // namespace MacEditorKeyRouter

bool isIndentedListBlock(const Block& block)
{
    switch (block.type) {
    case BlockType::checklist:
    case BlockType::bulletList:
    case BlockType::numberedList: return block.indent > 0;
    default: return false;
    }
}

} // namespace tev
