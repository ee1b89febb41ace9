#include "EditorFixtures.h"

#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;
using R = RichTextDocumentRenderer;

namespace {

QList<Block> spliceNote(int count)
{
    QList<Block> blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(block(BlockType::paragraph, QStringLiteral("line %1").arg(i)));
    return blocks;
}

// Lines with their block indexes dropped: after a splice that changes the block count,
// lines past it keep the indexes they were rendered with.
QList<LineDump> withoutIndexes(QList<LineDump> lines)
{
    for (LineDump& l : lines) {
        for (TextRun& r : l.line.runs)
            r.format.clearProperty(EditorProperty::BlockIndex);
        l.separator.clearProperty(EditorProperty::BlockIndex);
    }
    return lines;
}

bool sameLines(const QList<LineDump>& a, const QList<LineDump>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const AttributedLine& x = a[i].line;
        const AttributedLine& y = b[i].line;
        if (x.text != y.text || x.paragraphStyle != y.paragraphStyle || a[i].separator != b[i].separator
            || x.runs.size() != y.runs.size())
            return false;
        for (qsizetype k = 0; k < x.runs.size(); ++k) {
            if (x.runs[k].start != y.runs[k].start || x.runs[k].length != y.runs[k].length || x.runs[k].format != y.runs[k].format)
                return false;
        }
    }
    return true;
}

} // namespace

TEST(ChangedBlockRange, FindsTheCommonHeadAndTail)
{
    const QList<Block> ten = spliceNote(10);
    EXPECT_FALSE(R::changedBlockRange(ten, ten));

    QList<Block> typed = ten;
    typed[5].spans = {InlineSpan("changed")};
    EXPECT_EQ(R::changedBlockRange(ten, typed), (R::ChangedRange{5, 6, 5, 6}));

    QList<Block> inserted = ten;
    inserted.insert(6, block(BlockType::paragraph, "new"));
    EXPECT_EQ(R::changedBlockRange(ten, inserted), (R::ChangedRange{6, 6, 6, 7}));

    QList<Block> deleted = ten;
    deleted.removeAt(5);
    EXPECT_EQ(R::changedBlockRange(ten, deleted), (R::ChangedRange{5, 6, 5, 5}));
}

TEST(RenderSplicePatch, SplicedTextEqualsAFullRender)
{
    struct Case {
        const char* name;
        std::function<QList<Block>(QList<Block>)> edit;
        int splicedFrom, splicedTo; // re-rendered new blocks
        bool keepsCount;
    };
    const QList<Case> cases = {
        {"typing into block 5", [](QList<Block> b) { b[5].spans = {InlineSpan("typed")}; return b; }, 4, 8, true},
        {"inserting after block 5", [](QList<Block> b) { b.insert(6, block(BlockType::paragraph, "new")); return b; }, 5, 9, false},
        {"deleting block 5", [](QList<Block> b) { b.removeAt(5); return b; }, 4, 7, false},
        {"changing block 0", [](QList<Block> b) { b[0].textStyle = TextStyle::title; return b; }, 0, 3, true},
        {"changing the last block", [](QList<Block> b) { b[9].type = BlockType::codeBlock; return b; }, 8, 10, true},
        {"a paragraph turned into a checklist item", [](QList<Block> b) { b[3].type = BlockType::checklist; b[3].metadata.isChecked = true; return b; }, 2, 6, true},
    };
    for (const Case& c : cases) {
        const QList<Block> before = spliceNote(10);
        const QList<Block> after = c.edit(before);
        auto shown = R::render(before, testInk());
        const auto splice = R::patch(*shown, before, after, testInk());
        ASSERT_TRUE(splice) << c.name;
        EXPECT_EQ(splice->replacement.paragraphs.size(), c.splicedTo - c.splicedFrom) << c.name;
        EXPECT_EQ(splice->replacement.startsWithSeparator, c.splicedFrom > 0) << c.name;
        if (c.splicedTo == after.size()) {
            EXPECT_EQ(splice->location + splice->length, shown->characterCount() - 1) << c.name;
        }
        splice->apply(*shown);
        const auto full = R::render(after, testInk());
        const bool same = c.keepsCount ? sameLines(dumpLines(*shown), dumpLines(*full))
                                       : sameLines(withoutIndexes(dumpLines(*shown)), withoutIndexes(dumpLines(*full)));
        EXPECT_TRUE(same) << c.name;
    }
}

TEST(RenderSplicePatch, RenumberedListReachesTheEnd)
{
    QList<Block> before;
    before.append(block(BlockType::paragraph, "intro"));
    for (int i = 0; i < 20; ++i)
        before.append(block(BlockType::numberedList, QStringLiteral("item %1").arg(i)));
    QList<Block> after = before;
    after.insert(1, block(BlockType::numberedList, "new head"));
    auto shown = R::render(before, testInk());
    const auto splice = R::patch(*shown, before, after, testInk());
    ASSERT_TRUE(splice);
    EXPECT_EQ(splice->location + splice->length, shown->characterCount() - 1);
    splice->apply(*shown);
    EXPECT_TRUE(sameLines(withoutIndexes(dumpLines(*shown)), withoutIndexes(dumpLines(*R::render(after, testInk())))));
}

TEST(RenderSplicePatch, NoSpliceWhenTheTextDoesNotMatchTheBlocks)
{
    const QList<Block> ten = spliceNote(10);
    QList<Block> typed = ten;
    typed[2].spans = {InlineSpan("x")};
    auto shown = R::render(ten, testInk());
    QTextCursor(shown.get()).insertBlock(); // a stray line
    EXPECT_FALSE(R::patch(*shown, ten, typed, testInk()));
    auto fresh = R::render(ten, testInk());
    EXPECT_FALSE(R::patch(*fresh, ten, {}, testInk()));
    EXPECT_FALSE(R::patch(*fresh, ten, ten, testInk()));
}

TEST(RenderSpliceRerender, RedrawsTheRangeAndOneNeighbourEachSide)
{
    const QList<Block> ten = spliceNote(10);
    auto shown = R::render(ten, testInk());
    const auto three = R::rerender(*shown, ten, 3, 3, testInk());
    ASSERT_TRUE(three);
    EXPECT_EQ(three->replacement.paragraphs.size(), 3);
    EXPECT_EQ(three->replacement.paragraphs[0].line.text, "line 2");
    const auto all = R::rerender(*shown, ten, 0, 9, testInk());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->location, 0);
    EXPECT_EQ(all->length, shown->characterCount() - 1);
    EXPECT_FALSE(R::rerender(*shown, ten, 0, 10, testInk()));
}

TEST(RenderSpliceRerender, CodeBoxesAndNumbersThatChangedAreFound)
{
    QList<Block> reference = {block(BlockType::codeBlock, "a"), block(BlockType::paragraph, "b"), block(BlockType::codeBlock, "c"),
                              block(BlockType::numberedList, "d")};
    QList<Block> current = reference;
    current[1].type = BlockType::codeBlock;
    EXPECT_EQ(R::changedListOrCodeRange(reference, current), (std::pair{0, 2}));
    EXPECT_FALSE(R::changedListOrCodeRange(reference, reference));
    QList<Block> renumbered = reference;
    renumbered.insert(3, block(BlockType::numberedList, "new"));
    EXPECT_EQ(R::changedListOrCodeRange(reference, renumbered), (std::pair{3, 4}));
    EXPECT_FALSE(R::changedListOrCodeRange(reference, {block(BlockType::paragraph)}));
}

TEST(RenderSpliceLines, LineArithmetic)
{
    EXPECT_EQ(R::lineStarts(u""), QList<int>{0});
    EXPECT_EQ(R::lineStarts(u"a\nb"), (QList<int>{0, 2}));
    EXPECT_EQ(R::lineStarts(u"a\n"), (QList<int>{0, 2}));
    const QString text = QStringLiteral("aa\nbb\ncc");
    EXPECT_EQ(R::characterRange(text, 3, 0, 1), (std::pair{0, 2}));
    EXPECT_EQ(R::characterRange(text, 3, 1, 3), (std::pair{2, 6}));
    EXPECT_FALSE(R::characterRange(text, 4, 1, 3));
    EXPECT_FALSE(R::characterRange(text, 3, 2, 1));
}
