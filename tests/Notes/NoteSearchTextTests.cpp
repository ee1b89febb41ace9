#include "TevMac/Notes/NoteSearchText.h"

#include <gtest/gtest.h>

namespace NoteSearchTextTests {
using namespace tev;
using namespace tev::NoteSearchText;

TEST(NoteSearchText, QueriesSplitIntoWordsAndQuotedPhrases)
{
    struct Case {
        QString query;
        QStringList terms;
    };
    const std::vector<Case> cases{
        {QStringLiteral("   \n\t"), {}},
        {QStringLiteral("\"\"\u201C"), {}},
        {QStringLiteral("milk   \"red   apples\""), {QStringLiteral("milk"), QStringLiteral("red apples")}},
        {QStringLiteral("say\"hello world\"now"), {QStringLiteral("say"), QStringLiteral("hello world"), QStringLiteral("now")}},
        {QStringLiteral("a \"never closed  phrase"), {QStringLiteral("a"), QStringLiteral("never closed phrase")}},
        {QStringLiteral("\u201Cone two\" three"), {QStringLiteral("one two"), QStringLiteral("three")}},
        {QStringLiteral("\u201Cone two\u201C three"), {QStringLiteral("one two"), QStringLiteral("three")}},
        {QStringLiteral("tea tea"), {QStringLiteral("tea"), QStringLiteral("tea")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchTerms(c.query), c.terms) << c.query.toStdString();
}

TEST(NoteSearchText, FoldingMatchesCaseDiacriticsWidthAndQuotes)
{
    struct Case {
        QString text;
        QString term;
        bool found;
    };
    const std::vector<Case> cases{
        {QStringLiteral("CAFÉ"), QStringLiteral("cafe"), true},
        {QStringLiteral("\uFF21\uFF22\uFF23"), QStringLiteral("abc"), true},
        {QStringLiteral("rock \u2019n roll"), QStringLiteral("rock 'n"), true},
        {QStringLiteral("rock 'n roll"), QStringLiteral("rock \u2019n"), true},
        {QStringLiteral("\u201Cquoted\u201D"), QStringLiteral("\"quoted\""), true},
        {QStringLiteral("low \u201Equote"), QStringLiteral("\"quote"), false},
        {QStringLiteral("café"), QStringLiteral("cafes"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchFolded(c.text).contains(searchFolded(c.term)), c.found) << c.text.toStdString();
    EXPECT_EQ(straighteningQuotes(QStringLiteral("\u2018a\u2019 \u02BC \u201Cb\u201D")), QStringLiteral("'a' ' \"b\""));
    EXPECT_TRUE(containsEveryTerm(QStringLiteral("anything"), {}));
}

TEST(NoteSearchText, SnippetsCutAtWhiteSpaceAndMarkWhatWasLeftOut)
{
    const QString longLead = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa target");
    const QString longTail = QStringLiteral("target one two three four five six seven eight nine ten eleven twelve thirteen");
    struct Case {
        const char* name;
        QString body;
        QStringList terms;
        std::optional<NoteMatchContext> expected;
    };
    const std::vector<Case> cases{
        {"line breaks collapse", QStringLiteral("one\n\n\ntwo"), {QStringLiteral("two")},
         NoteMatchContext{QStringLiteral("one "), QStringLiteral("two"), QString()}},
        {"lead cut at a word", longLead, {QStringLiteral("target")},
         NoteMatchContext{QStringLiteral("\u2026theta iota kappa "), QStringLiteral("target"), QString()}},
        {"trail cut at a word", longTail, {QStringLiteral("target")},
         NoteMatchContext{QString(), QStringLiteral("target"),
                          QStringLiteral(" one two three four five six seven eight nine ten eleven\u2026")}},
        {"earliest match wins", QStringLiteral("b a"), {QStringLiteral("a"), QStringLiteral("b")},
         NoteMatchContext{QString(), QStringLiteral("b"), QStringLiteral(" a")}},
        {"longer at the same place", QStringLiteral("apple pie"), {QStringLiteral("app"), QStringLiteral("apple")},
         NoteMatchContext{QString(), QStringLiteral("apple"), QStringLiteral(" pie")}},
        {"shows the body's own quote", QStringLiteral("it\u2019s here"), {QStringLiteral("it's")},
         NoteMatchContext{QString(), QStringLiteral("it\u2019s"), QStringLiteral(" here")}},
        {"no match", QStringLiteral("nothing"), {QStringLiteral("zzz")}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchContext(c.body, c.terms, 20, 60), c.expected) << c.name;
}

TEST(NoteSearchText, TheBodyFollowsTheTitleAndOneSpace)
{
    EXPECT_EQ(bodyText(QStringLiteral("Title body text"), QStringLiteral("Title")), QStringLiteral("body text"));
    EXPECT_FALSE(bodyText(QStringLiteral("Title "), QStringLiteral("Title")));
    EXPECT_FALSE(bodyText(QStringLiteral("Other body"), QStringLiteral("Title")));
    EXPECT_EQ(collapsingWhitespace(QStringLiteral("a \n\t b"), 0, 6), QStringLiteral("a b"));
}

} // namespace NoteSearchTextTests
