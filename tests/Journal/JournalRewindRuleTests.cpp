#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Journal/MacJournalRewindRule.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

// Entries around an open day of 10 March 2026 in UTC.
struct JournalRewindRuleTest : ::testing::Test {
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
    Date open = Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC));

    JournalEntryListItem entry(QDate day, const QString& words, std::optional<QString> kind = std::nullopt, int minute = 0)
    {
        JournalEntryListItem item;
        item.id = Uuid::create();
        item.date = Date::fromQDateTime(QDateTime(day, QTime(0, 0), Qt::UTC));
        item.createdAt = item.date.addingSeconds(20 * 3600 + minute * 60);
        item.lastModified = item.createdAt;
        item.plainText = words;
        item.promptKind = std::move(kind);
        return item;
    }
    static QStringList words(const std::vector<JournalEntryListItem>& items)
    {
        QStringList out;
        for (const auto& item : items)
            out.append(item.plainText);
        return out;
    }
};

} // namespace

// Tonight's answers and blank ones count in the figures but are neither written days nor
// results; last year's March is not this month.
TEST_F(JournalRewindRuleTest, FiguresCountEverythingWhileMarksAndResultsKeepPastWords)
{
    EXPECT_EQ(MacJournalRewindRule::figures({}, open, calendar), MacJournalRewindRule::Figures{});
    const std::vector<JournalEntryListItem> entries = {
        entry(QDate(2026, 3, 10), "tonight", QStringLiteral("hardest")),
        entry(QDate(2026, 3, 9), "train", QStringLiteral("hardest")),
        entry(QDate(2026, 3, 9), "dinner", QStringLiteral("best")),
        entry(QDate(2026, 3, 2), " \n ", QStringLiteral("best")),
        entry(QDate(2025, 3, 20), "last year", QStringLiteral("grateful")),
    };
    EXPECT_EQ(MacJournalRewindRule::figures(entries, open, calendar), (MacJournalRewindRule::Figures{5, 4, 3}));
    const auto past = MacJournalRewindRule::pastWrittenEntries(entries, open, calendar);
    EXPECT_EQ(words(past), (QStringList{"train", "dinner", "last year"}));
    const std::set<Date> marked = MacJournalRewindRule::writtenDays(past, calendar);
    EXPECT_EQ(marked.size(), 2u);
    EXPECT_FALSE(marked.contains(open));
    EXPECT_EQ(words(MacJournalRewindRule::searchResults(entries, open, calendar)),
              (QStringList{"train", "dinner", "last year"}));
}

// Newest day first, each day in question order (grateful made first still follows hardest and
// best; the margin answer after grateful; no kind last); three days open three headings.
TEST_F(JournalRewindRuleTest, ResultsRunNewestDayFirstInQuestionOrder)
{
    const std::vector<JournalEntryListItem> matches = {
        entry(QDate(2026, 3, 1), "old"),
        entry(QDate(2026, 3, 8), "no kind", std::nullopt, 0),
        entry(QDate(2026, 3, 8), "mind", QStringLiteral("mind"), 1),
        entry(QDate(2026, 3, 8), "grateful", QStringLiteral("grateful"), 2),
        entry(QDate(2026, 3, 8), "best", QStringLiteral("best"), 3),
        entry(QDate(2026, 3, 8), "hardest", QStringLiteral("hardest"), 4),
        entry(QDate(2026, 3, 9), "yesterday", QStringLiteral("best")),
    };
    const auto results = MacJournalRewindRule::searchResults(matches, open, calendar);
    EXPECT_EQ(words(results), (QStringList{"yesterday", "hardest", "best", "grateful", "mind", "no kind", "old"}));
    const auto days = MacJournalRewindRule::resultDays(results, calendar);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[1].entries.size(), 5u);
    const auto items = MacJournalRewindRule::resultItems(results, calendar);
    ASSERT_EQ(items.size(), 7u);
    std::vector<int> opensDay, opensList;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[size_t(i)].opensDay)
            opensDay.push_back(i);
        if (items[size_t(i)].opensList)
            opensList.push_back(i);
    }
    EXPECT_EQ(opensDay, (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(opensList, (std::vector<int>{0}));
    EXPECT_TRUE(MacJournalRewindRule::resultItems({}, calendar).empty());
}

TEST_F(JournalRewindRuleTest, AnswerPositionFollowsTheRecordsCards)
{
    const auto best = entry(QDate(2026, 3, 9), "best", QStringLiteral("best"), 0);
    const auto hardest = entry(QDate(2026, 3, 9), "hardest", QStringLiteral("hardest"), 1);
    const auto blank = entry(QDate(2026, 3, 9), "  ", QStringLiteral("grateful"), 2);
    const std::vector<JournalEntryListItem> day = {best, hardest, blank};
    EXPECT_EQ(MacJournalRewindRule::answerPosition(best.id, day), (MacJournalRewindRule::AnswerPosition{1, true}));
    EXPECT_EQ(MacJournalRewindRule::answerPosition(hardest.id, day), (MacJournalRewindRule::AnswerPosition{0, true}));
    // An emptied answer or one deleted: not among the cards.
    EXPECT_EQ(MacJournalRewindRule::answerPosition(blank.id, day), (MacJournalRewindRule::AnswerPosition{0, false}));
    EXPECT_EQ(MacJournalRewindRule::answerPosition(Uuid::create(), day), (MacJournalRewindRule::AnswerPosition{0, false}));
}

// The snippet counts grapheme clusters, never cuts inside a word or a cluster, and keeps the
// whole text when the match comes early or no white space offers a cut.
TEST_F(JournalRewindRuleTest, SnippetsStartAtAWordNearTheFirstMatch)
{
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // one cluster, two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");           // one cluster, a combining mark
    struct Case {
        const char* name;
        QString text;
        QString shown;
        bool cut;
    };
    const QString sixty = QStringLiteral("word ").repeated(12);
    const std::vector<Case> cases = {
        {"60 before the match", sixty + "train", sixty + "train", false},
        {"61 before the match", "x" + sixty + "train", QStringLiteral("\u2026word word word word train"), true},
        {"no white space before it", QString("x").repeated(80) + "train", QString("x").repeated(80) + "train", false},
        {"white space only before the start point", QString("x").repeated(10) + " " + QString("y").repeated(70) + "train",
         QStringLiteral("\u2026") + QString("y").repeated(70) + "train", true},
        {"emoji count as one", grin.repeated(35) + " train", grin.repeated(35) + " train", false},
        {"emoji at the cut", grin.repeated(40) + " " + grin.repeated(23) + "train",
         QStringLiteral("\u2026") + grin.repeated(23) + "train", true},
        {"a combining mark at the cut", accented.repeated(40) + " " + accented.repeated(23) + "train",
         QStringLiteral("\u2026") + accented.repeated(23) + "train", true},
        {"no match", "x" + sixty + "plane", "x" + sixty + "plane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snippet = MacJournalRewindRule::snippet(c.text, QStringLiteral(" Train "));
        EXPECT_EQ(snippet.text, c.shown);
        EXPECT_EQ(snippet.cut, c.cut);
    }
}
