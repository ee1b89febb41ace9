#include "TevMac/RichText/ListNumbering.h"
#include "TevMac/RichText/RichTextDocument.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace richTextDocumentTests {

using namespace tev;

namespace {

Block para(const QString& text, std::int64_t indent = 0)
{
    return Block::make(BlockType::paragraph, text.isEmpty() ? QList<InlineSpan>{} : QList<InlineSpan>{InlineSpan(text)}, indent);
}

Block item(const QString& text, bool ticked, std::int64_t indent)
{
    Block b = Block::make(BlockType::checklist, {InlineSpan(text)}, indent);
    b.metadata.isChecked = ticked;
    return b;
}

QStringList texts(const QList<Block>& blocks)
{
    QStringList out;
    for (const Block& b : blocks)
        out << b.text();
    return out;
}

} // namespace

TEST(RichTextDocument, DerivedValuesOfSmallDocuments)
{
    RichTextDocument empty;
    EXPECT_EQ(empty.plainText(), QString());
    EXPECT_FALSE(empty.hasContent());
    EXPECT_EQ(empty.wordCount(), 0);

    RichTextDocument divider;
    divider.blocks = {Block::make(BlockType::divider)};
    EXPECT_EQ(divider.plainText(), QString());
    EXPECT_TRUE(divider.hasContent());

    RichTextDocument blanks;
    blanks.blocks = {para({}), para({}), para(QStringLiteral(" \t "))};
    EXPECT_EQ(blanks.plainText(), QStringLiteral("\n\n \t "));
    EXPECT_FALSE(blanks.hasContent());

    Block foreign = para({});
    foreign.foreign = ForeignBlockFields{QStringLiteral("table"), {}, {}, {}};
    RichTextDocument withForeign;
    withForeign.blocks = {foreign};
    EXPECT_TRUE(withForeign.hasContent());

    RichTextDocument abc;
    abc.blocks = {para(QStringLiteral("A")), Block::make(BlockType::divider), para(QStringLiteral("B"))};
    EXPECT_EQ(abc.plainText(), QStringLiteral("A\nB"));

    Block hello = Block::make(BlockType::paragraph, {InlineSpan(QStringLiteral("Hel"), {InlineStyle::bold}), InlineSpan(QStringLiteral("lo"))});
    EXPECT_EQ(hello.text(), QStringLiteral("Hello"));

    RichTextDocument words;
    words.blocks = {para(QStringLiteral("Buy milk, eggs — and 2 loaves!")), para(QStringLiteral("...  ??"))};
    EXPECT_EQ(words.wordCount(), 6);
}

TEST(RichTextDocument, RawValuesMatchExactly)
{
    EXPECT_EQ(highlightColorFromRawValue(u"Yellow"), std::nullopt);
    EXPECT_EQ(highlightColorFromRawValue(u"yellow"), HighlightColor::yellow);
    EXPECT_EQ(blockTypeFromRawValue(u"numberedList"), BlockType::numberedList);
    EXPECT_EQ(rawValue(InlineStyle::strikethrough), QStringLiteral("strikethrough"));
}

TEST(RichTextDocument, SortingCheckedItemsMovesWholeGroups)
{
    const QList<Block> run1 = {item("A", true, 0), item("A1", false, 1), item("B", false, 0)};
    EXPECT_EQ(texts(RichTextDocument::sortingCheckedItems(run1)), (QStringList{"B", "A", "A1"}));

    const QList<Block> run2 = {item("X", true, 1), item("Y", true, 0), item("Z", false, 0)};
    EXPECT_EQ(texts(RichTextDocument::sortingCheckedItems(run2)), (QStringList{"X", "Z", "Y"}));

    Block bullet = Block::make(BlockType::bulletList, {InlineSpan("-")});
    const QList<Block> split = {item("a", true, 0), item("b", false, 0), bullet, item("c", true, 0), item("d", false, 0)};
    EXPECT_EQ(texts(RichTextDocument::sortingCheckedItems(split)), (QStringList{"b", "a", "-", "d", "c"}));
}

TEST(RichTextDocument, SubtreeRange)
{
    QList<Block> blocks;
    for (int indent : {0, 1, 2, 1, 0})
        blocks.append(para("x", indent));
    EXPECT_EQ(Block::subtreeRange(0, blocks), std::make_pair(0, 3));
    EXPECT_EQ(Block::subtreeRange(1, blocks), std::make_pair(1, 2));
    EXPECT_EQ(Block::subtreeRange(4, blocks), std::make_pair(4, 4));
    EXPECT_EQ(Block::subtreeRange(0, blocks, 2), std::make_pair(0, 2));
    EXPECT_EQ(Block::subtreeRange(0, blocks, 99), std::make_pair(0, 3));
}

TEST(RichTextDocument, CarryForeignFields)
{
    Block unknown = para("table text");
    unknown.foreign = ForeignBlockFields{QStringLiteral("table"), {}, {}, {}};
    Block styled = Block::make(BlockType::paragraph, {InlineSpan("word", {InlineStyle::bold})});
    styled.spans[0].foreign = ForeignSpanFields{{QStringLiteral("sparkle")}, {}, {}, {}};

    // A re-parse gives fresh blocks with the same ids and no foreign fields.
    Block unknownAgain = para("table text");
    unknownAgain.id = unknown.id;
    Block styledSplit = Block::make(BlockType::paragraph, {InlineSpan("wo", {InlineStyle::bold}), InlineSpan("rd", {InlineStyle::bold})});
    styledSplit.id = styled.id;

    const QList<Block> carried = RichTextDocument::carryForeignFields({unknown, styled}, {unknownAgain, styledSplit});
    EXPECT_EQ(carried[0].foreign, unknown.foreign);
    EXPECT_EQ(carried[1].spans, styled.spans);

    Block edited = Block::make(BlockType::paragraph, {InlineSpan("words", {InlineStyle::bold})});
    edited.id = styled.id;
    EXPECT_FALSE(RichTextDocument::carryForeignFields({styled}, {edited})[0].spans[0].foreign.has_value());
}

TEST(ListNumbering, OrdinalsAndMarkers)
{
    QList<Block> blocks;
    auto numbered = [](int indent) { return Block::make(BlockType::numberedList, {InlineSpan("n")}, indent); };
    blocks << numbered(0) << numbered(0) << numbered(1) << numbered(0) << para("p") << numbered(0);
    EXPECT_EQ(listNumbers(blocks, 100), (QList<int>{1, 2, 1, 3, 1, 1}));
    EXPECT_EQ(listOrdinal(3, blocks), 3);
    EXPECT_EQ(listOrdinal(-1, blocks), 1);

    EXPECT_EQ(listLetters(1), "a");
    EXPECT_EQ(listLetters(26), "z");
    EXPECT_EQ(listLetters(27), "aa");
    EXPECT_EQ(listLetters(28), "ab");
    EXPECT_EQ(listLetters(0), "0");
    EXPECT_EQ(romanNumeral(1994), "mcmxciv");
    EXPECT_EQ(romanNumeral(4000), "4000");
    EXPECT_EQ(listNumberMarker(3, 2), "iii.");
    EXPECT_EQ(listNumberMarker(3, -1), "3.");
}

TEST(RichTextDocument, UrlParseAgreesWithStrictQUrl)
{
    // Plain web links skip QUrl's parse; the answer must be the one QUrl gives.
    QStringList texts{"https://example.com", "http://a.b/c/d_e~f.g-h", "https://x-y.z9/", "https://1.2.3.4/", "https://a..b/",
                      "https://-a.com/", "https://a-.com", "https://a.1com/x", "https://ex ample.com", "https://a.com/%zz",
                      "https://a.com/ü", "https://a.com:80/", "http://", "https://a.com/?q", "HTTPS://a.com"};
    const QString alphabet = QStringLiteral("ab19-./:_~%?#Zü ");
    quint32 state = 12345;
    for (int i = 0; i < 4000; ++i) {
        QString t = i % 2 ? QStringLiteral("https://") : QStringLiteral("http://");
        const int length = int(state % 12);
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            t += alphabet[int((state >> 16) % alphabet.size())];
        }
        texts.append(t);
    }
    for (const QString& t : texts)
        EXPECT_EQ(Url::parse(t).has_value(), QUrl(t, QUrl::StrictMode).isValid()) << t.toStdString();
}

} // namespace richTextDocumentTests
