#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/HTMLPasteImporter.h"
#include "TevMac/RichText/RichTextCopier.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace richTextCopierTests {

using namespace tev;

namespace {

Block blk(BlockType type, const QString& text, std::int64_t indent = 0)
{
    return Block::make(type, text.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(text)}, indent);
}

QList<int> starts(const QList<std::optional<RichTextCopier::ReadablePrefix>>& prefixes)
{
    QList<int> out;
    QList<int> seen;
    for (const auto& p : prefixes) {
        if (!p || p->kind != RichTextCopier::ReadablePrefix::Kind::listItem)
            continue;
        const auto& list = p->textLists.back();
        if (!seen.contains(list.id)) {
            seen.append(list.id);
            out.append(list.start);
        }
    }
    return out;
}

} // namespace

TEST(RichTextCopier, PlainTextFlavour)
{
    const Block bullet = blk(BlockType::bulletList, "item");
    const Block para = blk(BlockType::paragraph, "after");
    EXPECT_EQ(RichTextCopier::plainText({bullet}, {1}, 0), "item");
    EXPECT_EQ(RichTextCopier::plainText({bullet, para}, {1, 1}, 0), "\u2022 item\nafter");
    EXPECT_EQ(RichTextCopier::plainText({bullet, para}, {1, 1}, RichTextCopier::beginsInsideFirst), "item\nafter");
    EXPECT_EQ(RichTextCopier::plainText({para, blk(BlockType::checklist, "")}, {1, 1}, RichTextCopier::endsAtStartOfLast), "after\n");
    EXPECT_EQ(RichTextCopier::mimeData({}, {}, 0), nullptr);
}

TEST(RichTextCopier, NoteBlocksRoundTrip)
{
    Block a = blk(BlockType::paragraph, "");
    InlineSpan link("site", {InlineStyle::link, InlineStyle::bold});
    link.linkURL = Url::parse("https://example.com/x");
    InlineSpan mark("hi", {InlineStyle::highlight});
    mark.highlightColor = HighlightColor::green;
    a.spans = {link, mark};
    Block b = blk(BlockType::checklist, "task", 1);
    b.metadata.isChecked = true;
    const auto data = RichTextCopier::mimeData({a, b}, {1, 1}, 0);
    ASSERT_TRUE(data);
    const auto back = RichTextCopier::readNoteBlocks(*data);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (QList<Block>{a, b}));

    QMimeData garbage;
    garbage.setData(RichTextCopier::noteBlocksMimeType, "[]");
    EXPECT_FALSE(RichTextCopier::readNoteBlocks(garbage).has_value());
    garbage.setData(RichTextCopier::noteBlocksMimeType, "{not json");
    EXPECT_FALSE(RichTextCopier::readNoteBlocks(garbage).has_value());
}

TEST(RichTextCopier, TextListsFollowNumbering)
{
    const auto n = [](const char* t, int indent = 0) { return blk(BlockType::numberedList, t, indent); };
    EXPECT_EQ(starts(RichTextCopier::readablePrefixes({n("1"), n("2"), blk(BlockType::bulletList, "b"), n("1")}, {1, 2, 1, 1}, 0)),
              (QList<int>{1, 1, 1}));
    EXPECT_EQ(starts(RichTextCopier::readablePrefixes({n("1"), n("2"), n("3")}, {1, 2, 3}, 0)), (QList<int>{1}));
    EXPECT_EQ(starts(RichTextCopier::readablePrefixes({n("3"), n("4")}, {3, 4}, 0)), (QList<int>{3}));
    const auto nested = RichTextCopier::readablePrefixes({n("1"), n("a", 1), n("i", 2)}, {1, 1, 1}, 0);
    EXPECT_EQ(nested[1]->textLists.back().markerFormat, "{lower-alpha}.");
    EXPECT_EQ(nested[2]->textLists.back().markerFormat, "{lower-roman}.");
    EXPECT_EQ(nested[2]->marker, "i.");
    EXPECT_EQ(RichTextCopier::markerFormat(BlockType::bulletList, 4), "{circle}");
}

TEST(RichTextCopier, RichFlavourReadsBackThroughTheImporter)
{
    Block checked = blk(BlockType::checklist, "done");
    checked.metadata.isChecked = true;
    InlineSpan mark("marked", {InlineStyle::highlight});
    mark.highlightColor = HighlightColor::pink;
    Block highlighted = blk(BlockType::paragraph, "");
    highlighted.spans = {mark};
    const QList<Block> blocks = {blk(BlockType::numberedList, "one"), blk(BlockType::numberedList, "sub", 1), checked,
                                 blk(BlockType::divider, ""), blk(BlockType::blockQuote, "q"), highlighted, blk(BlockType::codeBlock, "a < b"),
                                 blk(BlockType::codeBlock, "c")};
    const QString html = RichTextCopier::html(blocks, {1, 1, 1, 1, 1, 1, 1, 1}, 0);
    EXPECT_TRUE(html.contains("\u2611 done"));
    EXPECT_TRUE(html.contains("---"));
    EXPECT_TRUE(html.contains("background-color:#"));
    const auto imported = HTMLPasteImporter::blocks(html);
    ASSERT_TRUE(imported.has_value());
    QList<BlockType> types;
    for (const Block& b : imported->blocks)
        types.append(b.type);
    EXPECT_EQ(types, (QList<BlockType>{BlockType::numberedList, BlockType::numberedList, BlockType::checklist, BlockType::paragraph,
                                       BlockType::paragraph, BlockType::paragraph, BlockType::codeBlock, BlockType::codeBlock}));
    EXPECT_EQ(imported->blocks[1].indent, 1);
    EXPECT_EQ(imported->blocks[6].text(), "a < b");
}

TEST(PrintableText, MarksForThePage)
{
    Block heading = blk(BlockType::paragraph, "Head");
    heading.textStyle = TextStyle::heading;
    InlineSpan code("x", {InlineStyle::code, InlineStyle::bold});
    InlineSpan ftp("ftp", {InlineStyle::link});
    ftp.linkURL = Url::parse("ftp://example.com");
    InlineSpan web("web", {InlineStyle::link});
    web.linkURL = Url::parse("https://example.com");
    InlineSpan mark("hl", {InlineStyle::highlight});
    Block body = blk(BlockType::paragraph, "");
    body.spans = {code, ftp, web, mark};
    Block box = blk(BlockType::checklist, "c");
    const auto doc = RichTextCopier::printableText("  \n ", {heading, body, blk(BlockType::numberedList, "a", 1),
                                                            blk(BlockType::numberedList, "b", 1), box});
    QTextBlock b = doc->begin();
    EXPECT_EQ(b.text(), "Head"); // no title line for a blank title
    EXPECT_TRUE(b.begin().fragment().charFormat().boolProperty(PrintProperty::KeepWithNext));
    b = b.next();
    auto it = b.begin();
    const QTextCharFormat codeFormat = it.fragment().charFormat();
    EXPECT_DOUBLE_EQ(codeFormat.fontPointSize(), 10.8);
    EXPECT_EQ(codeFormat.fontWeight(), QFont::DemiBold);
    EXPECT_FALSE(codeFormat.boolProperty(PrintProperty::KeepWithNext));
    ++it;
    EXPECT_TRUE(it.fragment().charFormat().anchorHref().isEmpty());
    ++it;
    EXPECT_EQ(it.fragment().charFormat().anchorHref(), "https://example.com");
    ++it;
    EXPECT_EQ(it.fragment().charFormat().colorProperty(PrintProperty::Highlight), RichTextCopier::highlightColor(HighlightColor::yellow));
    b = b.next();
    EXPECT_EQ(b.text(), "a.\ta");
    EXPECT_EQ(b.next().text(), "b.\tb");
    b = b.next().next();
    const QTextCharFormat boxFormat = b.begin().fragment().charFormat();
    EXPECT_EQ(b.text().left(1), "\u2610");
    EXPECT_DOUBLE_EQ(boxFormat.fontPointSize(), 4.8);
    EXPECT_FALSE(boxFormat.boolProperty(PrintProperty::Checkbox));
    EXPECT_TRUE(boxFormat.hasProperty(PrintProperty::Checkbox));
    EXPECT_EQ(boxFormat.foreground().color().alpha(), 0);
}

TEST(PrintableText, PaperByRegion)
{
    EXPECT_TRUE(RichTextCopier::regionUsesLetterPaper("US"));
    EXPECT_TRUE(RichTextCopier::regionUsesLetterPaper("ca"));
    EXPECT_FALSE(RichTextCopier::regionUsesLetterPaper("DE"));
    EXPECT_FALSE(RichTextCopier::regionUsesLetterPaper(""));
}

TEST(PrintableText, ListTextStartsAtTheHangingIndent)
{
    const auto doc = RichTextCopier::printableText({}, {blk(BlockType::numberedList, "first"), blk(BlockType::numberedList, "sub", 1),
                                                        blk(BlockType::bulletList, "bullet", 2)});
    doc->setTextWidth(500);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        const int textStart = int(b.text().indexOf('\t')) + 1;
        EXPECT_NEAR(line.cursorToX(textStart), b.blockFormat().leftMargin(), 0.05) << b.text().toStdString();
    }
}

} // namespace richTextCopierTests
