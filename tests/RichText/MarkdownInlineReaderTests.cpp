#include "TevMac/RichText/MarkdownInlineReader.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace markdownInlineReaderTests {

using namespace tev;

namespace {

// Runs as "[text|strong emphasized strikethrough code html|link]".
QString described(const QString& text)
{
    QString out;
    for (const MarkdownInlineReader::Run& r : MarkdownInlineReader::read(text))
        out += QStringLiteral("[%1|%2%3%4%5%6|%7]")
                   .arg(r.text)
                   .arg(int(r.strong))
                   .arg(int(r.emphasized))
                   .arg(int(r.strikethrough))
                   .arg(int(r.code))
                   .arg(int(r.inlineHTML))
                   .arg(r.link.value_or(QStringLiteral("-")));
    return out;
}

QString repeated(const QString& unit, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

} // namespace

TEST(MarkdownInlineReader, HtmlCodeLinksAndEmphasis)
{
    const QList<std::pair<QString, QString>> cases = {
        {R"(<a b="c">x)", R"([<a b="c">|00001|-][x|00000|-])"},
        {R"(<a b="c>x)", R"([<a b="c>x|00000|-])"}, // unclosed quote: text
        {"<a b='c' d=e f>", "[<a b='c' d=e f>|00001|-]"},
        {"<a b=>", "[<a b=>|00000|-]"},
        {"<!-- c -->d", "[<!-- c -->|00001|-][d|00000|-]"},
        {"<!-- c", "[<!-- c|00000|-]"},
        {"a<!-->b-->", "[a|00000|-][<!-->b-->|00001|-]"},
        {"</a  >x", "[</a  >|00001|-][x|00000|-]"},
        {"<a/><b />", "[<a/>|00001|-][<b />|00001|-]"},
        {"`a``b`", "[a``b|00010|-]"},
        {"``a`b``", "[a`b|00010|-]"},
        {"\\``a`", "[`|00000|-][a|00010|-]"},
        {"[a [b](https://x.y) c](https://z.w)", "[[|00000|-][a |00000|-][b|00000|https://x.y][ c](https://z.w)|00000|-]"},
        {"![x [a](https://a.b)](https://c.d)", "[x |00000|-][a|00000|https://a.b]"},
        {"*a **b** c*", "[a |01000|-][b|11000|-][ c|01000|-]"},
        {"[a](<b c>) [d](<e<f>)", "[a|00000|b c][ |00000|-][[|00000|-][d](<e|00000|-][<f>|00001|-][)|00000|-]"},
        {R"([a](b "t) [c](d (e)))", R"([[|00000|-][a](b "t) |00000|-][c|00000|d])"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(described(text), expected) << text.toStdString();
}

TEST(MarkdownInlineReader, LinkDestinationNestsAtMost32Parentheses)
{
    const QString ok = "[a](u" + repeated("(", 32) + repeated(")", 32) + ")";
    EXPECT_EQ(described(ok), "[a|00000|u" + repeated("(", 32) + repeated(")", 32) + "]");
    const QString deep = "[a](u" + repeated("(", 33) + repeated(")", 33) + ")";
    EXPECT_EQ(MarkdownInlineReader::read(deep).size(), 2); // "[" and the rest, as text
    EXPECT_FALSE(MarkdownInlineReader::read(deep).back().link.has_value());
}

TEST(MarkdownInlineReader, LongHostileLinesReadToTheEnd)
{
    // Shapes that once made the reader rescan the rest of the line at every opener.
    struct Shape {
        QString unit;
        int keptPerUnit; // characters of run text each repetition leaves
        int extra;
    };
    const Shape shapes[] = {{"[a](", 4, 0}, {"<span>", 6, 0}, {"a < b ", 6, 0}, {"<!-- x ", 7, 0}, {"<a b=\"c ", 8, 0},
                            {"`a``b", 3, 2}, {"*a ", 3, 0}, {"![", 2, 0}, {"[a](b) ", 2, 0}};
    for (const Shape& shape : shapes) {
        QString text;
        for (const MarkdownInlineReader::Run& r : MarkdownInlineReader::read(repeated(shape.unit, 20000)))
            text += r.text;
        EXPECT_EQ(text.size(), 20000 * shape.keptPerUnit + shape.extra) << shape.unit.toStdString();
    }
    // A lone surrogate after "<" keeps autolinks and tags from matching, as before.
    EXPECT_EQ(described(QStringLiteral("<https://x.y>") + QChar(0xD800)), QStringLiteral("[<https://x.y>") + QChar(0xD800) + "|00000|-]");
    EXPECT_EQ(described(QChar(0xD800) + QStringLiteral("<https://x.y>")),
              QStringLiteral("[") + QChar(0xD800) + QStringLiteral("|00000|-][https://x.y|00000|https://x.y]"));
}

} // namespace markdownInlineReaderTests
