#include "EditorFixtures.h"

#include "TevMac/Editor/MacEditorKeyRouter.h"
#include "TevMac/Editor/MacNotesChordAlias.h"
#include "TevMac/RichText/RichTextDocumentRenderer.h"
#include "TevMac/RichText/TypedAddresses.h"

#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;
namespace K = tev::MacEditorKeyRouter;
using R = RichTextDocumentRenderer;

namespace keyRouterTest {

const QString rule = QString(QChar(K::dividerCharacter));

// The lines of a document joined with "\n": the string the router must answer alike on.
QString joinedLines(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(QLatin1Char('\n'));
}

QList<Block> outline(const QList<std::int64_t>& indents, BlockType type = BlockType::bulletList)
{
    QList<Block> blocks;
    for (std::int64_t indent : indents)
        blocks.append(block(type, QStringLiteral("x"), indent));
    return blocks;
}

} // namespace keyRouterTest

using namespace keyRouterTest;

TEST(KeyRouterLineContext, TableOnPlainStrings)
{
    struct Case {
        const char* name;
        QString text;
        int caret;
        K::LineContext expected;
    };
    const QString check = QStringLiteral("\u2610\tbuy");
    const QList<Case> cases{
        {"empty text", QString(), 0, {0, {}, {}, 0, 0}},
        {"caret before 0", QStringLiteral("ab\ncd"), -4, {0, QStringLiteral("ab"), {}, 0, 0}},
        {"caret past the end", QStringLiteral("ab\ncd"), 99, {3, QStringLiteral("cd"), QStringLiteral("cd"), 1, 0}},
        {"before a line break", QStringLiteral("ab\ncd"), 2, {0, QStringLiteral("ab"), QStringLiteral("ab"), 0, 0}},
        {"after a line break", QStringLiteral("ab\ncd"), 3, {3, QStringLiteral("cd"), {}, 1, 0}},
        {"trailing line break", QStringLiteral("ab\ncd\n"), 6, {6, {}, {}, 2, 0}},
        {"CR LF removed together", QStringLiteral("ab\r\ncd"), 1, {0, QStringLiteral("ab"), QStringLiteral("a"), 0, 0}},
        {"checklist marker", check, 5, {0, check, check, 0, 2}},
        {"caret inside a marker", check, 1, {0, check, QStringLiteral("\u2610"), 0, 2}},
        {"box without its tab", QStringLiteral("\u2610buy"), 1, {0, QStringLiteral("\u2610buy"), QStringLiteral("\u2610"), 0, 0}},
        {"a stored bullet glyph is no marker", QStringLiteral("\u2022\tx"), 0, {0, QStringLiteral("\u2022\tx"), {}, 0, 0}},
        {"list marker", QStringLiteral("a\n\u2060\tone"), 4, {2, QStringLiteral("\u2060\tone"), QStringLiteral("\u2060\t"), 1, 2}},
        {"quote marker without storage", QStringLiteral("\u200Bq"), 2, {0, QStringLiteral("\u200Bq"), QStringLiteral("\u200Bq"), 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K::lineContext(c.text, c.caret), c.expected) << c.name;
}

// The live document and the string of its lines give the same answers at every offset.
TEST(KeyRouterLineContext, DocumentAnswersLikeItsString)
{
    RichTextDocument note = everythingNote();
    note.blocks.append(block(BlockType::paragraph, QStringLiteral("a/b")));
    note.blocks.append(block(BlockType::divider));
    note.blocks.append(block(BlockType::divider));
    const auto doc = R::render(note.blocks, testInk());
    const QString plain = joinedLines(*doc);
    const K::LineContext last = K::lineContext(*doc, 1 << 20);
    EXPECT_EQ(last.lineStart, plain.size() - 1);
    EXPECT_EQ(last.blockIndex, note.blocks.size() - 1);

    for (int caret = -1; caret <= plain.size() + 1; ++caret) {
        SCOPED_TRACE(caret);
        EXPECT_EQ(K::lineContext(*doc, caret), K::lineContext(plain, caret));
        EXPECT_EQ(K::caretOffDivider(*doc, caret, false), K::caretOffDivider(plain, caret, false));
        EXPECT_EQ(K::caretOffDivider(*doc, caret, true), K::caretOffDivider(plain, caret, true));
        EXPECT_EQ(K::caretOnTrailingDivider(*doc, caret), K::caretOnTrailingDivider(plain, caret));
        EXPECT_EQ(K::slashCanOpen(*doc, caret), K::slashCanOpen(plain, caret));
        for (int length : {0, 1, 7, 40})
            EXPECT_EQ(K::bodyRanges(*doc, {caret, length}), K::bodyRanges(plain, {caret, length}));
    }
}

TEST(KeyRouterLineContext, StoredZeroWidthMarkersCountOnlyWhenRealOnTheDocument)
{
    // A quote line, and a paragraph whose words begin with a typed U+200B.
    const QList<Block> blocks{block(BlockType::blockQuote, QStringLiteral("said")),
                              block(BlockType::paragraph, QStringLiteral("\u200Btyped")),
                              block(BlockType::codeBlock, QStringLiteral("x"))};
    const auto doc = R::render(blocks, testInk());
    const QString plain = joinedLines(*doc);
    const int typedLine = doc->findBlock(6).position();
    ASSERT_EQ(doc->findBlock(typedLine).text(), QStringLiteral("\u200Btyped"));

    EXPECT_EQ(K::lineContext(*doc, 2).prefixLength, 1);
    EXPECT_EQ(K::lineContext(*doc, typedLine + 2).prefixLength, 0);
    EXPECT_EQ(K::lineContext(plain, typedLine + 2).prefixLength, 1);
    EXPECT_EQ(K::lineContext(*doc, plain.size()).prefixLength, 1);
    // The selection's body keeps the typed character, the slash may not follow it directly.
    EXPECT_EQ(K::bodyRanges(*doc, {typedLine, 3}), (QList<K::TextRange>{{typedLine, 3}}));
    EXPECT_EQ(K::bodyRanges(plain, {typedLine, 3}), (QList<K::TextRange>{{typedLine + 1, 2}}));
    EXPECT_FALSE(K::slashCanOpen(plain, typedLine + 1));
    EXPECT_FALSE(K::slashCanOpen(*doc, typedLine + 1));

    // A hidden marker glyph (transparent ink, not concealed for a drag) counts as well.
    QTextCharFormat hidden;
    hidden.setForeground(QColor(0, 0, 0, 0));
    EXPECT_EQ(K::listPrefixLength(QStringLiteral("\u200Bx"), hidden), 1);
    hidden.setProperty(EditorProperty::ConcealedForDrag, true);
    EXPECT_EQ(K::listPrefixLength(QStringLiteral("\u200Bx"), hidden), 0);
}

TEST(KeyRouterDividers, LinesCaretsAndTrailingDivider)
{
    EXPECT_TRUE(K::isDividerLine(rule + QStringLiteral("\nx"), {0, 2}));
    EXPECT_TRUE(K::isDividerLine(rule, {0, 1}));
    EXPECT_FALSE(K::isDividerLine(rule + rule, {0, 2}));
    EXPECT_FALSE(K::isDividerLine(rule + QStringLiteral(" "), {0, 2}));

    struct Case {
        const char* name;
        QString text;
        int caret;
        bool backward;
        int expected;
    };
    const QString mid = QStringLiteral("ab\n") + rule + QStringLiteral("\ncd");       // divider at 3
    const QString two = QStringLiteral("ab\n") + rule + QStringLiteral("\n") + rule + QStringLiteral("\ncd"); // dividers at 3 and 5
    const QList<Case> cases{
        {"empty text", QString(), 0, false, 0},
        {"not on a divider", mid, 1, false, 1},
        {"forwards to the next line", mid, 3, false, 5},
        {"backwards to the end of the line before", mid, 3, true, 2},
        {"over two dividers forwards", two, 3, false, 7},
        {"over two dividers backwards", two, 5, true, 2},
        {"first line divider backwards goes forwards", rule + QStringLiteral("\nx"), 0, true, 2},
        {"only dividers follow, text ends with a break", QStringLiteral("ab\n") + rule + QStringLiteral("\n"), 3, false, 5},
        {"caret at the end after a break is kept", QStringLiteral("ab\n") + rule + QStringLiteral("\n"), 5, false, 5},
        {"trailing divider goes to the line before", QStringLiteral("ab\n") + rule, 3, false, 2},
        {"a lone divider keeps the caret", rule, 0, false, 0},
        {"divider after a divider at the end stays", rule + QStringLiteral("\n") + rule, 2, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K::caretOffDivider(c.text, c.caret, c.backward), c.expected) << c.name;

    EXPECT_TRUE(K::caretOnTrailingDivider(QStringLiteral("ab\n") + rule, 3));
    EXPECT_TRUE(K::caretOnTrailingDivider(rule, 0));
    EXPECT_FALSE(K::caretOnTrailingDivider(QStringLiteral("ab\n") + rule, 2));
    EXPECT_FALSE(K::caretOnTrailingDivider(QStringLiteral("a") + rule, 1));
    EXPECT_FALSE(K::caretOnTrailingDivider(QString(), 0));
}

TEST(KeyRouterSelections, BodyRangesSkipMarkersDividersAndNextLineStarts)
{
    const QString text = QStringLiteral("\u2610\tbuy\n") + rule + QStringLiteral("\nplain\n\u2060\tlist");
    // lines: [0,6) "☐\tbuy\n", [6,8) divider, [8,14) "plain\n", [14,20) "⁠\tlist"
    struct Case {
        const char* name;
        K::TextRange selection;
        QList<K::TextRange> expected;
    };
    const QList<Case> cases{
        {"empty selection", {3, 0}, {}},
        {"starting inside a marker", {1, 3}, {{2, 2}}},
        {"across a divider", {3, 10}, {{3, 2}, {8, 5}}},
        {"ending at a line start", {8, 6}, {{8, 5}}},
        {"whole text", {0, 20}, {{2, 3}, {8, 5}, {16, 4}}},
        {"past the end", {16, 99}, {{16, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K::bodyRanges(text, c.selection), c.expected) << c.name;
}

TEST(KeyRouterSelections, SlashMenuOpensAndStaysOpen)
{
    const QString check = QStringLiteral("\u2610\t");
    EXPECT_TRUE(K::slashCanOpen(QStringLiteral("ab\n"), 3));
    EXPECT_FALSE(K::slashCanOpen(check, 2)) << "directly after a list marker";
    EXPECT_TRUE(K::slashCanOpen(check + QStringLiteral(" "), 3));
    EXPECT_FALSE(K::slashCanOpen(QStringLiteral("ab"), 2));
    EXPECT_TRUE(K::slashCanOpen(QStringLiteral("  "), 2));
    EXPECT_TRUE(K::slashCanOpen(QStringLiteral("\u3000\t"), 2)) << "Unicode spaces trim";
    EXPECT_FALSE(K::slashCanOpen(QStringLiteral("ab"), 3)) << "beyond the text";

    const QString query = QStringLiteral("/") + QString(70, u'a');
    EXPECT_TRUE(K::slashQuery(query, 0, 64));
    EXPECT_FALSE(K::slashQuery(query, 0, 65));
    EXPECT_FALSE(K::slashQuery(query, 0, 0)) << "caret on the slash";
    EXPECT_FALSE(K::slashQuery(QStringLiteral("/a\nb"), 0, 3)) << "a line break closes it";
    EXPECT_FALSE(K::slashQuery(QStringLiteral("a/b"), 0, 2)) << "no slash there";
    EXPECT_FALSE(K::slashQuery(QStringLiteral("/a"), 0, 3)) << "caret past the end";
}

TEST(KeyRouterBlocks, MovesCarryChildrenAndStopAtParents)
{
    struct Case {
        const char* name;
        QList<std::int64_t> indents;
        int first, last;
        bool up;
        std::optional<K::BlockMove> expected;
    };
    const QList<Case> cases{
        {"first block up", {0, 0}, 0, 0, true, std::nullopt},
        {"last block down", {0, 0}, 1, 1, false, std::nullopt},
        {"up over a sibling and its children", {0, 1, 0}, 2, 2, true, K::BlockMove{2, 2, 0}},
        {"down carries children past a sibling", {0, 1, 1, 0, 1}, 0, 0, false, K::BlockMove{0, 2, 5}},
        {"a first child does not move up", {0, 1, 1}, 1, 1, true, std::nullopt},
        {"a last child does not move down", {0, 1, 0}, 1, 1, false, std::nullopt},
        {"child moves up past its sibling", {0, 1, 1}, 2, 2, true, K::BlockMove{2, 2, 1}},
        {"up past a nested run to the sibling", {0, 0, 1, 2, 0}, 4, 4, true, K::BlockMove{4, 4, 1}},
        {"out of range", {0}, 0, 3, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K::blockMove(outline(c.indents), c.first, c.last, c.up), c.expected) << c.name;

    EXPECT_TRUE(isIndentedListBlock(block(BlockType::checklist, {}, 1)));
    EXPECT_FALSE(isIndentedListBlock(block(BlockType::checklist, {}, 0)));
    EXPECT_FALSE(isIndentedListBlock(block(BlockType::paragraph, {}, 2)));
}

TEST(KeyRouterTyped, MarkdownTriggers)
{
    using T = K::MarkdownTrigger;
    const QList<std::pair<QString, std::optional<T>>> cases{
        {QStringLiteral("-"), T::block(BlockType::bulletList)},
        {QStringLiteral("*"), T::block(BlockType::bulletList)},
        {QStringLiteral("- [ ]"), T::block(BlockType::checklist)},
        {QStringLiteral("- [X]"), T::checked()},
        {QStringLiteral("[]"), T::block(BlockType::checklist)},
        {QStringLiteral("[x]"), T::checked()},
        {QStringLiteral("#"), T::style(TextStyle::title)},
        {QStringLiteral("##"), T::style(TextStyle::heading)},
        {QStringLiteral("###"), T::style(TextStyle::heading)},
        {QStringLiteral("####"), std::nullopt},
        {QStringLiteral(">"), T::block(BlockType::blockQuote)},
        {QStringLiteral("```"), T::block(BlockType::codeBlock)},
        {QStringLiteral("---"), T::block(BlockType::divider)},
        {QStringLiteral("--"), std::nullopt},
        {QStringLiteral("- -"), std::nullopt},
        {QStringLiteral("\u2014"), T::block(BlockType::divider)},
        {QStringLiteral("- "), std::nullopt},
        {QStringLiteral("-a"), std::nullopt},
        {QStringLiteral("12."), T::block(BlockType::numberedList)},
        {QStringLiteral("\u0661\u0662."), T::block(BlockType::numberedList)},
        {QStringLiteral("12"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        {QStringLiteral(".1"), std::nullopt},
        {QStringLiteral("a."), std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(K::markdownTrigger(typed), expected) << typed.toStdString();

    EXPECT_TRUE(K::isDividerRule(QStringLiteral("\u2013-")));
    EXPECT_FALSE(K::isDividerRule(QStringLiteral("\u2013")));
    EXPECT_FALSE(K::isDividerRule(QStringLiteral("")));
    EXPECT_EQ(K::checkboxKind(QStringLiteral("[ ]")), T::block(BlockType::checklist));
    EXPECT_EQ(K::checkboxKind(QStringLiteral("[X]")), T::checked());
    EXPECT_EQ(K::checkboxKind(QStringLiteral("[]")), std::nullopt);
}

TEST(KeyRouterTyped, BackticksAndDirection)
{
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("`a` and `b")), 8);
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("word`b")), std::nullopt);
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("`a`")), std::nullopt);
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("`open")), 0);
    EXPECT_EQ(K::openBacktickIndex(QStringLiteral("x\u00A0`y")), 2);

    EXPECT_TRUE(K::startsRightToLeft(QStringLiteral("12 \u05E9\u05DC\u05D5\u05DD")));
    EXPECT_FALSE(K::startsRightToLeft(QStringLiteral("ab \u0645\u0631\u062D\u0628\u0627")));
    EXPECT_TRUE(K::startsRightToLeft(QStringLiteral("\u0645 then latin")));
    EXPECT_FALSE(K::startsRightToLeft(QStringLiteral("123 !?")));
}

TEST(KeyRouterTyped, LinkAddressesAndEmail)
{
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("  exam ple.com "), QStringLiteral("https://example.com")},
        {QStringLiteral(" \t\n"), std::nullopt},
        {QStringLiteral("https://a.b/c"), QStringLiteral("https://a.b/c")},
        {QStringLiteral("MailTo:x@y.z"), QStringLiteral("MailTo:x@y.z")},
        {QStringLiteral("tel:123"), QStringLiteral("tel:123")},
        {QStringLiteral("me@site.org"), QStringLiteral("mailto:me@site.org")},
        {QStringLiteral("me@site"), QStringLiteral("https://me@site")},
        {QStringLiteral("me@.site.org"), QStringLiteral("https://me@.site.org")},
        {QStringLiteral("a@b@c.d"), QStringLiteral("https://a@b@c.d")},
        // A scheme counts only at the front.
        {QStringLiteral("example.com/?u=https://a.b"), QStringLiteral("https://example.com/?u=https://a.b")},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(K::linkURLString(typed), expected) << typed.toStdString();

    EXPECT_TRUE(looksLikeEmailAddress(QStringLiteral("a@b.c")));
    EXPECT_FALSE(looksLikeEmailAddress(QStringLiteral("@b.c")));
    EXPECT_FALSE(looksLikeEmailAddress(QStringLiteral("a@b.c.")));
    EXPECT_FALSE(looksLikeEmailAddress(QStringLiteral("a@b.c/x")));
    EXPECT_FALSE(looksLikeEmailAddress(QStringLiteral("a b@c.d")));
    EXPECT_EQ(removingWhitespace(QStringLiteral(" a\u00A0b\u2003c\u2028d\t")), QStringLiteral("abcd"));
}

TEST(KeyRouterTyped, ChordAliases)
{
    const auto cs = Qt::ControlModifier | Qt::ShiftModifier;
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("."), cs), MacNotesChordAlias::zoomIn);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("."), cs | Qt::KeypadModifier), MacNotesChordAlias::zoomIn);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral(","), cs), MacNotesChordAlias::zoomOut);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("0"), cs), MacNotesChordAlias::zoomReset);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("J"), cs), MacNotesChordAlias::heading);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("."), cs | Qt::AltModifier), std::nullopt);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("."), Qt::ControlModifier), std::nullopt);
    EXPECT_EQ(macNotesChordAlias(QString(), cs), std::nullopt);
    EXPECT_EQ(macNotesChordAlias(QStringLiteral("k"), cs), std::nullopt);
}

namespace keyRouterTest {

K::TypingAttributes lineAttributes(const QTextDocument& doc, int line)
{
    const QTextBlock b = doc.findBlockByNumber(line);
    K::TypingAttributes a;
    a.characters = b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
    a.paragraph = b.blockFormat();
    return a;
}

K::TypingAttributes baseOf(TextStyle style)
{
    K::TypingAttributes base;
    base.characters = R::baseAttributes(style, testInk());
    base.paragraph = R::lineBoxStyle(style);
    return base;
}

} // namespace keyRouterTest

TEST(KeyRouterTypingAttributes, EmptyLineTakesNoStructureAndKeepsChosenFonts)
{
    const QList<Block> blocks{block(BlockType::checklist, QStringLiteral("milk")), block(BlockType::paragraph)};
    const auto doc = R::render(blocks, testInk());
    const K::TypingAttributes fromChecklist = lineAttributes(*doc, 0);
    ASSERT_TRUE(fromChecklist.characters.hasProperty(EditorProperty::CheckboxBlockId));

    const K::TypingAttributes rebased = K::rebasedTypingAttributes(fromChecklist, baseOf(TextStyle::body));
    for (int key : K::structuralAttributeKeys())
        EXPECT_FALSE(rebased.characters.hasProperty(key)) << key;
    EXPECT_EQ(rebased.characters.font(), R::font(TextStyle::body)) << "no marker glyph font carried";
    EXPECT_TRUE(K::typingAttributesAgree(rebased, K::rebasedTypingAttributes(rebased, baseOf(TextStyle::body))));

    // Bold chosen in body text stays; a heading's own boldness does not come along.
    K::TypingAttributes boldBody = baseOf(TextStyle::body);
    boldBody.characters.setFont(R::font(TextStyle::body, R::boldTrait), QTextCharFormat::FontPropertiesAll);
    EXPECT_TRUE(isBold(K::rebasedTypingAttributes(boldBody, baseOf(TextStyle::body)).characters));
    const K::TypingAttributes fromHeading = K::rebasedTypingAttributes(baseOf(TextStyle::heading), baseOf(TextStyle::body));
    EXPECT_FALSE(isBold(fromHeading.characters));
    EXPECT_EQ(stringProperty(fromHeading.characters, EditorProperty::TextStyle), QStringLiteral("body"));

    // Italic survives a move to a heading, which adds bold.
    K::TypingAttributes italicBody = baseOf(TextStyle::body);
    italicBody.characters.setFont(R::font(TextStyle::body, R::italicTrait), QTextCharFormat::FontPropertiesAll);
    const K::TypingAttributes italicHeading = K::rebasedTypingAttributes(italicBody, baseOf(TextStyle::heading));
    EXPECT_TRUE(isItalic(italicHeading.characters));
    EXPECT_TRUE(isBold(italicHeading.characters));
    EXPECT_EQ(italicHeading.paragraph, R::lineBoxStyle(TextStyle::heading));
}

TEST(KeyRouterTypingAttributes, CodeFontFollowsTheStyle)
{
    K::TypingAttributes code = baseOf(TextStyle::body);
    code.characters.setFont(R::codeFont(TextStyle::body), QTextCharFormat::FontPropertiesAll);
    EXPECT_EQ(K::rebasedTypingAttributes(code, baseOf(TextStyle::body)).characters.font(), R::codeFont(TextStyle::body));
    EXPECT_EQ(K::rebasedTypingAttributes(code, baseOf(TextStyle::title)).characters.font(), R::codeFont(TextStyle::title));

    // Without a text style: the new style's plain font, or its code font for code.
    code.characters.clearProperty(EditorProperty::TextStyle);
    EXPECT_EQ(K::rebasedTypingAttributes(code, baseOf(TextStyle::body)).characters.font(), R::codeFont(TextStyle::body));
    K::TypingAttributes plain = baseOf(TextStyle::body);
    plain.characters.clearProperty(EditorProperty::TextStyle);
    plain.characters.setFont(R::font(TextStyle::body, R::italicTrait), QTextCharFormat::FontPropertiesAll);
    EXPECT_EQ(K::rebasedTypingAttributes(plain, baseOf(TextStyle::title)).characters.font(),
              R::font(TextStyle::title, R::boldTrait));
    K::TypingAttributes bare;
    bare.characters.setProperty(EditorProperty::TextStyle, QStringLiteral("body"));
    EXPECT_EQ(K::rebasedTypingAttributes(bare, baseOf(TextStyle::heading)).characters.font(),
              R::font(TextStyle::heading, R::boldTrait));
}

TEST(KeyRouterTypingAttributes, AgreementComparesBlockKeysByPresence)
{
    K::TypingAttributes a = baseOf(TextStyle::body);
    K::TypingAttributes b = a;
    a.characters.setProperty(EditorProperty::BlockId, QStringLiteral("A"));
    b.characters.setProperty(EditorProperty::BlockId, QStringLiteral("B"));
    EXPECT_TRUE(K::typingAttributesAgree(a, b));
    b.characters.clearProperty(EditorProperty::BlockId);
    EXPECT_FALSE(K::typingAttributesAgree(a, b));

    K::TypingAttributes c = baseOf(TextStyle::body);
    K::TypingAttributes d = c;
    d.paragraph->setProperty(EditorProperty::BlockId, QStringLiteral("other"));
    EXPECT_TRUE(K::typingAttributesAgree(c, d)) << "the paragraph style compares on layout";
    d.paragraph->setLeftMargin(12);
    EXPECT_FALSE(K::typingAttributesAgree(c, d));
    EXPECT_FALSE(K::typingAttributesAgree(baseOf(TextStyle::body), baseOf(TextStyle::heading)));
    d = c;
    d.characters.setForeground(QColor(Qt::red));
    EXPECT_FALSE(K::typingAttributesAgree(c, d));
}
