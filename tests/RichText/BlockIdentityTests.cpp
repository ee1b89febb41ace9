#include "EditorTextFixture.h"
#include "TevMac/RichText/AttributedStringParser.h"

#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace blockIdentityTests {

using namespace tev;
using namespace tev::test;

namespace {

Block para(const QString& text, TextStyle style = TextStyle::body)
{
    Block b = Block::make(BlockType::paragraph, text.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(text)});
    b.textStyle = style;
    return b;
}

RichTextDocument docOf(QList<Block> blocks)
{
    RichTextDocument d;
    d.blocks = std::move(blocks);
    d.metadata.sortCheckedItems = true;
    return d;
}

QList<QUuid> ids(const RichTextDocument& d)
{
    QList<QUuid> out;
    for (const Block& b : d.blocks)
        out.append(b.id);
    return out;
}

} // namespace

TEST(BlockIdentity, WholeTextParseKeepsIdsAndForeignFields)
{
    Block foreign = para("kept");
    foreign.foreign = ForeignBlockFields{QStringLiteral("table"), {}, {{"rows", 3}}, {}};
    const RichTextDocument previous = docOf({para("x"), foreign, para({}), para({})});
    auto text = render(previous.blocks);
    const RichTextDocument parsed = AttributedStringParser::parse(text->doc(), previous);
    EXPECT_EQ(ids(parsed), ids(previous));
    EXPECT_EQ(parsed.blocks[1].foreign, foreign.foreign);
    EXPECT_EQ(parsed.metadata, previous.metadata);
    EXPECT_EQ(parsed, previous);
}

TEST(BlockIdentity, PlainTextPastedBackClaimsIdsInOrder)
{
    const RichTextDocument previous = docOf({para("same"), para("other"), para("same")});
    EditorText plain;
    plain.line().run("same").line().run("same").line().run("other");
    const RichTextDocument parsed = AttributedStringParser::parse(plain.doc(), previous);
    EXPECT_EQ(ids(parsed), (QList<QUuid>{previous.blocks[0].id, previous.blocks[2].id, previous.blocks[1].id}));
}

TEST(BlockIdentity, DuplicateIdsAndTrailingEmptyHeading)
{
    const Block old = para("hello");
    const RichTextDocument previous = docOf({old});
    EditorText twice;
    twice.line().run("hello", idFormat(old.id)).line().run("hello", idFormat(old.id));
    const RichTextDocument parsed = AttributedStringParser::parse(twice.doc(), previous);
    EXPECT_EQ(parsed.blocks[0].id, old.id);
    EXPECT_NE(parsed.blocks[1].id, old.id);

    const Block heading = para({}, TextStyle::heading);
    const RichTextDocument withHeading = docOf({para("x"), heading});
    EditorText t;
    t.line().run("x", idFormat(withHeading.blocks[0].id)).line();
    const RichTextDocument reparsed = AttributedStringParser::parse(t.doc(), withHeading);
    EXPECT_EQ(reparsed.blocks[1].id, heading.id);
    EXPECT_EQ(reparsed.blocks[1].textStyle, TextStyle::heading);

    EditorText empty;
    const RichTextDocument fromEmpty = AttributedStringParser::parse(empty.doc(), withHeading);
    ASSERT_EQ(fromEmpty.blocks.size(), 1);
    EXPECT_NE(fromEmpty.blocks[0].id, heading.id);
    EXPECT_EQ(fromEmpty.metadata, withHeading.metadata);
}

TEST(BlockIdentity, TypingInsideALine)
{
    Block b = para("abc");
    b.foreign = ForeignBlockFields{{}, {}, {{"x", 1}}, {}};
    const RichTextDocument previous = docOf({para("first"), b});
    auto text = render(previous.blocks);
    QTextCursor c(text->doc().findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText("d");
    const auto result = AttributedStringParser::reparse(text->doc(), 1, previous);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->blocks[1].id, b.id);
    EXPECT_EQ(result->blocks[1].text(), "abcd");
    EXPECT_EQ(result->blocks[1].foreign, b.foreign);

    // Deleting all text of a heading keeps an empty heading with the same id.
    const RichTextDocument headingDoc = docOf({para("Head", TextStyle::heading), para("body")});
    auto headingText = render(headingDoc.blocks);
    QTextCursor all(headingText->doc().findBlockByNumber(0));
    all.select(QTextCursor::BlockUnderCursor);
    all.removeSelectedText();
    ASSERT_EQ(headingText->doc().blockCount(), 2);
    const auto cleared = AttributedStringParser::reparse(headingText->doc(), 0, headingDoc);
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(cleared->blocks[0].id, headingDoc.blocks[0].id);
    EXPECT_EQ(cleared->blocks[0].textStyle, TextStyle::heading);
    EXPECT_FALSE(AttributedStringParser::reparse(headingText->doc(), 3, headingDoc).has_value());
}

TEST(BlockIdentity, SplitAndMerge)
{
    const RichTextDocument previous = docOf({para("hello"), para("next")});
    auto text = render(previous.blocks);
    QTextCursor c(text->doc().findBlockByNumber(0));
    c.setPosition(c.block().position() + 3);
    c.insertBlock(); // Qt copies the block format, and the moved characters keep their id
    const auto split = AttributedStringParser::reparseAfterSplit(text->doc(), 0, previous);
    ASSERT_TRUE(split.has_value());
    ASSERT_EQ(split->blocks.size(), 3);
    EXPECT_EQ(split->blocks[0].text(), "hel");
    EXPECT_EQ(split->blocks[0].id, previous.blocks[0].id);
    EXPECT_NE(split->blocks[1].id, previous.blocks[0].id);
    EXPECT_EQ(split->blocks[2].id, previous.blocks[1].id);

    // Joining the two lines back keeps the first line's id.
    QTextCursor join(text->doc().findBlockByNumber(1));
    join.deletePreviousChar();
    const auto merged = AttributedStringParser::reparseAfterMerge(text->doc(), 0, *split);
    ASSERT_TRUE(merged.has_value());
    ASSERT_EQ(merged->blocks.size(), 2);
    EXPECT_EQ(merged->blocks[0].id, previous.blocks[0].id);
    EXPECT_EQ(merged->blocks[0].text(), "hello");

    // A joined line whose first character names a block outside the window: no answer.
    const RichTextDocument three = docOf({para("a"), para("b"), para("c")});
    EditorText foreignId;
    foreignId.line().run("ab", idFormat(three.blocks[2].id)).line().run("c", idFormat(three.blocks[2].id));
    EXPECT_FALSE(AttributedStringParser::reparseAfterMerge(foreignId.doc(), 0, three).has_value());
}

TEST(BlockIdentity, SplitLeavingEmptyLineAbove)
{
    const Block empty = para({});
    const Block text = para("text");
    const RichTextDocument previous = docOf({text});
    EditorText t;
    QTextBlockFormat second;
    second.setProperty(EditorProperty::BlockId, uuidString(text.id));
    t.line().line(second).run("text", idFormat(text.id));
    const auto split = AttributedStringParser::reparseAfterSplit(t.doc(), 0, previous);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->blocks[1].id, text.id);
    EXPECT_NE(split->blocks[0].id, text.id);
    (void)empty;
}

} // namespace blockIdentityTests
