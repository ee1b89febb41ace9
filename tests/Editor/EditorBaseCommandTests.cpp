#include "EditorFixtures.h"

#include "TevMac/Editor/RichTextDocumentEditorBase.h"

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;
using namespace std::chrono_literals;

namespace {

struct CommandEditor {
    explicit CommandEditor(QList<Block> blocks)
        : editor(QStringLiteral("Note"), RichTextDocument{blocks, {}}, false, 2s, clock)
    {
    }
    const QList<Block>& blocks() const { return editor.document().blocks; }
    TestSleepClock clock;
    RichTextDocumentEditorBase editor;
};

Block checkedItem(const QString& text, bool checked, std::int64_t indent = 0)
{
    Block b = block(BlockType::checklist, text, indent);
    b.metadata.isChecked = checked;
    return b;
}

QStringList texts(const QList<Block>& blocks)
{
    QStringList out;
    for (const Block& b : blocks)
        out.append(b.text());
    return out;
}

} // namespace

TEST(EditorBlockCommands, TypeChangesKeepTheRulesOfStyleIndentAndCheckState)
{
    CommandEditor e({checkedItem("a", true), block(BlockType::paragraph, "h", 0, TextStyle::heading),
                     block(BlockType::numberedList, "n", 3), block(BlockType::numberedList, "m", 3)});
    e.editor.toggleBlockType(BlockType::checklist, 0);
    EXPECT_EQ(e.blocks()[0].type, BlockType::paragraph);
    EXPECT_FALSE(e.blocks()[0].metadata.isChecked);

    e.editor.toggleBlockType(BlockType::bulletList, 1);
    EXPECT_EQ(e.blocks()[1].type, BlockType::bulletList);
    EXPECT_EQ(e.blocks()[1].textStyle, TextStyle::body);
    EXPECT_EQ(e.editor.currentTextStyle(), TextStyle::body);
    EXPECT_EQ(e.editor.currentBlockType(), BlockType::bulletList);

    e.editor.setBlockType(BlockType::blockQuote, 2);
    EXPECT_EQ(e.blocks()[2].indent, 0);
    e.editor.setBlockType(BlockType::checklist, 3);
    EXPECT_EQ(e.blocks()[3].indent, 3);
    EXPECT_EQ(e.blocks()[3].metadata.isChecked, false);
    EXPECT_TRUE(e.editor.hasPendingSave());

    CommandEditor untouched({block(BlockType::paragraph, "x")});
    untouched.editor.setBlockType(BlockType::checklist, 5);
    untouched.editor.setTextStyle(TextStyle::title, -1);
    EXPECT_FALSE(untouched.editor.hasPendingSave());
}

TEST(EditorBlockCommands, RangeToggleSkipsDividersAndClamps)
{
    CommandEditor e({block(BlockType::paragraph, "p"), block(BlockType::divider), block(BlockType::bulletList, "b")});
    e.editor.toggleBlockType(BlockType::bulletList, 0, 2);
    EXPECT_EQ(e.blocks()[0].type, BlockType::bulletList);
    EXPECT_EQ(e.blocks()[1].type, BlockType::divider);
    e.editor.toggleBlockType(BlockType::bulletList, 0, 2);
    EXPECT_EQ(e.blocks()[0].type, BlockType::paragraph);
    EXPECT_EQ(e.blocks()[2].type, BlockType::paragraph);
    e.editor.toggleBlockType(BlockType::divider, 0, 2);
    EXPECT_EQ(e.blocks()[0].type, BlockType::paragraph);

    CommandEditor five({block(BlockType::paragraph, "1"), block(BlockType::paragraph, "2"), block(BlockType::paragraph, "3"),
                        block(BlockType::paragraph, "4"), block(BlockType::paragraph, "5")});
    const auto range = five.editor.clampedBlockRange(-3, 99);
    EXPECT_FALSE(range.empty);
    EXPECT_EQ(range.lower, 0);
    EXPECT_EQ(range.upper, 4);
    five.editor.toggleBlockType(BlockType::codeBlock, -3, 99);
    for (const Block& b : five.blocks())
        EXPECT_EQ(b.type, BlockType::codeBlock);
    EXPECT_TRUE(five.editor.clampedBlockRange(3, 1).empty);
}

TEST(EditorBlockCommands, TextStyleChecksAndIndents)
{
    CommandEditor e({checkedItem("item", true, 2), block(BlockType::bulletList, "b", 1), block(BlockType::blockQuote, "q", 2),
                     block(BlockType::paragraph, "p", 4)});
    e.editor.setTextStyle(TextStyle::heading, 0);
    EXPECT_EQ(e.blocks()[0].type, BlockType::paragraph);
    EXPECT_EQ(e.blocks()[0].indent, 0);
    EXPECT_FALSE(e.blocks()[0].metadata.isChecked);
    EXPECT_EQ(e.editor.currentTextStyle(), TextStyle::heading);
    e.editor.setTextStyle(TextStyle::body, 1);
    EXPECT_EQ(e.blocks()[1].type, BlockType::bulletList);
    EXPECT_EQ(e.blocks()[1].indent, 1);

    e.editor.outdent(2);
    EXPECT_EQ(e.blocks()[2].indent, 1);
    e.editor.indent(1);
    EXPECT_EQ(e.blocks()[1].indent, 2);
    EXPECT_TRUE(e.editor.canIndent());
    EXPECT_TRUE(e.editor.canOutdent());
    e.editor.refreshIndentState(-1);
    EXPECT_FALSE(e.editor.canIndent());
    EXPECT_FALSE(e.editor.canOutdent());

    CommandEditor deep({block(BlockType::paragraph, "p", 4), block(BlockType::paragraph, "q")});
    deep.editor.indent(0);
    deep.editor.outdent(1);
    deep.editor.toggleChecked(deep.blocks()[0].id);
    deep.editor.toggleChecked(QUuid::createUuid());
    EXPECT_EQ(deep.blocks()[0].indent, 4);
    EXPECT_FALSE(deep.editor.hasPendingSave());

    CommandEditor check({block(BlockType::checklist, "c")});
    check.editor.toggleChecked(check.blocks()[0].id);
    EXPECT_EQ(check.blocks()[0].metadata.isChecked, true);
    check.editor.toggleChecked(check.blocks()[0].id);
    EXPECT_EQ(check.blocks()[0].metadata.isChecked, false);
}

TEST(EditorBlockCommands, SortingCheckedItems)
{
    CommandEditor sorted({checkedItem("a", false), checkedItem("b", true)});
    EXPECT_FALSE(sorted.editor.sortCheckedItems());
    EXPECT_FALSE(sorted.editor.hasPendingSave());

    CommandEditor two({checkedItem("a", true), checkedItem("b", false), block(BlockType::paragraph, "p"), checkedItem("c", true),
                       checkedItem("d", false)});
    EXPECT_TRUE(two.editor.sortCheckedItems());
    EXPECT_EQ(texts(two.blocks()), (QStringList{"b", "a", "p", "d", "c"}));

    CommandEditor setting({checkedItem("a", true)});
    EXPECT_TRUE(setting.editor.sortsCheckedItems());
    setting.editor.setSortsCheckedItems(true);
    EXPECT_EQ(setting.editor.document().metadata.sortCheckedItems, true);
    EXPECT_TRUE(setting.editor.pendingSortAllChecklists());
    EXPECT_TRUE(setting.editor.hasPendingSave());
    setting.editor.setSortsCheckedItems(false);
    EXPECT_FALSE(setting.editor.sortsCheckedItems());
}

TEST(EditorBlockEdits, SplittingSpansCountsUtf16)
{
    using E = RichTextDocumentEditorBase;
    const QList<InlineSpan> spans = {span("bold", {InlineStyle::bold}), span("😀x")};
    auto [before, after] = E::splitSpans(spans, 2);
    EXPECT_EQ(before, QList<InlineSpan>{span("bo", {InlineStyle::bold})});
    EXPECT_EQ(after, (QList<InlineSpan>{span("ld", {InlineStyle::bold}), span("😀x")}));
    std::tie(before, after) = E::splitSpans(spans, 4);
    EXPECT_EQ(before.size(), 1);
    EXPECT_EQ(after.size(), 1);
    std::tie(before, after) = E::splitSpans(spans, 6);
    EXPECT_EQ(before.back().text, "😀");
    EXPECT_EQ(after, QList<InlineSpan>{span("x")});
    std::tie(before, after) = E::splitSpans(spans, 0);
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(after, spans);
}

TEST(EditorBlockEdits, ReturnSplitsByTypeAndStyle)
{
    struct Case {
        const char* name;
        Block block;
        int offset;
        QList<std::tuple<BlockType, TextStyle, QString>> result;
        bool firstKeepsId;
    };
    Block bare = block(BlockType::paragraph, {}, 0, TextStyle::heading);
    Block emptySpan = bare;
    emptySpan.spans = {InlineSpan("")};
    const auto H = TextStyle::heading;
    const auto B = TextStyle::body;
    const auto P = BlockType::paragraph;
    const QList<Case> cases = {
        {"heading middle", block(P, "Title", 0, H), 2, {{P, H, "Ti"}, {P, H, "tle"}}, true},
        {"heading end", block(P, "Title", 0, H), 5, {{P, H, "Title"}, {P, B, ""}}, true},
        {"heading then spaces", []{ Block b = block(P, {}, 0, TextStyle::heading); b.spans = {InlineSpan("Ab"), InlineSpan("  ")}; return b; }(), 2, {{P, H, "Ab"}, {P, B, "  "}}, true},
        {"heading without spans", bare, 0, {{P, B, ""}, {P, B, ""}}, true},
        {"heading with an empty span", emptySpan, 0, {{P, B, ""}, {P, H, ""}}, false},
        {"empty bullet", block(BlockType::bulletList), 0, {{BlockType::bulletList, B, ""}, {BlockType::bulletList, B, ""}}, true},
        {"quote", block(BlockType::blockQuote, "quote"), 3, {{BlockType::blockQuote, B, "quo"}, {BlockType::blockQuote, B, "te"}}, true},
    };
    for (const Case& c : cases) {
        CommandEditor e({c.block});
        EXPECT_EQ(e.editor.splitBlock(0, c.offset), 1) << c.name;
        ASSERT_EQ(e.blocks().size(), 2) << c.name;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(e.blocks()[i].type, std::get<0>(c.result[i])) << c.name << i;
            EXPECT_EQ(e.blocks()[i].textStyle, std::get<1>(c.result[i])) << c.name << i;
            EXPECT_EQ(e.blocks()[i].text(), std::get<2>(c.result[i])) << c.name << i;
        }
        EXPECT_EQ(e.blocks()[0].id == c.block.id, c.firstKeepsId) << c.name;
    }

    CommandEditor checklist({checkedItem("milk", true, 1)});
    EXPECT_EQ(checklist.editor.splitBlock(0, 0), 1);
    EXPECT_EQ(checklist.blocks()[0].type, BlockType::checklist);
    EXPECT_EQ(checklist.blocks()[0].metadata.isChecked, false);
    EXPECT_EQ(checklist.blocks()[0].indent, 1);
    EXPECT_EQ(checklist.blocks()[1].text(), "milk");
    EXPECT_EQ(checklist.blocks()[1].metadata.isChecked, true);
    EXPECT_EQ(checklist.editor.splitBlock(7, 0), 7);
}

TEST(EditorBlockEdits, MergingWithThePreviousBlock)
{
    CommandEditor e({block(BlockType::paragraph, "ab"), block(BlockType::codeBlock, "x()"), block(BlockType::divider),
                     block(BlockType::paragraph, "after"), block(BlockType::paragraph), block(BlockType::bulletList, "up")});
    EXPECT_FALSE(e.editor.mergeWithPrevious(0));
    EXPECT_FALSE(e.editor.mergeWithPrevious(3));
    const QUuid upId = e.blocks()[5].id;
    EXPECT_EQ(e.editor.mergeWithPrevious(5), (std::pair{4, 0}));
    EXPECT_EQ(e.blocks()[4].id, upId);
    EXPECT_EQ(e.editor.mergeWithPrevious(1), (std::pair{0, 2}));
    EXPECT_EQ(e.blocks()[0].spans.back(), span("x()", {InlineStyle::code}));

    CommandEditor code({block(BlockType::codeBlock, "a"), block(BlockType::paragraph, "b")});
    code.editor.mergeWithPrevious(1);
    EXPECT_EQ(code.blocks()[0].spans.back(), span("b"));
    EXPECT_EQ(code.blocks()[0].type, BlockType::codeBlock);
}

TEST(EditorBlockEdits, MovingBlocks)
{
    using E = RichTextDocumentEditorBase;
    EXPECT_EQ(E::moveDestination(2, 3, 6, 6), 4);
    EXPECT_FALSE(E::moveDestination(2, 3, 3, 6));
    EXPECT_FALSE(E::moveDestination(2, 3, 4, 6));
    EXPECT_EQ(E::moveDestination(2, 3, 0, 6), 0);
    EXPECT_EQ(E::moveDestination(2, 3, 99, 6), 4);
    EXPECT_FALSE(E::moveDestination(0, 6, 0, 6));

    CommandEditor six({block(BlockType::paragraph, "0"), block(BlockType::paragraph, "1"), block(BlockType::paragraph, "2"),
                       block(BlockType::paragraph, "3"), block(BlockType::paragraph, "4"), block(BlockType::paragraph, "5")});
    EXPECT_EQ(six.editor.moveBlocks(2, 3, 6, false), 4);
    EXPECT_EQ(texts(six.blocks()), (QStringList{"0", "1", "4", "5", "2", "3"}));

    CommandEditor nested({block(BlockType::paragraph, "top"), block(BlockType::bulletList, "item", 3),
                          block(BlockType::bulletList, "child", 4)});
    EXPECT_EQ(nested.editor.moveBlocks(1, 2, 0, true), 0);
    EXPECT_EQ(nested.blocks()[0].indent, 0);
    EXPECT_EQ(nested.blocks()[1].indent, 1);

    CommandEditor underList({block(BlockType::bulletList, "parent", 0), block(BlockType::paragraph, "p"),
                             block(BlockType::bulletList, "deep", 3)});
    EXPECT_EQ(underList.editor.moveBlocks(2, 2, 1, true), 1);
    EXPECT_EQ(underList.blocks()[1].indent, 1);
}

TEST(EditorBlockEdits, DividersAndTitleLines)
{
    CommandEditor e({block(BlockType::paragraph, "a"), block(BlockType::paragraph, "b")});
    EXPECT_EQ(e.editor.insertDivider(1), 3);
    ASSERT_EQ(e.blocks().size(), 4);
    EXPECT_EQ(e.blocks()[2].type, BlockType::divider);
    EXPECT_TRUE(RichTextDocumentEditorBase::isPristineEmptyBlock(e.blocks()[3]));
    EXPECT_EQ(e.editor.insertDivider(-1), 1);
    EXPECT_EQ(e.blocks()[0].type, BlockType::divider);
    e.editor.removeDivider(2);
    EXPECT_EQ(e.blocks().size(), 6);
    e.editor.removeDivider(0);
    EXPECT_EQ(e.blocks().size(), 5);

    const QUuid id = e.blocks()[1].id;
    EXPECT_EQ(e.editor.convertToDivider(1), 2);
    EXPECT_EQ(e.blocks()[1].id, id);
    EXPECT_EQ(e.blocks()[1].type, BlockType::divider);
    EXPECT_TRUE(e.blocks()[1].spans.isEmpty());
    EXPECT_EQ(e.blocks()[2].text(), "a");
    EXPECT_NE(e.blocks()[2].id, id);

    CommandEditor pristine({block(BlockType::paragraph)});
    EXPECT_FALSE(pristine.editor.insertLinesFromTitle({""}));
    EXPECT_FALSE(pristine.editor.insertLinesFromTitle({}));
    EXPECT_EQ(pristine.editor.insertLinesFromTitle({"one", ""}), 2);
    EXPECT_EQ(texts(pristine.blocks()), (QStringList{"one", ""}));

    CommandEditor content({block(BlockType::paragraph, "body")});
    EXPECT_EQ(content.editor.insertLinesFromTitle({"top"}), 1);
    EXPECT_EQ(texts(content.blocks()), (QStringList{"top", "body"}));
    EXPECT_EQ(content.editor.insertLinesFromTitle({""}), 1);
}
