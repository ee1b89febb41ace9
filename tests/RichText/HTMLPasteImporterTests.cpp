#include "TevMac/RichText/HTMLPasteImporter.h"
#include "support/BlockShapes.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace hTMLPasteImporterTests {

using namespace tev;
using tev::testsupport::BlockShape;
using tev::testsupport::expectBlockShapes;

namespace {

void expectShapes(const QString& html, const QList<BlockShape>& expected)
{
    const auto doc = HTMLPasteImporter::blocks(html);
    expectBlockShapes(doc ? doc->blocks : QList<Block>{}, expected, html);
}

QList<InlineSpan> spansOf(const QString& html)
{
    const auto doc = HTMLPasteImporter::blocks(html);
    return doc ? doc->blocks.value(0).spans : QList<InlineSpan>{};
}

constexpr auto P = BlockType::paragraph;
constexpr auto B = BlockType::bulletList;
constexpr auto N = BlockType::numberedList;
constexpr auto C = BlockType::checklist;
constexpr auto K = BlockType::codeBlock;

} // namespace

TEST(HTMLPasteImporter, BlockStructure)
{
    EXPECT_FALSE(HTMLPasteImporter::blocks(QStringLiteral("<p></p>")).has_value());
    expectShapes("<p>a</p><p></p><p>b</p>", {{P, "a"}, {P, ""}, {P, "b"}});
    expectShapes("<p>a</p><div></div><p>b</p>", {{P, "a"}, {P, "b"}});
    expectShapes("a<br>b", {{P, "a"}, {P, "b"}});
    expectShapes("a<br><br>b", {{P, "a"}, {P, ""}, {P, "b"}});
    expectShapes("<b>bold</b> plain", {{P, "bold plain"}});
    expectShapes("<ul><li>a<ul><li>b</li></ul></li></ul>", {{B, "a", 0}, {B, "b", 1}});
    expectShapes("<ul><li><ul><li><ul><li><ul><li><ul><li><ul><li>deep</li></ul></li></ul></li></ul></li></ul></li></ul></li></ul>", {{B, "deep", 4}});
    expectShapes("<ol><li>n</li></ol><li>loose</li>", {{N, "n"}, {B, "loose"}});
    expectShapes("<ul><li><input type=checkbox checked>done</li><li><input type=\"checkbox\">todo</li></ul>",
                 {{C, "done", 0, TextStyle::body, true}, {C, "todo", 0, TextStyle::body, false}});
    expectShapes("<input type=checkbox checked><p>x</p>", {{P, "x"}});
    expectShapes("<ul><li>[x] a</li></ul><p>[x] b</p><p>\u2611 c</p>",
                 {{C, "a", 0, TextStyle::body, true}, {P, "[x] b"}, {C, "c", 0, TextStyle::body, true}});
    expectShapes("<ul><li role=checkbox aria-checked=TRUE>aria</li></ul>", {{C, "aria", 0, TextStyle::body, true}});
    expectShapes("<h1><b>T</b></h1><h2>H</h2><h3>H3</h3><h4>h4</h4>",
                 {{P, "T", 0, TextStyle::title}, {P, "H", 0, TextStyle::heading}, {P, "H3", 0, TextStyle::heading}, {P, "h4"}});
    expectShapes("<pre>\nline\n\nmore</pre>", {{K, "line"}, {K, ""}, {K, "more"}});
    expectShapes("<pre>single</pre>", {{P, "single"}});
    expectShapes("<table><tr><td>a</td><td>b</td></tr></table>", {{P, "a b"}});
    expectShapes("<p>  lots   of\n space  </p>", {{P, "lots of space"}});
    expectShapes("<div style=\"white-space: pre-line\">a  b\nc</div>", {{P, "a b"}, {P, "c"}});
    expectShapes("<div style=\"white-space:pre-wrap\">a  b</div>", {{P, "a  b"}});
}

TEST(HTMLPasteImporter, InlineStyles)
{
    EXPECT_EQ(spansOf("<b>bold</b> plain"), (QList<InlineSpan>{InlineSpan("bold", {InlineStyle::bold}), InlineSpan(" plain")}));
    EXPECT_EQ(spansOf("<h2><b>H</b></h2>")[0].styles, InlineStyleSet{});
    EXPECT_EQ(spansOf("<h4>h</h4>")[0].styles, (InlineStyleSet{InlineStyle::bold}));
    EXPECT_EQ(spansOf("<b><code>x</code></b>")[0].styles, (InlineStyleSet{InlineStyle::code}));
    EXPECT_EQ(spansOf("<mark>m</mark>")[0].highlightColor, HighlightColor::yellow);

    const QList<InlineSpan> link = spansOf("<a href=' https://e.com/x '><u>go</u></a>");
    EXPECT_EQ(link[0].styles, (InlineStyleSet{InlineStyle::link}));
    EXPECT_EQ(link[0].linkURL->absoluteString(), "https://e.com/x");
    for (const char* hostile : {"<a href=\"javascript:alert(1)\">x</a>", "<a href=\"file:///etc/passwd\">x</a>",
                                "<a href=\"https://ok.com\"><a href=\"ftp://x\">x</a></a>"}) {
        const QList<InlineSpan> spans = spansOf(QString::fromLatin1(hostile));
        ASSERT_EQ(spans.size(), 1);
        EXPECT_FALSE(spans[0].linkURL.has_value()) << hostile;
        EXPECT_FALSE(spans[0].styles.contains(InlineStyle::link));
    }

    EXPECT_EQ(spansOf("<span style=\"font-weight:600\">x</span>")[0].styles, (InlineStyleSet{InlineStyle::bold}));
    EXPECT_EQ(spansOf("<span style=\"font-weight:500\">x</span>")[0].styles, InlineStyleSet{});
    EXPECT_EQ(spansOf("<span style=\"font-weight:650.5\">x</span>")[0].styles, InlineStyleSet{});
    EXPECT_EQ(spansOf("<b><span style=\"font-weight: normal\">x</span></b>")[0].styles, InlineStyleSet{});
    EXPECT_EQ(spansOf("<span style=\"text-decoration: underline line-through\">x</span>")[0].styles,
              (InlineStyleSet{InlineStyle::underline, InlineStyle::strikethrough}));
}

TEST(HTMLPasteImporter, TextDecodingAndSkipping)
{
    const QList<std::pair<QString, QString>> cases = {
        {"&amp;lt;", "&lt;"},
        {"&bogus; &#0; &#xD800; &#x1F600; &#65;", "&bogus; &#0; &#xD800; \U0001F600 A"},
        {"&averyveryverylongname;", "&averyveryverylongname;"},
        {"a<script>x = '<p>hi</p>'; y = '<b>'</script>b", "ab"},
        {"a <style>p{}</style><title>t</title>b", "a b"},
        {"1 < 2", "1 < 2"},
        {"keep<b", "keep"},
        {"x<!-- comment <b> -->y<!DOCTYPE html>z", "xyz"},
        {"cut<!-- never closed", "cut"},
    };
    for (const auto& [html, text] : cases) {
        const auto doc = HTMLPasteImporter::blocks(html);
        ASSERT_TRUE(doc.has_value()) << html.toStdString();
        EXPECT_EQ(doc->blocks[0].text(), text) << html.toStdString();
    }
    const QByteArray malformed = "<p>a\xff\xfe b</p>";
    EXPECT_EQ(HTMLPasteImporter::blocks(malformed)->blocks[0].text(), QStringLiteral("a\uFFFD\uFFFD b"));
}

TEST(HTMLPasteImporter, HostileNestingAndSize)
{
    QString nested;
    for (int i = 0; i < 50000; ++i)
        nested += "<div><b>";
    nested += "deep";
    for (int i = 0; i < 50000; ++i)
        nested += "</i>";
    const auto doc = HTMLPasteImporter::blocks(nested);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->blocks.back().text(), "deep");

    QString huge;
    for (int i = 0; i < 20000; ++i)
        huge += "<p>line <i>" + QString::number(i) + "</i></p>";
    EXPECT_EQ(HTMLPasteImporter::blocks(huge)->blocks.size(), 20000);
}

TEST(HTMLPasteImporter, EveryNamedCharacterReference)
{
    const QList<std::pair<QString, QString>> cases = {
        {"caf&eacute; &uuml;ber &Ouml;l &hearts;", QStringLiteral(u"caf\u00E9 \u00FCber \u00D6l \u2665")},
        {"&NotEqualTilde; &fjlig;", QStringLiteral(u"\u2242\u0338 fj")},                          // two code points
        {"&CounterClockwiseContourIntegral;", QStringLiteral(u"\u2233")},                          // the longest name
        {"&Eacute; &EACUTE; &eacute", QStringLiteral(u"\u00C9 &EACUTE; &eacute")},                 // case-sensitive; ";" required
        {"&amp;eacute; &#x1D11E;", QStringLiteral(u"&eacute; \U0001D11E")},
        {"&#000000000065;", "&#000000000065;"},                                       // numeric window stays 12
        {"& && &;&CounterClockwiseContourIntegralX;", "& && &;&CounterClockwiseContourIntegralX;"},
    };
    for (const auto& [html, text] : cases) {
        const auto doc = HTMLPasteImporter::blocks(html);
        ASSERT_TRUE(doc.has_value()) << html.toStdString();
        EXPECT_EQ(doc->blocks[0].text(), text) << html.toStdString();
    }
}

TEST(HTMLPasteImporter, UnclosedElementsKeepTheirContext)
{
    // Frames left open pile up; what they imply must still be read from the innermost one.
    expectShapes("<ol><li>one<ul><li>two<p>three</ul><li>four",
                 {{BlockType::numberedList, "one"}, {BlockType::bulletList, "two", 1}, {BlockType::bulletList, "three", 1},
                  {BlockType::numberedList, "four"}});
    expectShapes("<h1>title<h2>head</h1>body<p>para", {{BlockType::paragraph, "title", 0, TextStyle::title},
                                                        {BlockType::paragraph, "head", 0, TextStyle::heading},
                                                        {BlockType::paragraph, "body"},
                                                        {BlockType::paragraph, "para"}});
    const auto doc = HTMLPasteImporter::blocks(QStringLiteral("<a href=\"https://a.example\"><b>x<i>y</b>z</a>w"));
    ASSERT_TRUE(doc.has_value());
    const QList<InlineSpan>& spans = doc->blocks[0].spans;
    ASSERT_EQ(spans.size(), 4);
    EXPECT_EQ(spans[0].styles, (InlineStyleSet{InlineStyle::bold, InlineStyle::link}));
    EXPECT_EQ(spans[1].styles, (InlineStyleSet{InlineStyle::bold, InlineStyle::italic, InlineStyle::link}));
    EXPECT_EQ(spans[2].text, "z"); // "</b>" closed the "i" opened inside it
    EXPECT_EQ(spans[2].styles, (InlineStyleSet{InlineStyle::link}));
    EXPECT_FALSE(spans[3].linkURL.has_value());

    QString many;
    for (int i = 0; i < 3000; ++i)
        many += "<p>p" + QString::number(i) + "<table><tr><td>a<td>b";
    const auto flat = HTMLPasteImporter::blocks(many);
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->blocks[0].text(), "p0");
    EXPECT_EQ(flat->blocks[1].text(), "a b");
}

} // namespace hTMLPasteImporterTests
