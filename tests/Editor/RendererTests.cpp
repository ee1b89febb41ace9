#include "EditorFixtures.h"

#include "TevMac/RichText/AttributedStringParser.h"
#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/ListNumbering.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;
using R = RichTextDocumentRenderer;

namespace {

QList<Block> typedBlocks(const QList<std::pair<BlockType, int>>& typesAndIndents)
{
    QList<Block> out;
    for (const auto& [type, indent] : typesAndIndents)
        out.append(block(type, QStringLiteral("x"), indent));
    return out;
}

QTextCharFormat rendererFirstFormat(const QTextBlock& b)
{
    return AttributedLine::fromBlock(b).formatAt(0);
}

} // namespace

TEST(RendererStyles, FontsAndLineBoxesAreBuiltOncePerKey)
{
    EXPECT_EQ(R::font(TextStyle::body), R::font(TextStyle::body));
    EXPECT_EQ(R::font(TextStyle::heading, 0).family(), R::font(TextStyle::heading).family());
    EXPECT_DOUBLE_EQ(R::font(TextStyle::title).pointSizeF(), 28);
    EXPECT_EQ(R::font(TextStyle::title).weight(), QFont::Bold);
    EXPECT_TRUE(R::font(TextStyle::body, R::italicTrait | R::boldTrait).italic());
    EXPECT_DOUBLE_EQ(R::codeFont(TextStyle::heading).pointSizeF(), 20);
    EXPECT_TRUE(R::codeFont(TextStyle::heading).fixedPitch());

    const QTextBlockFormat body = R::lineBoxStyle(TextStyle::body);
    EXPECT_DOUBLE_EQ(body.lineHeight(), 24);
    EXPECT_EQ(body.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_DOUBLE_EQ(body.bottomMargin(), 6);
    EXPECT_DOUBLE_EQ(R::lineBoxStyle(TextStyle::title).bottomMargin(), 8);
    EXPECT_DOUBLE_EQ(R::listGutter(), 34);
}

TEST(RendererStyles, ParagraphStylesFollowTypeIndentAndPosition)
{
    const QTextBlockFormat bullet = R::paragraphStyle(block(BlockType::bulletList, {}, 2), false);
    EXPECT_DOUBLE_EQ(firstLineHeadIndent(bullet), 84);
    EXPECT_DOUBLE_EQ(headIndent(bullet), 118);
    ASSERT_EQ(bullet.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(bullet.tabPositions()[0].position, 118);

    struct Case {
        TextStyle style;
        bool first;
        double spacingBefore;
    };
    for (const Case& c : {Case{TextStyle::title, true, 0}, Case{TextStyle::title, false, 18}, Case{TextStyle::heading, false, 14},
                          Case{TextStyle::body, false, 0}})
        EXPECT_DOUBLE_EQ(R::paragraphStyle(block(BlockType::paragraph, {}, 0, c.style), c.first).topMargin(), c.spacingBefore);

    const QTextBlockFormat code = R::paragraphStyle(block(BlockType::codeBlock, {}, 1, TextStyle::title), false);
    EXPECT_DOUBLE_EQ(firstLineHeadIndent(code), 36);
    EXPECT_DOUBLE_EQ(headIndent(code), 36);
    EXPECT_DOUBLE_EQ(code.lineHeight(), 24);

    const QList<Block> dividerFirst = {block(BlockType::divider), block(BlockType::paragraph, {}, 0, TextStyle::title)};
    EXPECT_DOUBLE_EQ(R::paragraphStyle(0, dividerFirst).topMargin(), 18);
    const QList<Block> dividerLast = {block(BlockType::paragraph, {}, 3), block(BlockType::divider)};
    EXPECT_DOUBLE_EQ(firstLineHeadIndent(R::paragraphStyle(1, dividerLast)), 0);
    EXPECT_DOUBLE_EQ(R::paragraphStyle(1, dividerLast).lineHeight(), 24);
}

TEST(RendererStyles, HighlightColourStandsApartFromThePaper)
{
    const auto hsb = [](const QColor& c) {
        float h = 0, s = 0, b = 0;
        c.getHsvF(&h, &s, &b);
        return std::array<double, 3>{h, s, b};
    };
    // Warm yellow paper: the colours clash, so saturation rises and the farther candidate wins.
    const QColor warm = QColor::fromHsvF(46.0f / 360, 0.3f, 0.85f);
    auto yellow = hsb(R::highlightColor(HighlightColor::yellow, false, warm));
    EXPECT_NEAR(yellow[1], 0.73, 0.01);
    EXPECT_NEAR(yellow[2], 0.72, 0.01);
    for (HighlightColor c : allHighlightColors())
        EXPECT_NEAR(hsb(R::highlightColor(c, false, Qt::white))[2], 0.88, 0.01) << rawValue(c).toStdString();
    EXPECT_NEAR(hsb(R::highlightColor(HighlightColor::blue, false, QColor::fromHsvF(0, 0, 0.9f)))[2], 0.79, 0.01);
    // Hue distance wraps around the circle: a red paper clashes with pink.
    EXPECT_NEAR(hsb(R::highlightColor(HighlightColor::pink, false, QColor::fromHsvF(0.02f, 0.5f, 0.5f)))[1], 0.58, 0.01);
    EXPECT_NEAR(hsb(R::highlightColor(HighlightColor::green, true, Qt::black))[2], 0.34, 0.01);

    EXPECT_EQ(rgbComponents(0.3, 0, 0.4, 0.5), (std::array<double, 4>{0.4, 0.4, 0.4, 0.5}));
    EXPECT_EQ(rgbComponents(1.0, 1, 1, 1), rgbComponents(0.0, 1, 1, 1));
    EXPECT_EQ(rgbComponents(0.0, 1, 1, 1), (std::array<double, 4>{1, 0, 0, 1}));
}

TEST(RendererText, CodeRunEdgesJoinAdjacentCodeBlocks)
{
    const QList<Block> blocks = typedBlocks({{BlockType::codeBlock, 0}, {BlockType::codeBlock, 0}, {BlockType::codeBlock, 0},
                                             {BlockType::blockQuote, 0}, {BlockType::codeBlock, 0}});
    const QList<std::pair<int, CodeRunEdges>> expected = {{0, {true, false}}, {1, {false, false}}, {2, {false, true}}, {4, {true, true}}};
    for (const auto& [i, edges] : expected)
        EXPECT_EQ(codeBlockRunEdges(i, blocks), edges) << i;
}

TEST(RendererText, EmptyDocumentsRenderToEmptyText)
{
    EXPECT_TRUE(R::render({}, testInk())->isEmpty());
    EXPECT_TRUE(R::render({block(BlockType::paragraph)}, testInk())->isEmpty());
    const QList<Block> two = {block(BlockType::paragraph), block(BlockType::paragraph)};
    const auto doc = R::render(two, testInk());
    EXPECT_EQ(doc->toPlainText(), "\n");
    const QTextBlock second = doc->begin().next();
    EXPECT_EQ(second.charFormat().property(EditorProperty::BlockIndex).toInt(), 1);
    EXPECT_EQ(uuidProperty(second.blockFormat(), EditorProperty::BlockId), two[1].id);
}

TEST(RendererText, NumbersListsPerIndentLevel)
{
    struct Case {
        QList<std::pair<BlockType, int>> blocks;
        QList<int> numbers;
    };
    const auto N = BlockType::numberedList;
    const auto P = BlockType::paragraph;
    const QList<Case> cases = {
        {{{N, 0}, {N, 0}, {N, 1}, {N, 1}, {N, 0}}, {1, 2, 1, 2, 3}},
        {{{N, 0}, {P, 0}, {N, 0}}, {1, 1, 1}},
        {{{N, 0}, {P, 1}, {N, 0}}, {1, 1, 2}},
        {{{N, 1}, {P, 0}, {N, 1}}, {1, 1, 1}},
        {{{N, 0}, {N, 2}, {N, 1}, {N, 0}}, {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        const QList<Block> blocks = typedBlocks(c.blocks);
        EXPECT_EQ(R::listNumbers(blocks, int(blocks.size())), c.numbers);
        for (int i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(R::listNumber(i, blocks), c.numbers[i]);
    }
    const QList<Block> first = typedBlocks(cases[0].blocks);
    const auto doc = R::render(first, testInk());
    QStringList markers;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        markers.append(stringProperty(rendererFirstFormat(b), EditorProperty::ListMarkerText).value_or(QString()));
    EXPECT_EQ(markers, (QStringList{"1.", "2.", "a.", "b.", "3."}));

    EXPECT_EQ(R::listMarkerText(4, 2), "iv.");
    EXPECT_EQ(R::listMarkerText(3999, 2), "mmmcmxcix.");
    EXPECT_EQ(R::listMarkerText(4000, 2), "4000.");
    EXPECT_EQ(R::listMarkerText(26, 1), "z.");
    EXPECT_EQ(R::listMarkerText(27, 4), "aa.");
}

TEST(RendererText, OnePassNumberingAgreesWithTheBackwardWalk)
{
    QRandomGenerator random(7);
    const BlockType types[] = {BlockType::numberedList, BlockType::numberedList, BlockType::paragraph, BlockType::bulletList};
    for (int round = 0; round < 50; ++round) {
        QList<Block> blocks;
        for (int i = 0; i < 30; ++i)
            blocks.append(block(types[random.bounded(4)], QStringLiteral("x"), random.bounded(4)));
        EXPECT_EQ(R::listNumbers(blocks, 30), tev::listNumbers(blocks, 30)) << round;
    }
}

TEST(RendererText, PlaceholdersOpenStructuredLines)
{
    RichTextDocument doc = everythingNote();
    const auto text = R::render(doc.blocks, testInk());
    ASSERT_EQ(text->blockCount(), doc.blocks.size());
    const QStringList lines = text->toRawText().split(QChar::ParagraphSeparator);
    EXPECT_EQ(lines[4], QStringLiteral("\u2610\tsocks"));
    EXPECT_EQ(lines[5], QStringLiteral("\u2611\tpassport"));
    EXPECT_EQ(lines[6], QStringLiteral("\u2060\tone"));
    EXPECT_EQ(lines[13], QStringLiteral("\u200Bquoted words"));
    EXPECT_EQ(lines[14], QStringLiteral("\u200Clet x = 1"));
    EXPECT_EQ(lines[16], QStringLiteral("\u2500"));

    const QTextBlock checked = text->findBlockByNumber(5);
    const AttributedLine line = AttributedLine::fromBlock(checked);
    const QTextCharFormat box = line.formatAt(0);
    EXPECT_EQ(uuidProperty(box, EditorProperty::CheckboxBlockId), doc.blocks[5].id);
    EXPECT_EQ(boolProperty(box, EditorProperty::CheckboxCheckedState), true);
    EXPECT_EQ(box.foreground().color().alpha(), 0);
    EXPECT_DOUBLE_EQ(box.fontPointSize(), 17 * 0.3);
    EXPECT_EQ(line.formatAt(2).foreground().color(), testInk());
    EXPECT_EQ(boolProperty(rendererFirstFormat(text->findBlockByNumber(4)), EditorProperty::CheckboxCheckedState), false);

    const QTextCharFormat code = AttributedLine::fromBlock(text->findBlockByNumber(14)).formatAt(3);
    EXPECT_EQ(boolProperty(code, EditorProperty::IsCodeBlock), true);
    EXPECT_EQ(boolProperty(code, EditorProperty::IsCodeBlockFirst), true);
    EXPECT_EQ(boolProperty(code, EditorProperty::IsCodeBlockLast), false);
    EXPECT_TRUE(isMonospace(code));
    EXPECT_EQ(boolProperty(rendererFirstFormat(text->findBlockByNumber(16)), EditorProperty::IsDivider), true);

    // A code block rendered alone still takes its edges from its neighbours.
    const RenderedText alone = R::renderBlocks(doc.blocks, R::listNumbers(doc.blocks, 16), 15, 16, testInk());
    ASSERT_EQ(alone.paragraphs.size(), 1);
    EXPECT_TRUE(alone.startsWithSeparator);
    EXPECT_EQ(boolProperty(alone.paragraphs[0].line.formatAt(0), EditorProperty::IsCodeBlockFirst), false);

    // The numbered line's separator keys (its block format) and the next line's id.
    const QTextBlock numbered = text->findBlockByNumber(9);
    EXPECT_EQ(stringProperty(numbered.blockFormat(), EditorProperty::BlockListKind), "numberedList");
    EXPECT_EQ(uuidProperty(numbered.next().blockFormat(), EditorProperty::BlockId), doc.blocks[10].id);

    Block dividerWithText = block(BlockType::divider, QStringLiteral("ignored"));
    EXPECT_EQ(R::render({dividerWithText}, testInk())->toPlainText(), QStringLiteral("\u2500"));
}

TEST(RendererText, SpanAttributesFollowStylesAndAllowedLinks)
{
    const QTextCharFormat titleBold = R::spanAttributes(span("a", {InlineStyle::bold}), TextStyle::title, testInk());
    const QTextCharFormat titlePlain = R::spanAttributes(span("a"), TextStyle::title, testInk());
    EXPECT_TRUE(isBold(titleBold));
    EXPECT_EQ(titleBold.font(), titlePlain.font());
    const QTextCharFormat italic = R::spanAttributes(span("a", {InlineStyle::italic}), TextStyle::body, testInk());
    EXPECT_TRUE(isItalic(italic));
    EXPECT_FALSE(isBold(italic));

    const QTextCharFormat code =
        R::spanAttributes(span("a", {InlineStyle::code, InlineStyle::bold}), TextStyle::heading, testInk());
    EXPECT_TRUE(isMonospace(code));
    EXPECT_FALSE(isBold(code));
    EXPECT_DOUBLE_EQ(code.fontPointSize(), 20);
    EXPECT_FALSE(code.hasProperty(QTextFormat::BackgroundBrush));

    InlineSpan caps = span("a", {InlineStyle::link});
    caps.linkURL = Url::parse("HTTPS://example.org");
    EXPECT_EQ(R::spanAttributes(caps, TextStyle::body, testInk()).anchorHref(), "HTTPS://example.org");
    InlineSpan file = span("a", {InlineStyle::link});
    file.linkURL = Url::parse("file:///etc/passwd");
    const QTextCharFormat inert = R::spanAttributes(file, TextStyle::body, testInk());
    EXPECT_FALSE(hasLinkAttribute(inert));
    EXPECT_FALSE(inert.fontUnderline());

    EXPECT_EQ(stringProperty(R::spanAttributes(span("a", {InlineStyle::highlight}), TextStyle::body, testInk()),
                             EditorProperty::HighlightColor),
              "yellow");
}

TEST(RendererRoundTrip, ParsingTheRenderedTextGivesTheDocumentBack)
{
    const RichTextDocument doc = everythingNote();
    const auto text = R::render(doc.blocks, testInk());
    const RichTextDocument parsed = AttributedStringParser::parse(*text, doc);
    ASSERT_EQ(parsed.blocks.size(), doc.blocks.size());
    for (int i = 0; i < doc.blocks.size(); ++i)
        EXPECT_EQ(parsed.blocks[i], doc.blocks[i]) << i << " " << parsed.blocks[i].text().toStdString();
    EXPECT_EQ(parsed, doc);
    // Ids of lines with text come from the text itself, not from the previous document.
    const QList<Block> fresh = AttributedStringParser::parse(*text, RichTextDocument{}).blocks;
    ASSERT_EQ(fresh.size(), doc.blocks.size());
    for (int i = 0; i < doc.blocks.size(); ++i) {
        if (!doc.blocks[i].text().isEmpty()) {
            EXPECT_EQ(fresh[i], doc.blocks[i]) << i;
        }
    }
}

TEST(RendererRoundTrip, EditsKeepBlockIdsAndForeignFields)
{
    RichTextDocument doc = everythingNote();
    ForeignBlockFields foreign;
    foreign.extraKeys.insert(QStringLiteral("futureField"), 3);
    doc.blocks[4].foreign = foreign; // "socks"
    doc.blocks[10].foreign = foreign; // "second"
    const auto text = R::render(doc.blocks, testInk());
    QTextCursor cursor(text.get());

    // Typing at the end of "socks".
    const QTextBlock socks = text->findBlockByNumber(4);
    cursor.setPosition(socks.position() + socks.length() - 1);
    cursor.insertText(QStringLiteral("!"));
    auto typed = AttributedStringParser::reparse(*text, 4, doc);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->blocks[4].text(), "socks!");
    EXPECT_EQ(typed->blocks[4].id, doc.blocks[4].id);
    EXPECT_EQ(typed->blocks[4].foreign, foreign);
    EXPECT_EQ(AttributedStringParser::parse(*text, doc), *typed);

    // Return inside "second": the head keeps its id and foreign fields.
    const QTextBlock second = text->findBlockByNumber(10);
    cursor.setPosition(second.position() + 2 + 3);
    cursor.insertBlock();
    auto split = AttributedStringParser::reparseAfterSplit(*text, 10, *typed);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->blocks[10].text(), "sec");
    EXPECT_EQ(split->blocks[10].id, doc.blocks[10].id);
    EXPECT_EQ(split->blocks[10].foreign, foreign);
    EXPECT_EQ(split->blocks[11].text(), "ond");
    EXPECT_NE(split->blocks[11].id, doc.blocks[10].id);
    const RichTextDocument fullSplit = AttributedStringParser::parse(*text, *typed);
    EXPECT_EQ(fullSplit.blocks[10], split->blocks[10]);
    EXPECT_EQ(fullSplit.blocks.size(), split->blocks.size());

    // Delete at the start of "ond" joins it back.
    cursor.setPosition(text->findBlockByNumber(11).position());
    cursor.deletePreviousChar();
    auto merged = AttributedStringParser::reparseAfterMerge(*text, 10, *split);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->blocks[10].text(), "second");
    EXPECT_EQ(merged->blocks[10].id, doc.blocks[10].id);
    EXPECT_EQ(merged->blocks.size(), doc.blocks.size());
    for (int i = 0; i < doc.blocks.size(); ++i)
        EXPECT_EQ(merged->blocks[i].id, doc.blocks[i].id) << i;
    EXPECT_EQ(AttributedStringParser::parse(*text, *split).blocks, merged->blocks);
}
