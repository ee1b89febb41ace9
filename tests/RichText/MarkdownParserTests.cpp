#include "TevMac/RichText/MarkdownParser.h"
#include "support/BlockShapes.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace markdownParserTests {

using namespace tev;
using tev::testsupport::BlockShape;
using tev::testsupport::expectBlockShapes;

namespace {

void expectShapes(const QString& input, const QList<BlockShape>& expected, bool literal = false)
{
    expectBlockShapes(MarkdownParser::parse(input, literal), expected, input);
}

constexpr auto P = BlockType::paragraph;
constexpr auto B = BlockType::bulletList;
constexpr auto N = BlockType::numberedList;
constexpr auto C = BlockType::checklist;
constexpr auto Q = BlockType::blockQuote;
constexpr auto K = BlockType::codeBlock;
constexpr auto D = BlockType::divider;

} // namespace

TEST(MarkdownParser, LineStructure)
{
    expectShapes("", {{P, ""}});
    expectShapes("a\n", {{P, "a"}, {P, ""}});
    expectShapes("a\r\nb\rc", {{P, "a"}, {P, "b"}, {P, "c"}});
    expectShapes("#### Deep", {{P, "#### Deep"}});
    expectShapes("# Title", {{P, "Title", 0, TextStyle::title}});
    expectShapes("##  Two", {{P, " Two", 0, TextStyle::heading}});
    expectShapes("- a\n  - b\n    - c\n- d", {{B, "a", 0}, {B, "b", 1}, {B, "c", 2}, {B, "d", 0}});
    expectShapes("- a\n\t- b", {{B, "a", 0}, {B, "b", 1}});
    expectShapes("- 0\n - 1\n  - 2\n   - 3\n    - 4\n     - 5", {{B, "0", 0}, {B, "1", 1}, {B, "2", 2}, {B, "3", 3}, {B, "4", 4}, {B, "5", 4}});
    expectShapes("1. one\n   a. sub\n   b. sub\n2. two", {{N, "one", 0}, {N, "sub", 1}, {N, "sub", 1}, {N, "two", 0}});
    expectShapes("a. alone", {{P, "a. alone"}});
    expectShapes("1. one\n   a. x\n   c. y", {{N, "one", 0}, {N, "x", 1}, {P, "   c. y", 0}});
    expectShapes("ok. fine", {{P, "ok. fine"}});
    expectShapes("- [ ] buy\n* [X] done\n- [x]\n\u2611 paid", {{C, "buy", 0, TextStyle::body, false}, {C, "done", 0, TextStyle::body, true},
                                                            {C, "", 0, TextStyle::body, true}, {C, "paid", 0, TextStyle::body, true}});
    expectShapes("\u2022", {{B, ""}});
    expectShapes("-", {{P, "-"}});
    expectShapes("- a\n-", {{B, "a"}, {B, ""}});
    expectShapes("> quoted\n>> nested\n>tight", {{Q, "quoted"}, {P, ">> nested"}, {Q, "tight"}});
    expectShapes("- a\n---\n***\n___\n- - -", {{B, "a"}, {D, ""}, {D, ""}, {D, ""}, {B, "- -"}});
    expectShapes("```swift\n  let x\n\n```\nafter", {{K, "  let x"}, {K, ""}, {P, "after"}});
    expectShapes("```\nnever closed", {{K, "never closed"}});
    expectShapes("```a`b", {{P, "```a`b"}});
    expectShapes("- a\n\n  - b", {{B, "a", 0}, {P, ""}, {B, "b", 1}});
}

// The edges of the list, task and rule markers: ASCII digits and white space only, a box
// holds one space or x, at most six letters in a sub-item's marker.
TEST(MarkdownParser, LineMarkersAtTheirEdges)
{
    expectShapes("12.\tTwelve", {{N, "Twelve"}});
    expectShapes("1.\u00A0one", {{P, "1.\u00A0one"}});
    expectShapes("\u0661. one", {{P, "\u0661. one"}});
    expectShapes("1.x", {{P, "1.x"}});
    expectShapes("- [x]\tdone\n+ [ ]\vopen", {{C, "done", 0, TextStyle::body, true}, {C, "open", 0, TextStyle::body, false}});
    expectShapes("- [y] no", {{B, "[y] no"}});
    expectShapes("-\t[ ]", {{C, "", 0, TextStyle::body, false}});
    expectShapes("* [x] ", {{C, "", 0, TextStyle::body, true}});
    expectShapes("----\n--*\n**\n____", {{D, ""}, {P, "--*"}, {P, "**"}, {D, ""}});
    expectShapes("1. one\n   abcdefg. x", {{N, "one", 0}, {P, "   abcdefg. x"}});
    expectShapes("1. one\n   a.", {{N, "one", 0}, {N, "", 1}});
    expectShapes("1. one\n   a.b", {{N, "one", 0}, {P, "   a.b"}});
}

TEST(MarkdownParser, InlineMarks)
{
    struct Case {
        QString input;
        QList<InlineSpan> expected;
    };
    InlineSpan mark("x", {InlineStyle::highlight});
    mark.highlightColor = HighlightColor::yellow;
    InlineSpan link("site", {InlineStyle::link});
    link.linkURL = Url::parse("https://example.com/a");
    const QList<Case> cases = {
        {"**bold** and <u>under</u>", {InlineSpan("bold", {InlineStyle::bold}), InlineSpan(" and "), InlineSpan("under", {InlineStyle::underline})}},
        {"<mark>x</mark>", {mark}},
        {"[site](ftp://example)", {InlineSpan("site")}},
        {"[site](https://example.com/a)", {link}},
        {"*it* ~~gone~~ `c*d`", {InlineSpan("it", {InlineStyle::italic}), InlineSpan(" "), InlineSpan("gone", {InlineStyle::strikethrough}),
                                 InlineSpan(" "), InlineSpan("c*d", {InlineStyle::code})}},
        {"***both***", {InlineSpan("both", {InlineStyle::bold, InlineStyle::italic})}},
        {"snake_case_name", {InlineSpan("snake_case_name")}},
        {"<u></u>", {InlineSpan("<u></u>")}},
        {"a \\*b\\* [c", {InlineSpan("a *b* [c")}},
        {"2 * 3 * 4", {InlineSpan("2 * 3 * 4")}},
        {"fish &amp; *chips*", {InlineSpan("fish & "), InlineSpan("chips", {InlineStyle::italic})}},
    };
    for (const Case& c : cases) {
        const QList<Block> blocks = MarkdownParser::parse(c.input, false);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].spans, c.expected) << c.input.toStdString();
    }
    EXPECT_EQ(MarkdownParser::parse("\u2022 **a**", true)[0].text(), "**a**");
}

TEST(MarkdownParser, MarkdownTestAndStructure)
{
    EXPECT_TRUE(MarkdownParser::looksLikeMarkdown("\u2022 one\n\u2022 two", true));
    EXPECT_FALSE(MarkdownParser::looksLikeMarkdown("\u2022 one\n\u2022 two", false));
    EXPECT_FALSE(MarkdownParser::looksLikeMarkdown("a. one", true));
    EXPECT_TRUE(MarkdownParser::looksLikeMarkdown("say **hi**", false));
    EXPECT_FALSE(MarkdownParser::looksLikeMarkdown("*just* one _emphasis_", false));
    EXPECT_FALSE(MarkdownParser::hasStructure(MarkdownParser::parse("A plain sentence.", false)));
    EXPECT_TRUE(MarkdownParser::hasStructure(MarkdownParser::parse("**bold**", false)));
    EXPECT_FALSE(MarkdownParser::hasStructure({}));
}

TEST(MarkdownParser, HostileInputEndsCleanly)
{
    const QString deep = QString(20000, '[') + QString(20000, '*') + QString(20000, '`') + QString(5000, '<');
    const QList<Block> blocks = MarkdownParser::parse(deep + "\n" + QString(2000, '>') + "\n" + QChar(0xDC00), false);
    EXPECT_EQ(blocks.size(), 3);
}

TEST(MarkdownParser, ManyUnmatchedDelimitersStayLinear)
{
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += "*a _b ~c [d a* b_ c~ d] [e](https://x.y) ";
    const QList<Block> blocks = MarkdownParser::parse(line, false);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_GT(blocks[0].text().size(), 20000 * 18);
}

} // namespace markdownParserTests
