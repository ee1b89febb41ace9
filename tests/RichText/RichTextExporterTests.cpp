#include "TevMac/RichText/RichTextExporter.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace richTextExporterTests {

using namespace tev;

namespace {

Block blk(BlockType type, const QString& text, std::int64_t indent = 0, TextStyle style = TextStyle::body)
{
    Block b = Block::make(type, text.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(text)}, indent);
    b.textStyle = style;
    return b;
}

RichTextDocument docOf(QList<Block> blocks)
{
    RichTextDocument d;
    d.blocks = std::move(blocks);
    return d;
}

InlineSpan styled(const QString& text, InlineStyleSet styles, const char* link = nullptr)
{
    InlineSpan s(text, styles);
    if (link)
        s.linkURL = Url::parse(QString::fromLatin1(link));
    return s;
}

} // namespace

TEST(RichTextExporter, HeadingLevels)
{
    const RichTextDocument d = docOf({blk(BlockType::paragraph, "H", 0, TextStyle::heading)});
    EXPECT_EQ(RichTextExporter::markdown("  Trip  ", {}, 1), "# Trip");
    for (int base : {0, 1, -4})
        EXPECT_EQ(RichTextExporter::markdown("T", d, base), "# T\n\n## H") << base;
    EXPECT_EQ(RichTextExporter::markdown("T", d, 5), "##### T\n\n###### H");
    EXPECT_EQ(RichTextExporter::markdown("T", d, 9), "###### T\n\n###### H");
}

TEST(RichTextExporter, MarkdownOfBlocks)
{
    Block ticked = blk(BlockType::checklist, "Milk");
    ticked.metadata.isChecked = true;
    struct Case {
        const char* name;
        QList<Block> blocks;
        QString expected;
    };
    const QList<Case> cases = {
        {"nested bullet", {blk(BlockType::bulletList, "b", 2)}, "        - b"},
        {"ticked", {ticked}, "- [x] Milk"},
        {"unticked", {blk(BlockType::checklist, "Milk")}, "- [ ] Milk"},
        {"numbering",
         {blk(BlockType::numberedList, "a"), blk(BlockType::numberedList, "b"), blk(BlockType::numberedList, "s", 1),
          blk(BlockType::numberedList, "c"), blk(BlockType::paragraph, "p"), blk(BlockType::numberedList, "d")},
         "1. a\n2. b\n    1. s\n3. c\n\np\n\n1. d"},
        {"code runs", {blk(BlockType::codeBlock, "x"), blk(BlockType::codeBlock, "y"), blk(BlockType::paragraph, "p"), blk(BlockType::codeBlock, "z")},
         "```\nx\ny\n```\n\np\n\n```\nz\n```"},
        {"list then quote", {blk(BlockType::bulletList, "a"), blk(BlockType::blockQuote, "q"), blk(BlockType::blockQuote, "r")}, "- a\n\n> q\n> r"},
        {"empty paragraph", {blk(BlockType::paragraph, "a"), blk(BlockType::paragraph, ""), blk(BlockType::paragraph, "b")}, "a\n\n\n\nb"},
        {"divider", {blk(BlockType::divider, "")}, "---"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichTextExporter::markdown({}, docOf(c.blocks), 1), c.expected) << c.name;
    EXPECT_EQ(RichTextExporter::markdown({}, {}, 1), QString());
}

TEST(RichTextExporter, InlineMarks)
{
    struct Case {
        InlineSpan span;
        QString expected;
    };
    const QList<Case> cases = {
        {styled("x", {InlineStyle::bold, InlineStyle::italic}), "***x***"},
        {styled("   ", {InlineStyle::bold}), "   "},
        {styled(" word ", {InlineStyle::bold}), " **word** "},
        {styled("site", {InlineStyle::link}, "https://e.com/a"), "[site](https://e.com/a)"},
        {styled("site", {InlineStyle::link, InlineStyle::bold}, "https://e.com"), "**[site](https://e.com)**"},
        {styled("f()", {InlineStyle::code}, "https://e.com"), "[`f()`](https://e.com)"},
        {styled("f()", {InlineStyle::code, InlineStyle::bold}), "`f()`"},
        {styled("u", {InlineStyle::underline, InlineStyle::highlight, InlineStyle::strikethrough}), "<mark><u>~~u~~</u></mark>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichTextExporter::inlineMarkdown(c.span), c.expected);
}

TEST(RichTextExporter, PlainText)
{
    const QList<Block> blocks = {blk(BlockType::numberedList, "one", 1), blk(BlockType::numberedList, "two", 2),
                                 blk(BlockType::numberedList, "three", 3), blk(BlockType::paragraph, "head", 1, TextStyle::heading),
                                 blk(BlockType::paragraph, "body", 1), blk(BlockType::checklist, ""), blk(BlockType::blockQuote, "q", 2),
                                 blk(BlockType::bulletList, "b", 1), blk(BlockType::divider, "")};
    EXPECT_EQ(RichTextExporter::plainText(blocks),
              "    a. one\n        i. two\n            1. three\nhead\n    body\n\u2610 \n> q\n    \u25E6 b\n---");
    EXPECT_EQ(RichTextExporter::plainText(QString(), RichTextDocument{}), QString());
    EXPECT_EQ(RichTextExporter::plainText(" T ", docOf({blk(BlockType::paragraph, "")})), "T");
    EXPECT_EQ(RichTextExporter::plainText(" T ", docOf({blk(BlockType::paragraph, ""), blk(BlockType::paragraph, "")})), "T\n\n\n");
}

TEST(RichTextExporter, ExportNameIsASafeFileName)
{
    const QString note = RichTextExporter::untitledNoteName();
    const QList<std::pair<QString, QString>> cases = {
        {"  Shopping ", "Shopping"}, {"   \n ", note}, {"../../etc/passwd", "etc passwd"}, {QString("a") + QChar(0) + "b", "a b"},
        {".hidden", "hidden"}, {"...", note}, {"a\\b", "a b"},
    };
    for (const auto& [title, expected] : cases) {
        const QString name = noteExportName(title);
        EXPECT_EQ(name, expected) << title.toStdString();
        EXPECT_FALSE(name.contains('/') || name.contains(QChar(0)) || name.startsWith('.'));
    }
}

} // namespace richTextExporterTests
