#include "EditorTextFixture.h"
#include "TevMac/RichText/AttributedStringParser.h"

#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

LineSlice sliceOf(const QString& text, const QTextCharFormat& f = {}, const QTextBlockFormat& bf = {})
{
    EditorText t;
    t.line(bf).run(text, f);
    return AttributedStringParser::lineSlices(t.doc()).front();
}

QTextCharFormat fontFormat(double size, bool bold, bool italic = false, const char* textStyle = nullptr)
{
    QTextCharFormat f;
    f.setFontPointSize(size);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    if (textStyle)
        f.setProperty(EditorProperty::TextStyle, QString::fromLatin1(textStyle));
    return f;
}

} // namespace

TEST(AttributedStringParser, LineSlicing)
{
    EditorText empty;
    EXPECT_TRUE(AttributedStringParser::lineSlices(empty.doc()).isEmpty());

    const QUuid next = QUuid::createUuid();
    QTextBlockFormat first;
    first.setProperty(EditorProperty::BlockTextStyle, QStringLiteral("heading"));
    first.setProperty(EditorProperty::BlockListKind, QStringLiteral("checklist"));
    QTextBlockFormat second;
    second.setProperty(EditorProperty::BlockId, uuidString(next));
    EditorText t;
    t.line(first).line(second).run("b");
    const QList<LineSlice> slices = AttributedStringParser::lineSlices(t.doc());
    ASSERT_EQ(slices.size(), 2);
    EXPECT_EQ(slices[0].attr.text, "");
    EXPECT_EQ(slices[1].attr.text, "b");
    EXPECT_EQ(slices[0].terminatorTextStyle, QStringLiteral("heading"));
    EXPECT_FALSE(slices[0].leadingSeparatorBlockId.has_value());
    EXPECT_EQ(slices[1].leadingSeparatorBlockId, next);
    EXPECT_FALSE(slices[1].terminatorTextStyle.has_value());
    // An empty line takes its kind and style from its terminator.
    const Block b = AttributedStringParser::block(slices[0], {}, 0);
    EXPECT_EQ(b.textStyle, TextStyle::heading);
    EXPECT_EQ(b.type, BlockType::checklist);
    EXPECT_FALSE(b.metadata.isChecked.has_value());

    EditorText three;
    three.line().line().line();
    EXPECT_EQ(AttributedStringParser::lineSlices(three.doc()).size(), 3);
    auto [count, range] = AttributedStringParser::lineSlices(three.doc(), 1, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(range->size(), 2);
    EXPECT_FALSE(AttributedStringParser::lineSlices(three.doc(), 2, 4).second.has_value());
}

TEST(AttributedStringParser, LineKindsToBlocks)
{
    const QUuid id = QUuid::createUuid();
    struct Case {
        const char* name;
        LineSlice slice;
        BlockType type;
        QString text;
        std::optional<bool> checked;
    };
    QTextCharFormat numbered = hiddenMarker(id);
    numbered.setProperty(EditorProperty::ListKind, QStringLiteral("numberedList"));
    QTextCharFormat checklistKind;
    checklistKind.setProperty(EditorProperty::ListKind, QStringLiteral("checklist"));
    QTextCharFormat quote;
    quote.setProperty(EditorProperty::IsBlockQuote, true);
    QTextCharFormat dragged = hiddenMarker(id);
    dragged.setProperty(EditorProperty::ConcealedForDrag, true);

    QTextBlockFormat checklistEnd;
    checklistEnd.setProperty(EditorProperty::BlockListKind, QStringLiteral("checklist"));
    EditorText emptyChecklist;
    emptyChecklist.line(checklistEnd).line();

    const QList<Case> cases = {
        {"checked item", sliceOf("\u2611\tword"), BlockType::checklist, "word", true},
        {"bare box", sliceOf("\u2610\t"), BlockType::checklist, "", false},
        {"numbered", sliceOf("\u2060\tone", numbered), BlockType::numberedList, "one", std::nullopt},
        {"checklist kind is no list", sliceOf("text", checklistKind), BlockType::paragraph, "text", std::nullopt},
        {"divider", sliceOf("  \u2500\t"), BlockType::divider, "", std::nullopt},
        {"quote flag", sliceOf("\u200Bq", quote), BlockType::blockQuote, "q", std::nullopt},
        {"transparent marker", sliceOf("\u200Bq", hiddenMarker(id)), BlockType::blockQuote, "q", std::nullopt},
        {"dragged text keeps it", sliceOf("\u200Bq", dragged), BlockType::paragraph, "\u200Bq", std::nullopt},
        {"empty checklist line", AttributedStringParser::lineSlices(emptyChecklist.doc())[0], BlockType::checklist, "", std::nullopt},
        {"empty last line", AttributedStringParser::lineSlices(emptyChecklist.doc())[1], BlockType::paragraph, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const Block b = AttributedStringParser::block(c.slice, {}, 0);
        EXPECT_EQ(b.type, c.type) << c.name;
        EXPECT_EQ(b.text(), c.text) << c.name;
        EXPECT_EQ(b.metadata.isChecked, c.checked) << c.name;
        EXPECT_FALSE(b.foreign.has_value());
    }
    EXPECT_EQ(AttributedStringParser::block(sliceOf("\u2060\tone", numbered), {}, 0).id, id);
}

TEST(AttributedStringParser, RunStyles)
{
    struct Case {
        const char* name;
        QTextCharFormat format;
        InlineStyleSet expected;
    };
    QTextCharFormat mono = fontFormat(12, true, true);
    mono.setFontFixedPitch(true);
    QTextCharFormat telLink = fontFormat(12, false);
    telLink.setFontUnderline(true);
    telLink.setAnchor(true);
    telLink.setAnchorHref("tel:+4312345");
    QTextCharFormat badLink = telLink;
    badLink.setAnchorHref("javascript:alert(1)");
    QTextCharFormat capsLink = fontFormat(12, false);
    capsLink.setAnchorHref("HTTPS://example.com");
    const QList<Case> cases = {
        {"bold heading", fontFormat(22, true, false, "heading"), {}},
        {"bold 18pt", fontFormat(18, true), {InlineStyle::bold}},
        {"bold 22pt", fontFormat(22, true), {}},
        {"bold italic mono", mono, {InlineStyle::code}},
        {"tel link", telLink, {InlineStyle::link}},
        {"other scheme", badLink, {}},
        {"capital scheme", capsLink, {InlineStyle::link}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributedStringParser::inlineStyles(c.format).styles, c.expected) << c.name;

    EditorText t;
    QTextCharFormat a = fontFormat(12, true, false, "body");
    QTextCharFormat b = fontFormat(14, true, false, "body");
    b.setForeground(Qt::red);
    t.line().run("Hel", a).run("lo", b);
    const QList<InlineSpan> spans = AttributedStringParser::spans(AttributedStringParser::lineSlices(t.doc())[0].attr, 0);
    EXPECT_EQ(spans, (QList<InlineSpan>{InlineSpan("Hello", {InlineStyle::bold})}));
}

TEST(AttributedStringParser, IndentLevels)
{
    auto style = [](double first, double head) {
        QTextBlockFormat f;
        setIndents(f, first, head);
        return std::optional<QTextBlockFormat>(f);
    };
    EXPECT_EQ(AttributedStringParser::indentLevel(style(48, 48), BlockType::paragraph), 2);
    EXPECT_EQ(AttributedStringParser::indentLevel(style(50, 50), BlockType::paragraph), 0);
    EXPECT_EQ(AttributedStringParser::indentLevel(style(84, 118), BlockType::bulletList), 2);
    EXPECT_EQ(AttributedStringParser::indentLevel(style(84, 84), BlockType::checklist), 2);
    EXPECT_EQ(AttributedStringParser::indentLevel(style(500, 534), BlockType::numberedList), 4);
    EXPECT_EQ(AttributedStringParser::indentLevel(style(48, 48), BlockType::blockQuote), 0);
    EXPECT_EQ(AttributedStringParser::indentLevel(std::nullopt, BlockType::paragraph), 0);
}

TEST(AttributedStringParser, NewlineHelpers)
{
    const QString s = QStringLiteral("a\nb\n\nc");
    EXPECT_EQ(AttributedStringParser::newlineLocation(0, s, 0), 1);
    EXPECT_EQ(AttributedStringParser::newlineLocation(2, s, -5), 4);
    EXPECT_EQ(AttributedStringParser::newlineLocation(3, s, 0), std::nullopt);
    EXPECT_EQ(AttributedStringParser::newlineCount(s, 2, 100), 2);
}
