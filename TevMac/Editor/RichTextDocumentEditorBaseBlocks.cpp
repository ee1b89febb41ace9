#include "TevMac/Editor/RichTextDocumentEditorBase.h"

namespace tev {

namespace editorBlocks {

// Spaces, tabs and other Unicode spaces; a line break counts as text.
bool isHorizontalWhiteSpaceOnly(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            continue;
        if (c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

InlineSpan spanPart(const InlineSpan& span, const QString& text)
{
    InlineSpan part(text, span.styles);
    part.linkURL = span.linkURL;
    part.highlightColor = span.highlightColor;
    return part;
}

Block emptyBlock(BlockType type, std::int64_t indent)
{
    Block b = Block::make(type, {}, indent);
    if (type == BlockType::checklist)
        b.metadata.isChecked = false;
    return b;
}

} // namespace editorBlocks

using namespace editorBlocks;

std::pair<QList<InlineSpan>, QList<InlineSpan>> RichTextDocumentEditorBase::splitSpans(const QList<InlineSpan>& spans,
                                                                                     int offset)
{
    if (offset <= 0)
        return {{}, spans};
    QList<InlineSpan> before, after;
    int start = 0;
    for (const InlineSpan& span : spans) {
        const int length = int(span.text.size());
        const int end = start + length;
        if (start >= offset) {
            after.append(span);
        } else if (end <= offset) {
            before.append(span);
        } else {
            const int cut = offset - start;
            if (cut > 0)
                before.append(spanPart(span, span.text.left(cut)));
            if (cut < length)
                after.append(spanPart(span, span.text.mid(cut)));
        }
        start = end;
    }
    return {before, after};
}

int RichTextDocumentEditorBase::splitBlock(int index, int offset)
{
    QList<Block> blocks = m_document.blocks;
    if (index < 0 || index >= blocks.size())
        return index;
    Block block = blocks[index];
    const bool isBody = block.textStyle == TextStyle::body;
    auto [before, after] = splitSpans(block.spans, offset);

    if (offset == 0 && !after.isEmpty()) {
        // Return at the very start: an empty line goes in front, the block moves down intact.
        const Block fresh = isBody ? emptyBlock(block.type, block.indent) : emptyBlock(BlockType::paragraph, 0);
        blocks.insert(index, fresh);
        setBlocks(blocks);
        scheduleSave();
        return index + 1;
    }

    block.spans = before;
    if (!isBody && before.isEmpty() && after.isEmpty()) {
        Block replacement;
        replacement.id = block.id;
        block = replacement;
    }
    blocks[index] = block;

    const bool afterHasText = std::any_of(after.begin(), after.end(),
                                          [](const InlineSpan& s) { return !isHorizontalWhiteSpaceOnly(s.text); });
    Block next = Block::make();
    next.spans = after;
    const Block& original = m_document.blocks[index];
    next.indent = original.indent;
    if (afterHasText || original.textStyle == TextStyle::body) {
        next.type = original.type;
        next.textStyle = original.textStyle;
    }
    if (next.type == BlockType::checklist)
        next.metadata.isChecked = false;
    blocks.insert(index + 1, next);
    setBlocks(blocks);
    scheduleSave();
    return index + 1;
}

bool RichTextDocumentEditorBase::canMergeWithPrevious(int index, const QList<Block>& blocks)
{
    return index > 0 && index < blocks.size() && blocks[index].type != BlockType::divider
           && blocks[index - 1].type != BlockType::divider;
}

std::optional<std::pair<int, int>> RichTextDocumentEditorBase::mergeWithPrevious(int index)
{
    QList<Block> blocks = m_document.blocks;
    if (!canMergeWithPrevious(index, blocks))
        return std::nullopt;
    Block& previous = blocks[index - 1];
    if (previous.type == BlockType::paragraph && previous.text().isEmpty()) {
        blocks.removeAt(index - 1);
        setBlocks(blocks);
        scheduleSave();
        return std::pair{index - 1, 0};
    }
    QList<InlineSpan> moved = blocks[index].spans;
    if (blocks[index].type == BlockType::codeBlock && previous.type != BlockType::codeBlock) {
        for (InlineSpan& s : moved)
            s.styles.insert(InlineStyle::code);
    }
    const int caret = int(previous.text().size());
    for (const InlineSpan& s : moved) {
        if (!s.text.isEmpty())
            previous.spans.append(s);
    }
    blocks.removeAt(index);
    setBlocks(blocks);
    scheduleSave();
    return std::pair{index - 1, caret};
}

std::optional<int> RichTextDocumentEditorBase::moveDestination(int lower, int upper, int destination, int count)
{
    if (count == 0 || lower < 0 || upper >= count)
        return std::nullopt;
    const int d = std::clamp(destination, 0, count);
    if (d >= lower && d <= upper + 1)
        return std::nullopt;
    if (d < lower)
        return d;
    return d - (upper - lower + 1);
}

std::optional<int> RichTextDocumentEditorBase::moveBlocks(int lower, int upper, int destination, bool adjustingIndent)
{
    QList<Block> blocks = m_document.blocks;
    const auto insertion = moveDestination(lower, upper, destination, int(blocks.size()));
    if (!insertion)
        return std::nullopt;
    QList<Block> moved = blocks.mid(lower, upper - lower + 1);
    blocks.remove(lower, upper - lower + 1);
    const int at = *insertion;
    if (adjustingIndent && !moved.isEmpty()) {
        const std::int64_t o = moved.front().indent;
        std::int64_t t = 0;
        if (at > 0) {
            const Block& above = blocks[at - 1];
            const bool listItem = above.type == BlockType::checklist || above.type == BlockType::bulletList
                                  || above.type == BlockType::numberedList;
            t = listItem ? std::min(above.indent + 1, o) : 0;
        }
        if (t != o) {
            for (Block& b : moved)
                b.indent = std::clamp<std::int64_t>(b.indent + (t - o), 0, 4);
        }
    }
    for (int k = 0; k < moved.size(); ++k)
        blocks.insert(at + k, moved[k]);
    setBlocks(blocks);
    scheduleSave();
    return at;
}

int RichTextDocumentEditorBase::insertDivider(int after)
{
    QList<Block> blocks = m_document.blocks;
    const int position = std::clamp(after + 1, 0, int(blocks.size()));
    blocks.insert(position, Block::make(BlockType::divider));
    blocks.insert(position + 1, Block::make());
    setBlocks(blocks);
    setCurrentBlockType(BlockType::paragraph);
    setCurrentTextStyle(TextStyle::body);
    scheduleSave();
    return position + 1;
}

void RichTextDocumentEditorBase::removeDivider(int index)
{
    if (index < 0 || index >= m_document.blocks.size() || m_document.blocks[index].type != BlockType::divider)
        return;
    QList<Block> blocks = m_document.blocks;
    blocks.removeAt(index);
    setBlocks(blocks);
    scheduleSave();
}

int RichTextDocumentEditorBase::convertToDivider(int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return index;
    QList<Block> blocks = m_document.blocks;
    const QList<InlineSpan> spans = blocks[index].spans;
    Block divider;
    divider.id = blocks[index].id;
    divider.type = BlockType::divider;
    blocks[index] = divider;
    blocks.insert(index + 1, Block::make(BlockType::paragraph, spans));
    setBlocks(blocks);
    setCurrentBlockType(BlockType::paragraph);
    setCurrentTextStyle(TextStyle::body);
    scheduleSave();
    return index + 1;
}

bool RichTextDocumentEditorBase::isPristineEmptyBlock(const Block& block)
{
    if (block.type != BlockType::paragraph || block.textStyle != TextStyle::body || block.indent != 0
        || !block.text().isEmpty() || block.metadata.isChecked || block.foreign)
        return false;
    return std::none_of(block.spans.begin(), block.spans.end(), [](const InlineSpan& s) { return s.foreign.has_value(); });
}

bool RichTextDocumentEditorBase::shouldInsertTitleLines(const QStringList& lines, const RichTextDocument& document)
{
    if (lines.isEmpty())
        return false;
    if (std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); }))
        return true;
    if (lines.size() >= 2)
        return true;
    return !document.blocks.isEmpty() && !isPristineEmptyBlock(document.blocks.front());
}

std::optional<int> RichTextDocumentEditorBase::insertLinesFromTitle(const QStringList& lines)
{
    if (!shouldInsertTitleLines(lines, m_document))
        return std::nullopt;
    QList<Block> fresh;
    for (const QString& line : lines)
        fresh.append(Block::make(BlockType::paragraph, line.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(line)}));
    QList<Block> blocks = m_document.blocks;
    if (blocks.isEmpty() || (blocks.size() == 1 && isPristineEmptyBlock(blocks.front())))
        blocks = fresh;
    else
        blocks = fresh + blocks;
    setBlocks(blocks);
    setCurrentBlockType(BlockType::paragraph);
    setCurrentTextStyle(TextStyle::body);
    scheduleSave();
    return int(fresh.size());
}

} // namespace tev
