#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"
#include "TevMac/RichText/RichTextPaster.h"

#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tev;

namespace {

const QColor ink(10, 20, 30);

InlineSpan linkSpan(const QString& text, const QString& url)
{
    InlineSpan s(text, InlineStyleSet{InlineStyle::link});
    s.linkURL = Url::parse(url);
    return s;
}

Block paragraph(QList<InlineSpan> spans, TextStyle style = TextStyle::body)
{
    Block b = Block::make(BlockType::paragraph, std::move(spans));
    b.textStyle = style;
    return b;
}

} // namespace

TEST(RichTextPasterInlineText, OnlyOneNonEmptyBodyParagraphQualifies)
{
    const Block plain = paragraph({InlineSpan("hi")});
    Block check = Block::make(BlockType::checklist, {InlineSpan("hi")});
    const QList<QList<Block>> rejected = {
        {},
        {plain, plain},
        {check},
        {paragraph({InlineSpan("hi")}, TextStyle::heading)},
        {paragraph({})},
        {paragraph({InlineSpan("")})},
    };
    for (const QList<Block>& blocks : rejected)
        EXPECT_FALSE(RichTextPaster::inlineText(blocks, TextStyle::body, ink)) << blocks.size();
    EXPECT_TRUE(RichTextPaster::inlineText({plain}, TextStyle::body, ink));
}

TEST(RichTextPasterInlineText, TakesTheReceivingStyleAndDropsBlockKeys)
{
    InlineSpan bold("Bold ", InlineStyleSet{InlineStyle::bold});
    InlineSpan code("x()", InlineStyleSet{InlineStyle::code, InlineStyle::bold});
    const Block pasted =
        paragraph({bold, code, linkSpan(" site", "https://example.org/a"), linkSpan(" bad", "javascript:alert(1)")});

    const auto line = RichTextPaster::inlineText({pasted}, TextStyle::heading, ink);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "Bold x() site bad");
    EXPECT_EQ(line->paragraphStyle, QTextBlockFormat());
    ASSERT_EQ(line->runs.size(), 4);
    for (const TextRun& r : line->runs) {
        EXPECT_FALSE(r.format.hasProperty(EditorProperty::BlockId));
        EXPECT_FALSE(r.format.hasProperty(EditorProperty::BlockIndex));
        EXPECT_EQ(stringProperty(r.format, EditorProperty::TextStyle), "heading");
        EXPECT_EQ(r.format.foreground().color(), ink);
    }
    EXPECT_DOUBLE_EQ(line->runs[0].format.fontPointSize(), 22);
    EXPECT_TRUE(isBold(line->runs[0].format));
    EXPECT_TRUE(isMonospace(line->runs[1].format));
    EXPECT_DOUBLE_EQ(line->runs[1].format.fontPointSize(), 20);
    EXPECT_EQ(line->runs[2].format.anchorHref(), "https://example.org/a");
    EXPECT_TRUE(line->runs[2].format.fontUnderline());
    // A link of a scheme the editor does not open stays plain text.
    EXPECT_FALSE(hasLinkAttribute(line->runs[3].format));
    EXPECT_FALSE(line->runs[3].format.fontUnderline());
}

TEST(RichTextDocumentRenderer, RendersParagraphsWithKeysAndSpacing)
{
    InlineSpan marked("mark", InlineStyleSet{InlineStyle::highlight, InlineStyle::italic});
    const QList<Block> blocks = {paragraph({InlineSpan("Top")}, TextStyle::title), paragraph({marked}, TextStyle::title),
                                 paragraph({}), paragraph({InlineSpan("end")})};
    const auto doc = RichTextDocumentRenderer::render(blocks, ink);
    EXPECT_EQ(doc->toPlainText(), "Top\nmark\n\nend");

    QTextBlock first = doc->begin();
    QTextBlock second = first.next();
    EXPECT_DOUBLE_EQ(first.blockFormat().topMargin(), 0);
    EXPECT_DOUBLE_EQ(second.blockFormat().topMargin(), 18);
    EXPECT_EQ(uuidProperty(second.blockFormat(), EditorProperty::BlockId), blocks[1].id);

    const AttributedLine line = AttributedLine::fromBlock(second);
    ASSERT_EQ(line.runs.size(), 1);
    const QTextCharFormat f = line.runs[0].format;
    EXPECT_EQ(stringProperty(f, EditorProperty::HighlightColor), "yellow");
    EXPECT_EQ(f.property(EditorProperty::BlockIndex).toInt(), 1);
    EXPECT_TRUE(isItalic(f));
    EXPECT_TRUE(isBold(f)); // titles are bold whatever the span says
    EXPECT_FALSE(f.hasProperty(QTextFormat::BackgroundBrush));

    EXPECT_TRUE(RichTextDocumentRenderer::render({paragraph({})}, ink)->isEmpty());
}

TEST(RichTextDocumentRenderer, FontsAreCachedPerStyleAndTraits)
{
    EXPECT_EQ(RichTextDocumentRenderer::font(TextStyle::body), RichTextDocumentRenderer::font(TextStyle::body));
    EXPECT_EQ(RichTextDocumentRenderer::font(TextStyle::heading, 0).family(),
              RichTextDocumentRenderer::font(TextStyle::heading).family());
    EXPECT_DOUBLE_EQ(RichTextDocumentRenderer::codeFont(TextStyle::body).pointSizeF(), 15);
    const QTextBlockFormat box = RichTextDocumentRenderer::lineBoxStyle(TextStyle::body);
    EXPECT_DOUBLE_EQ(box.lineHeight(), 24);
    EXPECT_DOUBLE_EQ(box.bottomMargin(), 6);
}
