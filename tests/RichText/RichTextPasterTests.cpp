#include "EditorTextFixture.h"
#include "TevMac/RichText/RichTextPaster.h"

#include <QTextCursor>
#include <QTextList>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

QTextCharFormat sized(double size, bool bold = false)
{
    QTextCharFormat f;
    f.setFontPointSize(size);
    if (bold)
        f.setFontWeight(QFont::Bold);
    return f;
}

QList<std::pair<BlockType, QString>> kinds(const RichTextDocument& d)
{
    QList<std::pair<BlockType, QString>> out;
    for (const Block& b : d.blocks)
        out.append({b.type, b.text()});
    return out;
}

} // namespace

TEST(RichTextPaster, SingleLineAndBlankLines)
{
    EditorText one;
    one.line().run("\u2610 big", sized(40, true));
    const RichTextDocument single = RichTextPaster::blocks(one.doc());
    ASSERT_EQ(single.blocks.size(), 1);
    EXPECT_EQ(single.blocks[0].type, BlockType::paragraph);
    EXPECT_EQ(single.blocks[0].textStyle, TextStyle::body);
    EXPECT_EQ(single.blocks[0].text(), "\u2610 big");

    EditorText trailing;
    trailing.line().run("a").line().line().run("b").line();
    EXPECT_EQ(kinds(RichTextPaster::blocks(trailing.doc())),
              (QList<std::pair<BlockType, QString>>{{BlockType::paragraph, "a"}, {BlockType::paragraph, ""}, {BlockType::paragraph, "b"}, {BlockType::paragraph, ""}}));
}

TEST(RichTextPaster, TitlesAndHeadingsBySize)
{
    EditorText t;
    t.line().run("Title", sized(32)).line().run("twelve chars", sized(20)).line().run("heading", sized(23)).line().run("body", sized(22.9));
    const RichTextDocument d = RichTextPaster::blocks(t.doc());
    EXPECT_EQ(d.blocks[0].textStyle, TextStyle::title);
    EXPECT_EQ(d.blocks[1].textStyle, TextStyle::body);
    EXPECT_EQ(d.blocks[2].textStyle, TextStyle::heading);
    EXPECT_EQ(d.blocks[3].textStyle, TextStyle::body);

    EditorText lone;
    lone.line().line().run("Big", sized(26, true)).line();
    EXPECT_EQ(RichTextPaster::blocks(lone.doc()).blocks[1].textStyle, TextStyle::title);
    EditorText loneThin;
    loneThin.line().line().run("Big", sized(30)).line();
    EXPECT_EQ(RichTextPaster::blocks(loneThin.doc()).blocks[1].textStyle, TextStyle::body);

    EditorText tie;
    tie.line().run("abcd", sized(12)).line().run("efgh", sized(14));
    EXPECT_EQ(RichTextPaster::dominantFontSize(tie.doc()), 12);
}

TEST(RichTextPaster, ListsCheckboxesAndCode)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("intro");
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    numbered.setIndent(3);
    c.insertBlock();
    c.createList(numbered);
    c.insertText("\t3.\tthird level");
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(6);
    c.insertBlock();
    c.createList(bullets);
    c.insertText("\u2610 todo");
    c.insertBlock(QTextBlockFormat());
    QTextBlockFormat indented;
    setIndents(indented, 84, 84);
    c.setBlockFormat(indented);
    c.insertText("\u2611 done");
    QTextCharFormat mono;
    mono.setFontFixedPitch(true);
    for (const char* line : {"let a = 1", "", "let b = 2"}) {
        c.insertBlock(QTextBlockFormat());
        c.insertText(QString::fromLatin1(line), mono);
    }
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(" --- ", QTextCharFormat());
    c.insertBlock();
    c.insertText("- - -", QTextCharFormat());

    const RichTextDocument d = RichTextPaster::blocks(doc);
    ASSERT_EQ(d.blocks.size(), 9);
    EXPECT_EQ(d.blocks[1].type, BlockType::numberedList);
    EXPECT_EQ(d.blocks[1].indent, 2);
    EXPECT_EQ(d.blocks[1].text(), "third level");
    EXPECT_EQ(d.blocks[2].type, BlockType::checklist);
    EXPECT_EQ(d.blocks[2].indent, 4);
    EXPECT_EQ(d.blocks[2].text(), "todo");
    EXPECT_EQ(d.blocks[3].type, BlockType::checklist);
    EXPECT_EQ(d.blocks[3].metadata.isChecked, true);
    EXPECT_EQ(d.blocks[3].indent, 2);
    EXPECT_EQ(d.blocks[4].type, BlockType::codeBlock);
    EXPECT_EQ(d.blocks[5].type, BlockType::codeBlock);
    EXPECT_EQ(d.blocks[6].type, BlockType::codeBlock);
    EXPECT_TRUE(d.blocks[6].spans[0].styles.isEmpty());
    EXPECT_EQ(d.blocks[7].type, BlockType::divider);
    EXPECT_EQ(d.blocks[8].type, BlockType::paragraph);
}

TEST(RichTextPaster, SharedHelpers)
{
    using P = std::optional<std::pair<bool, int>>;
    EXPECT_EQ(RichTextPaster::checkboxPrefix("\u2610x", false), P{});
    EXPECT_EQ(RichTextPaster::checkboxPrefix("\u2610\uFE0F rest", false), P(std::make_pair(false, 3)));
    EXPECT_EQ(RichTextPaster::checkboxPrefix("\u2612\tx", false), P(std::make_pair(true, 2)));
    EXPECT_EQ(RichTextPaster::checkboxPrefix("[x] a", false), P{});
    EXPECT_EQ(RichTextPaster::checkboxPrefix("[X] a", true), P(std::make_pair(true, 4)));
    EXPECT_EQ(RichTextPaster::indentLevel(84, 40), 2);
    EXPECT_EQ(RichTextPaster::indentLevel(64, 40), 2);
    EXPECT_EQ(RichTextPaster::indentLevel(30, 40), 0);

    const Block code = Block::make(BlockType::paragraph, {InlineSpan("x", {InlineStyle::code})});
    const Block prose = Block::make(BlockType::paragraph, {InlineSpan("text")});
    const QList<Block> lone = RichTextPaster::mergeCodeRuns({prose, code, prose}, {false, true, false});
    EXPECT_EQ(lone[1].type, BlockType::paragraph);
    EXPECT_EQ(RichTextPaster::mergeCodeRuns({code, code}, {true}).at(0).type, BlockType::paragraph);
}

TEST(RichTextPaster, RunsAndLinks)
{
    QTextCharFormat boldMono;
    boldMono.setFontWeight(QFont::Bold);
    boldMono.setFontFixedPitch(true);
    EXPECT_EQ(RichTextPaster::span("x", boldMono)->styles, (InlineStyleSet{InlineStyle::code}));
    QTextCharFormat link;
    link.setFontUnderline(true);
    link.setAnchorHref("mailto:a@b.c");
    EXPECT_EQ(RichTextPaster::span("x", link)->styles, (InlineStyleSet{InlineStyle::link}));
    link.setAnchorHref("file:///etc/passwd");
    EXPECT_EQ(RichTextPaster::span("x", link)->styles, InlineStyleSet{});
    EXPECT_FALSE(RichTextPaster::span("\n", {}).has_value());
}

TEST(InlinePaste, AttributesAndLinkDetection)
{
    const QUuid id = QUuid::createUuid();
    const QFont font("DejaVu Sans", 14);
    const QFont code("DejaVu Sans Mono", 14);
    const QTextCharFormat numbered = RichTextPaster::lineAttributes(BlockType::numberedList, font, Qt::black, std::nullopt, code);
    EXPECT_EQ(numbered.property(EditorProperty::ListKind).toString(), "numberedList");
    EXPECT_EQ(numbered.property(EditorProperty::ListIndentLevel).toInt(), 0);
    EXPECT_EQ(numbered.property(EditorProperty::ListMarkerText).toString(), "1.");
    const QTextCharFormat checklist = RichTextPaster::lineAttributes(BlockType::checklist, font, Qt::black, std::nullopt, code);
    EXPECT_FALSE(checklist.hasProperty(EditorProperty::ListKind));
    const QTextCharFormat marker = RichTextPaster::markerAttributes(BlockType::checklist, id, font, Qt::black, code);
    EXPECT_EQ(marker.foreground().color().alpha(), 0);
    EXPECT_EQ(marker.property(EditorProperty::BlockId).toString(), uuidString(id));
    EXPECT_EQ(marker.property(EditorProperty::CheckboxBlockId).toString(), uuidString(id));
    EXPECT_EQ(marker.property(EditorProperty::CheckboxCheckedState).toBool(), false);

    auto found = [](const QString& text, bool atStart) {
        QStringList urls;
        for (const auto& m : RichTextPaster::detectLinks(text, atStart))
            urls.append(m.url.absoluteString());
        return urls;
    };
    EXPECT_TRUE(found("xhttps://a.com", true).isEmpty());
    EXPECT_EQ(found("see https://a.com/x.", true), QStringList{"https://a.com/x"});
    EXPECT_TRUE(found("https://a.com", false).isEmpty());
    EXPECT_EQ(found("https://a.com", true), QStringList{"https://a.com"});
    EXPECT_TRUE(found("get ftp://a.com", true).isEmpty());
    EXPECT_EQ(found("mail me@example.org", true), QStringList{"mailto:me@example.org"});

    AttributedLine line;
    line.text = "go https://a.com";
    QTextCharFormat linked;
    linked.setAnchorHref("https://kept.example");
    line.runs = {TextRun{0, 3, {}}, TextRun{3, 13, linked}};
    const AttributedLine same = RichTextPaster::autolinked(line, true);
    EXPECT_EQ(same.runs[1].format.anchorHref(), "https://kept.example");
}
