#include "TevMac/RichText/InlineMarkdown.h"

#include <QTextCursor>
#include <gtest/gtest.h>

using namespace tev;
using Style = InlineMarkdown::Style;
using Match = InlineMarkdown::Match;

TEST(InlineMarkdown, ClosingMarks)
{
    struct Case {
        QString line;
        QString typed;
        std::optional<Match> expected;
    };
    const QList<Case> cases = {
        {"say **hi*", "*", Match{Style::bold, 4, 2, 1, 2}},
        {"say *hi", "*", Match{Style::italic, 4, 1, 0, 2}},
        {"*hi", "*", Match{Style::italic, 0, 1, 0, 2}},
        {"say `x", "`", Match{Style::code, 4, 1, 0, 1}},
        {"a ~~gone~", "~", Match{Style::strike, 2, 2, 1, 4}},
        {"x __b_", "_", Match{Style::bold, 2, 2, 1, 1}},
        {"a ~gone", "~", std::nullopt},
        {"snake_case", "_", std::nullopt},
        {"say * hi", "*", std::nullopt},
        {"say *hi ", "*", std::nullopt},
        {"say ***", "*", std::nullopt},
        {"say **", "*", std::nullopt},
        {"**a*b*", "*", std::nullopt},
        {"say **hi", "**", std::nullopt},
        {"", "*", std::nullopt},
        {"plain", "x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineMarkdown::match(c.line, c.typed), c.expected) << c.line.toStdString();
}

TEST(InlineMarkdown, AttributeChanges)
{
    QFont base("DejaVu Serif", 14);
    QFont code("DejaVu Sans Mono", 14);
    QTextCharFormat f;
    InlineMarkdown::apply(Style::bold, f, base, code);
    InlineMarkdown::apply(Style::italic, f, base, code);
    EXPECT_TRUE(InlineMarkdown::isActive(Style::bold, f));
    EXPECT_TRUE(InlineMarkdown::isActive(Style::italic, f));
    InlineMarkdown::remove(Style::italic, f, base);
    EXPECT_FALSE(InlineMarkdown::isActive(Style::italic, f));
    EXPECT_FALSE(InlineMarkdown::isActive(Style::bold, f)); // back to the plain base font

    InlineMarkdown::apply(Style::code, f, base, code);
    EXPECT_TRUE(InlineMarkdown::isActive(Style::code, f));
    InlineMarkdown::apply(Style::strike, f, base, code);
    EXPECT_TRUE(InlineMarkdown::isActive(Style::strike, f));
    InlineMarkdown::remove(Style::strike, f, base);
    EXPECT_FALSE(InlineMarkdown::isActive(Style::strike, f));
}

TEST(InlineMarkdown, RangeSteps)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat sized;
    sized.setFontPointSize(14);
    c.insertText("plain ", sized);
    c.insertText("nofont", QTextCharFormat());
    EXPECT_FALSE(InlineMarkdown::allRunsHaveFontTraits(Style::bold, doc, 0, 6));
    InlineMarkdown::addFontTraits(Style::bold, doc, 0, 12);
    EXPECT_TRUE(InlineMarkdown::allRunsHaveFontTraits(Style::bold, doc, 0, 6));
    EXPECT_FALSE(InlineMarkdown::allRunsHaveFontTraits(Style::bold, doc, 0, 12)); // the run without a font stays plain
    InlineMarkdown::removeFontTraits(Style::bold, doc, 2, 4);
    EXPECT_FALSE(InlineMarkdown::allRunsHaveFontTraits(Style::bold, doc, 0, 6));
    EXPECT_TRUE(InlineMarkdown::allRunsHaveFontTraits(Style::bold, doc, 4, 6));
    EXPECT_FALSE(InlineMarkdown::allRunsStruckThrough(doc, 0, 3));
}
