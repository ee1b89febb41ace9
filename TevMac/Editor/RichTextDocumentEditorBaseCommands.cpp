#include "TevMac/Editor/RichTextDocumentEditorBase.h"

namespace tev {

void RichTextDocumentEditorBase::toggleBlockType(BlockType type, int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return;
    setBlockType(m_document.blocks[index].type == type ? BlockType::paragraph : type, index);
}

void RichTextDocumentEditorBase::setBlockType(BlockType type, int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return;
    Block b = m_document.blocks[index];
    const BlockType old = b.type;
    b.type = type;
    if (type == BlockType::checklist) {
        if (old != BlockType::checklist)
            b.metadata.isChecked = false;
    } else {
        b.metadata.isChecked.reset();
    }
    if (!b.supportsIndent())
        b.indent = 0;
    if (type != BlockType::paragraph && b.textStyle != TextStyle::body) {
        b.textStyle = TextStyle::body;
        setCurrentTextStyle(TextStyle::body);
    }
    replaceBlock(index, b);
    setCurrentBlockType(type);
    scheduleSave();
}

RichTextDocumentEditorBase::ClampedRange RichTextDocumentEditorBase::clampedBlockRange(int lower, int upper) const
{
    const int count = int(m_document.blocks.size());
    if (count == 0)
        return {};
    const int lo = std::max(lower, 0);
    const int hi = std::min(upper, count - 1);
    if (lo > hi)
        return {};
    return {lo, hi, false};
}

void RichTextDocumentEditorBase::toggleBlockType(BlockType type, int lower, int upper)
{
    if (type == BlockType::divider)
        return;
    const ClampedRange range = clampedBlockRange(lower, upper);
    if (range.empty)
        return;
    QList<int> indices;
    for (int i = range.lower; i <= range.upper; ++i) {
        if (m_document.blocks[i].type != BlockType::divider)
            indices.append(i);
    }
    const bool allHaveIt =
        std::all_of(indices.begin(), indices.end(), [&](int i) { return m_document.blocks[i].type == type; });
    const BlockType applied = allHaveIt ? BlockType::paragraph : type;
    for (int i : indices)
        setBlockType(applied, i);
}

void RichTextDocumentEditorBase::setTextStyle(TextStyle style, int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return;
    Block b = m_document.blocks[index];
    if (b.type == BlockType::divider)
        return;
    b.textStyle = style;
    const bool toParagraph = style != TextStyle::body && b.type != BlockType::paragraph;
    const bool unindent = style != TextStyle::body && b.indent != 0;
    if (toParagraph) {
        b.type = BlockType::paragraph;
        b.metadata.isChecked.reset();
    }
    if (unindent)
        b.indent = 0;
    replaceBlock(index, b);
    if (toParagraph)
        setCurrentBlockType(BlockType::paragraph);
    if (unindent)
        setCurrentIndent(0);
    setCurrentTextStyle(style);
    scheduleSave();
}

void RichTextDocumentEditorBase::toggleChecked(const QUuid& blockId)
{
    const auto& blocks = m_document.blocks;
    const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.id == blockId; });
    if (it == blocks.end() || it->type != BlockType::checklist)
        return;
    Block b = *it;
    b.metadata.isChecked = !b.metadata.isChecked.value_or(false);
    replaceBlock(int(it - blocks.begin()), b);
    scheduleSave();
}

void RichTextDocumentEditorBase::indent(int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return;
    Block b = m_document.blocks[index];
    if (!b.supportsIndent() || b.indent > 3)
        return;
    ++b.indent;
    replaceBlock(index, b);
    setCurrentIndent(int(b.indent));
    refreshIndentState(index);
    scheduleSave();
}

void RichTextDocumentEditorBase::outdent(int index)
{
    if (index < 0 || index >= m_document.blocks.size())
        return;
    Block b = m_document.blocks[index];
    if (b.indent < 1)
        return;
    --b.indent;
    replaceBlock(index, b);
    setCurrentIndent(int(b.indent));
    refreshIndentState(index);
    scheduleSave();
}

void RichTextDocumentEditorBase::refreshIndentState(int index)
{
    if (index < 0 || index >= m_document.blocks.size()) {
        setCanIndent(false);
        setCanOutdent(false);
        return;
    }
    const Block& b = m_document.blocks[index];
    setCanIndent(b.supportsIndent() && b.indent < 4);
    setCanOutdent(b.indent > 0);
}

void RichTextDocumentEditorBase::setSortsCheckedItems(bool value)
{
    if (m_document.metadata.sortCheckedItems == value)
        return;
    RichTextDocument d = m_document;
    d.metadata.sortCheckedItems = value;
    setDocument(d);
    scheduleSave();
    if (value)
        setPendingSortAllChecklists(true);
}

bool RichTextDocumentEditorBase::sortCheckedItems()
{
    const QList<Block> sorted = RichTextDocument::sortingCheckedItems(m_document.blocks);
    const bool same = std::equal(sorted.begin(), sorted.end(), m_document.blocks.begin(), m_document.blocks.end(),
                                 [](const Block& a, const Block& b) { return a.id == b.id; });
    if (same)
        return false;
    setBlocks(sorted);
    scheduleSave();
    return true;
}

} // namespace tev
