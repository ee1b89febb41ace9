#include "EditorFixtures.h"

#include "TevMac/Editor/DecorationRenderer.h"
#include "TevMac/Editor/EditorColors.h"
#include "TevMac/Editor/MacDecoratedTextView.h"
#include "TevMac/Editor/TevTextLayoutFragment.h"
#include "TevMac/RichText/EditorAttributes.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;

namespace {

// Lays the text out at a fixed width, as a view would.
void layOut(QTextDocument& text)
{
    text.setTextWidth(400);
    text.documentLayout()->documentSize();
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(DecorationRenderer, HasDecorationsLooksAtBlocksAndHighlights)
{
    EXPECT_FALSE(DecorationRenderer::hasDecorations({}));
    RichTextDocument code{{block(BlockType::paragraph)}, {}};
    code.blocks[0].spans = {span("x", {InlineStyle::code})};
    EXPECT_FALSE(DecorationRenderer::hasDecorations(code));
    RichTextDocument highlight = code;
    highlight.blocks[0].spans = {span("x", {InlineStyle::highlight})};
    EXPECT_TRUE(DecorationRenderer::hasDecorations(highlight));
    EXPECT_TRUE(DecorationRenderer::hasDecorations({{block(BlockType::divider)}, {}}));
}

TEST(DecorationRenderer, RoundedPathRoundsOnlyTheChosenCorners)
{
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath top = DecorationRenderer::roundedPath(rect, DecorationRenderer::topLeft | DecorationRenderer::topRight, 8);
    EXPECT_FALSE(top.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(top.contains(QPointF(0.5, 39.5)));
    EXPECT_TRUE(top.contains(QPointF(99.5, 39.5)));
    EXPECT_EQ(top.boundingRect(), rect);
    // The radius is capped at half the shorter side.
    const QPainterPath all = DecorationRenderer::roundedPath(QRectF(0, 0, 100, 10), 15, 8);
    EXPECT_FALSE(all.contains(QPointF(1, 1)));
    EXPECT_TRUE(all.contains(QPointF(50, 5)));
}

TEST(DecorationRenderer, ChipsOfWrappedRunsJoinIntoOneBand)
{
    const QList<QRectF> raw = {QRectF(10, 0, 50, 20), QRectF(0, 20, 30, 20)};
    const QList<QRectF> chips = DecorationRenderer::highlightChips(raw, 14);
    EXPECT_EQ(chips[0], QRectF(7, 4.5, 56, 17));
    const QList<QRectF> joined = DecorationRenderer::joinWrappedChips(chips, raw);
    EXPECT_DOUBLE_EQ(joined[1].top(), chips[0].bottom() - 1);
    EXPECT_DOUBLE_EQ(joined[1].bottom(), chips[1].bottom());
    EXPECT_EQ(DecorationRenderer::joinWrappedChips(chips, {raw[0]}), chips);
}

TEST(DecorationRenderer, ChipRunsSplitOnColourAndConcealment)
{
    Block b = block(BlockType::paragraph);
    InlineSpan a = span("ab", {InlineStyle::highlight});
    InlineSpan boldA = span("cd", {InlineStyle::highlight, InlineStyle::bold});
    InlineSpan blue = span("ef", {InlineStyle::highlight});
    blue.highlightColor = HighlightColor::blue;
    b.spans = {a, boldA, blue, span("plain")};
    auto text = RichTextDocumentRenderer::render({b}, testInk());
    QList<DecorationRenderer::ChipRun> runs = DecorationRenderer::chipRuns(*text, 0, 11);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].location, 0);
    EXPECT_EQ(runs[0].length, 4);
    EXPECT_EQ(runs[1].color, HighlightColor::blue);

    QTextCursor cursor(text.get());
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat concealed;
    concealed.setProperty(EditorProperty::ConcealedForDrag, true);
    cursor.mergeCharFormat(concealed);
    runs = DecorationRenderer::chipRuns(*text, 0, 11);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].length, 1);
    EXPECT_EQ(runs[1].location, 2);

    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    QTextCharFormat unknown;
    unknown.setProperty(EditorProperty::HighlightColor, QStringLiteral("teal"));
    cursor.mergeCharFormat(unknown);
    EXPECT_EQ(DecorationRenderer::chipRuns(*text, 0, 11).front().location, 2);
}

TEST(DecorationRenderer, ParagraphDecorationsComeFromTheFirstCharacter)
{
    const RichTextDocument doc = everythingNote();
    auto text = RichTextDocumentRenderer::render(doc.blocks, testInk());
    layOut(*text);
    const auto quote = DecorationRenderer::decoration(text->findBlockByNumber(13));
    EXPECT_TRUE(quote.isBlockQuote);
    EXPECT_DOUBLE_EQ(quote.firstLineHeadIndent, 16);
    EXPECT_GT(quote.glyphHeight, 0);
    const auto code = DecorationRenderer::decoration(text->findBlockByNumber(15));
    EXPECT_TRUE(code.isCodeBlock);
    EXPECT_FALSE(code.isCodeBlockFirst);
    EXPECT_TRUE(code.isCodeBlockLast);
    EXPECT_TRUE(DecorationRenderer::decoration(text->findBlockByNumber(16)).isDivider);
    EXPECT_EQ(DecorationRenderer::decoration(text->findBlockByNumber(17)), DecorationRenderer::BackgroundDecoration{});
}

TEST(TevTextLayoutFragment, ProfilesOfListAndChecklistParagraphs)
{
    const RichTextDocument doc = everythingNote();
    auto text = RichTextDocumentRenderer::render(doc.blocks, testInk());
    layOut(*text);
    TevTextLayoutDelegate delegate;
    EXPECT_FALSE(delegate.fragment(text->findBlockByNumber(2)));

    const auto passport = delegate.fragment(text->findBlockByNumber(5));
    ASSERT_TRUE(passport);
    EXPECT_EQ(passport->profile().checkboxBlockId, doc.blocks[5].id);
    EXPECT_TRUE(passport->profile().checkboxCheckedState);
    EXPECT_DOUBLE_EQ(passport->profile().firstCharacterFont.pointSizeF(), 17); // the text's, not the tiny box's
    const auto box = passport->checkboxRect({0, 0});
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->width(), 22);

    const auto three = delegate.fragment(text->findBlockByNumber(8));
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->profile().listIsBullet);
    EXPECT_EQ(three->profile().listIndentLevel, 2);
    const auto nested = delegate.fragment(text->findBlockByNumber(11));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->profile().listMarkerText, "a.");
    EXPECT_LT(nested->renderingSurfaceBounds().left(), text->findBlockByNumber(11).layout()->boundingRect().left());

    // An empty checklist item (the placeholder only) takes its font from the placeholder.
    const auto empty = TevLayoutFragmentProfile::fromParagraph(text->findBlockByNumber(18));
    EXPECT_TRUE(empty.checkboxBlockId);

    // Without a gutter in the paragraph style the usual 34 points serve.
    TevLayoutFragmentProfile flat;
    flat.firstLineHeadIndent = flat.headIndent = 20;
    flat.listIsBullet = true;
    const TevTextLayoutFragment noGutter(QTextBlock(), flat);
    const auto anchor = noGutter.markerAnchor({0, 0});
    EXPECT_DOUBLE_EQ(anchor.gutter, 34);
    EXPECT_NEAR(anchor.markerRight - anchor.x, 34 - 0.42 * 17, 1e-9);
}

TEST(TevTextLayoutFragment, BulletShapeFollowsTheIndentLevel)
{
    QList<Block> bullets;
    for (int level = 0; level < 5; ++level)
        bullets.append(block(BlockType::bulletList, QStringLiteral("item"), level));
    auto text = RichTextDocumentRenderer::render(bullets, testInk());
    layOut(*text);
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TevTextLayoutDelegate delegate;
    QList<bool> filled;
    for (int level = 0; level < 5; ++level) {
        const QTextBlock paragraph = text->findBlockByNumber(level);
        const auto fragment = delegate.fragment(paragraph);
        ASSERT_TRUE(fragment);
        const QPointF at = paragraph.layout()->position();
        fragment->drawMarks(painter, at, Qt::black, {});
        const auto anchor = fragment->markerAnchor(at);
        const QFontMetricsF m(fragment->profile().firstCharacterFont);
        const QPointF centre(anchor.markerRight - m.horizontalAdvance(QStringLiteral("1.")) / 2, anchor.baseline - m.xHeight() / 2);
        filled.append(image.pixelColor(centre.toPoint()).lightness() < 128);
    }
    painter.end();
    // Filled circle, open circle, filled square, then round again.
    EXPECT_EQ(filled, (QList<bool>{true, false, true, true, false}));
}

TEST(MacDecoratedTextView, DrawsChecklistCodeQuoteAndDividerMarks)
{
    RichTextDocument doc;
    doc.blocks = {block(BlockType::paragraph, "Groceries", 0, TextStyle::heading), block(BlockType::checklist, "Milk"),
                  block(BlockType::checklist, "Bread"), block(BlockType::bulletList, "Loose item"),
                  block(BlockType::numberedList, "Numbered"), block(BlockType::blockQuote, "Quoted line"),
                  block(BlockType::codeBlock, "let total = 3"), block(BlockType::codeBlock, "print(total)"),
                  block(BlockType::divider), block(BlockType::paragraph, "After the rule")};
    doc.blocks[2].metadata.isChecked = true;
    InlineSpan mark = span("highlighted", {InlineStyle::highlight});
    doc.blocks[9].spans.append(span(" and "));
    doc.blocks[9].spans.append(mark);

    MacDecoratedTextView view;
    view.resize(420, 520);
    auto text = RichTextDocumentRenderer::render(doc.blocks, EditorColors::ink(ColorScheme::light));
    text->setDocumentMargin(24);
    view.setDocument(text.get());
    view.show();
    const QImage image = view.viewport()->grab().toImage();
    image.save(QDir::temp().filePath(QStringLiteral("tev-editor-decorations.png")));

    const QColor paper = view.palette().color(QPalette::Base);
    const QPointF origin = view.documentOrigin();
    const auto pixel = [&](QPointF p) { return image.pixelColor(p.toPoint()); };
    const auto blockTop = [&](int n) { return origin + text->findBlockByNumber(n).layout()->position(); };

    // Checkboxes: the checked one is filled with the brand colour, darker than the paper.
    TevTextLayoutDelegate delegate;
    const QRectF unchecked = *delegate.fragment(text->findBlockByNumber(1))->checkboxRect(blockTop(1));
    const QRectF checked = *delegate.fragment(text->findBlockByNumber(2))->checkboxRect(blockTop(2));
    EXPECT_GT(colourDistance(pixel(checked.center() + QPointF(-6, -6)), paper), 200);
    EXPECT_GT(colourDistance(pixel(unchecked.center() + QPointF(-6, -6)), paper), 10);
    // The quote bar sits 8 points left of the quote's text column.
    const double margin = text->documentMargin();
    const QPointF bar(origin.x() + margin + 16 - 8 + 1.5,
                      blockTop(5).y() + text->findBlockByNumber(5).layout()->lineAt(0).height() / 2);
    EXPECT_GT(colourDistance(pixel(bar), paper), 60);
    // The code box tints the paper beside its text; the divider rule crosses the middle.
    const QPointF codeBox(origin.x() + margin - 6, blockTop(6).y() + 12);
    EXPECT_GT(colourDistance(pixel(codeBox), paper), 5);
    EXPECT_LT(colourDistance(pixel(codeBox), paper), 60);
    const QTextBlock divider = text->findBlockByNumber(8);
    const QPointF rule(origin.x() + margin + 100, blockTop(8).y() + DecorationRenderer::lineBounds(divider).center().y());
    EXPECT_GT(colourDistance(pixel(rule), paper), 60);
    // Far right of a plain paragraph stays paper.
    EXPECT_LT(colourDistance(pixel(QPointF(view.viewport()->width() - 30, blockTop(0).y() + 10)), paper), 4);

    // In the dark appearance the ink turns light: the quote bar lightens the dark paper.
    auto darkText = RichTextDocumentRenderer::render(doc.blocks, EditorColors::ink(ColorScheme::dark));
    darkText->setDocumentMargin(24);
    view.setDocument(darkText.get());
    view.setColorScheme(ColorScheme::dark);
    const QImage dark = view.viewport()->grab().toImage();
    dark.save(QDir::temp().filePath(QStringLiteral("tev-editor-decorations-dark.png")));
    const QColor darkPaper = view.palette().color(QPalette::Base);
    EXPECT_LT(darkPaper.lightness(), 100);
    EXPECT_GT(dark.pixelColor(bar.toPoint()).lightness(), darkPaper.lightness() + 30);
}
