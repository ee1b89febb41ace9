#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>

namespace tev {

void RenderSplice::apply(QTextDocument& text) const
{
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    replacement.insert(cursor);
    cursor.endEditBlock();
}

std::optional<RichTextDocumentRenderer::ChangedRange>
RichTextDocumentRenderer::changedBlockRange(const QList<Block>& oldBlocks, const QList<Block>& newBlocks)
{
    const int m = int(oldBlocks.size());
    const int n = int(newBlocks.size());
    const int shorter = std::min(m, n);
    int p = 0;
    while (p < shorter && oldBlocks[p] == newBlocks[p])
        ++p;
    if (p == m && p == n)
        return std::nullopt;
    int s = 0;
    while (s < shorter - p && oldBlocks[m - 1 - s] == newBlocks[n - 1 - s])
        ++s;
    return ChangedRange{p, m - s, p, n - s};
}

std::pair<int, int> RichTextDocumentRenderer::spliceBounds(int start, int end, const QList<int>& oldNumbers,
                                                           const QList<int>& newNumbers)
{
    const int n = int(newNumbers.size());
    const int m = int(oldNumbers.size());
    const int lower = std::max(start - 1, 0);
    int upper = std::min(end + 2, n);
    // A renumbered list item after the change widens the splice to reach it.
    for (int j = n - 1; j >= end; --j) {
        const int old = j - (n - m);
        if (old < 0 || old >= m || newNumbers[j] != oldNumbers[old]) {
            upper = std::max(upper, std::min(j + 2, n));
            break;
        }
    }
    return {lower, std::max(upper, lower)};
}

std::optional<RenderSplice> RichTextDocumentRenderer::patch(const QTextDocument& shown, const QList<Block>& oldBlocks,
                                                            const QList<Block>& newBlocks, const QColor& ink)
{
    const int m = int(oldBlocks.size());
    const int n = int(newBlocks.size());
    if (m == 0 || n == 0)
        return std::nullopt;
    const auto changed = changedBlockRange(oldBlocks, newBlocks);
    if (!changed)
        return std::nullopt;
    const QList<int> oldNumbers = listNumbers(oldBlocks, m);
    const QList<int> newNumbers = listNumbers(newBlocks, n);
    const auto [lower, upper] = spliceBounds(changed->newFrom, changed->newTo, oldNumbers, newNumbers);
    const int oldUpper = upper - (n - m);
    if (oldUpper < lower || oldUpper > m)
        return std::nullopt;
    const auto range = characterRange(shown, m, lower, oldUpper);
    if (!range)
        return std::nullopt;
    return RenderSplice{range->first, range->second, renderBlocks(newBlocks, newNumbers, lower, upper, ink)};
}

std::optional<RenderSplice> RichTextDocumentRenderer::rerender(const QTextDocument& shown, const QList<Block>& blocks,
                                                               int lower, int upper, const QColor& ink)
{
    Q_ASSERT(lower <= upper);
    const int n = int(blocks.size());
    if (n == 0 || lower < 0 || upper >= n)
        return std::nullopt;
    const int start = std::max(lower - 1, 0);
    const int end = std::min(upper + 2, n);
    const auto range = characterRange(shown, n, start, end);
    if (!range)
        return std::nullopt;
    return RenderSplice{range->first, range->second, renderBlocks(blocks, listNumbers(blocks, end), start, end, ink)};
}

std::optional<std::pair<int, int>> RichTextDocumentRenderer::changedListOrCodeRange(const QList<Block>& reference,
                                                                                    const QList<Block>& current)
{
    const auto decorated = [](const Block& b) { return b.type == BlockType::numberedList || b.type == BlockType::codeBlock; };
    if (current.isEmpty() || std::none_of(current.begin(), current.end(), decorated))
        return std::nullopt;
    const QList<int> refNumbers = listNumbers(reference, int(reference.size()));
    const QList<int> curNumbers = listNumbers(current, int(current.size()));
    QHash<QUuid, int> refIndex;
    for (int h = 0; h < reference.size(); ++h) {
        if (decorated(reference[h]) && !refIndex.contains(reference[h].id))
            refIndex.insert(reference[h].id, h);
    }
    std::optional<int> first, last;
    for (int i = 0; i < current.size(); ++i) {
        const Block& b = current[i];
        if (!decorated(b))
            continue;
        bool same = false;
        const auto it = refIndex.constFind(b.id);
        if (it != refIndex.constEnd() && reference[*it].type == b.type) {
            const int h = *it;
            if (b.type == BlockType::numberedList)
                same = curNumbers[i] == refNumbers[h] && b.indent == reference[h].indent;
            else
                same = codeBlockRunEdges(i, current) == codeBlockRunEdges(h, reference);
        }
        if (!same) {
            if (!first)
                first = i;
            last = i;
        }
    }
    if (!first)
        return std::nullopt;
    return std::pair{*first, *last};
}

std::optional<std::pair<int, int>> RichTextDocumentRenderer::characterRange(QStringView text, int lineCount, int fromLine,
                                                                            int toLine, QChar separator)
{
    qsizetype start = fromLine == 0 ? 0 : -1;
    qsizetype end = toLine == lineCount ? text.size() : -1;
    int newlines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        ++newlines;
        if (newlines == fromLine)
            start = i;
        if (newlines == toLine)
            end = i;
    }
    if (newlines + 1 != lineCount || start < 0 || end < 0 || end < start)
        return std::nullopt;
    return std::pair{int(start), int(end - start)};
}

std::optional<std::pair<int, int>> RichTextDocumentRenderer::characterRange(const QTextDocument& text, int lineCount,
                                                                            int fromLine, int toLine)
{
    // Each QTextBlock is a line; the separator before block k sits at its position − 1.
    if (text.blockCount() != lineCount || fromLine < 0 || toLine > lineCount || (fromLine >= lineCount && fromLine != 0)
        || (toLine <= 0 && toLine != lineCount))
        return std::nullopt;
    const auto separatorBefore = [&](int line) { return text.findBlockByNumber(line).position() - 1; };
    const int start = fromLine == 0 ? 0 : separatorBefore(fromLine);
    const int end = toLine == lineCount ? text.characterCount() - 1 : separatorBefore(toLine);
    if (end < start)
        return std::nullopt;
    return std::pair{start, end - start};
}

QList<int> RichTextDocumentRenderer::lineStarts(QStringView text, QChar separator)
{
    QList<int> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == separator)
            starts.append(int(i + 1));
    }
    return starts;
}

} // namespace tev
