#include "TodoStoreTestSupport.h"

#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

namespace tev::storetest {
namespace {

using SeriesEdits = TodoStoreTest;

TEST_F(SeriesEdits, DeletingThisAndFutureStopsTheSeriesFromThatDay)
{
    auto first = addTodo(QStringLiteral("Run"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2, 5}), series); // 6th, 10th, 13th, 17th
    auto rows = seriesRows(series);
    ASSERT_EQ(rows.size(), 5u);
    auto thirteenth = rows[3];
    store.completeTodo(*thirteenth->id());

    store.deleteOccurrenceAndFuture(*rows[2]->id()); // the 10th
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 6), day(2025, 3, 13)}));
    EXPECT_FALSE(store.repeatRule(series));
    for (const auto& pair : store.seriesRuleRows(series)) {
        if (pair.rule.isNever()) {
            EXPECT_EQ(pair.rule.stoppedFrom(), day(2025, 3, 10));
        }
    }
    EXPECT_FALSE(store.refreshRepeatWindow());
    EXPECT_EQ(seriesRows(series).size(), 3u);
}

TEST_F(SeriesEdits, DeletingThisAndFutureFromThePastKeepsTheDaysBeforeToday)
{
    clock.set(at(2025, 3, 1, 10));
    auto first = addTodo(QStringLiteral("Run"), at(2025, 3, 1, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({1, 2, 3, 4, 5, 6, 7}), series);
    clock.set(at(2025, 3, 5, 10));
    store.deleteOccurrenceAndFuture(series); // from the 1st
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 2), day(2025, 3, 3), day(2025, 3, 4)}));
}

TEST_F(SeriesEdits, ReleasingTheRuleCarrierHandsTheRuleOn)
{
    auto first = addTodo(QStringLiteral("Read"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({4}), series); // 5th (carrier), 12th
    auto twelfth = seriesRows(series)[1];
    // The copy carries a rule of the same stamp: deleting the carrier hands nothing on.
    store.releaseSeriesOccurrence(first);
    first->setMarkedAsDeleted(true);
    fixture.manager->save(SaveOrigin::local);
    EXPECT_EQ(seriesRows(series).size(), 1u);
    EXPECT_TRUE(store.repeatRule(*twelfth->id()));

    // Deleting the last carrier lays the next occurrence down, carrying the rule.
    clock.set(at(2025, 3, 12, 10));
    store.releaseSeriesOccurrence(twelfth);
    twelfth->setMarkedAsDeleted(true);
    fixture.manager->save(SaveOrigin::local);
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 19)}));
    EXPECT_TRUE(store.seriesRule(series));
    const auto spent = spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults());
    EXPECT_TRUE(spent.contains(*twelfth->id()));
}

TEST_F(SeriesEdits, DeletingTheStopCarrierPassesTheStopToTheLatestRow)
{
    auto first = addTodo(QStringLiteral("Stop"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2}), series);
    store.stopSeries(series);
    const auto rows = seriesRows(series); // the 5th only: copies after it went
    ASSERT_EQ(rows.size(), 1u);
    auto extra = addTodo(QStringLiteral("Stop"), at(2025, 3, 8, 9));
    extra->setRepeatSeries(series);
    fixture.manager->save(SaveOrigin::local);
    store.releaseSeriesOccurrence(first);
    EXPECT_EQ(extra->repeatJSON(), first->repeatJSON());
}

TEST_F(SeriesEdits, RenameCarriesForwardOnlyToMatchingOpenOccurrences)
{
    auto first = addTodo(QStringLiteral("Run"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2, 5}), series); // 6th, 10th, 13th, 17th
    auto rows = seriesRows(series);
    rows[3]->setTitle(QStringLiteral("Run!"));
    store.completeTodo(*rows[4]->id());
    store.updateTodo(*rows[1]->id(), QStringLiteral("Jog"), std::nullopt, *rows[1]->dueDate());
    EXPECT_EQ(rows[0]->title(), QStringLiteral("Run"));
    EXPECT_EQ(rows[2]->title(), QStringLiteral("Jog"));
    EXPECT_EQ(rows[2]->quietTitleBase(), QStringLiteral("Run"));
    EXPECT_EQ(rows[3]->title(), QStringLiteral("Run!"));
    EXPECT_EQ(rows[4]->title(), QStringLiteral("Run"));

    // Renaming a past occurrence leaves later ones alone.
    clock.set(at(2025, 3, 7, 10));
    store.updateTodo(*rows[0]->id(), QStringLiteral("Sprint"), std::nullopt, *rows[0]->dueDate());
    EXPECT_EQ(rows[2]->title(), QStringLiteral("Jog"));
}

TEST_F(SeriesEdits, LosingATodoToTheCloudRecordsItOnce)
{
    auto first = addTodo(QStringLiteral("Lost"), at(2025, 3, 5, 9));
    const Uuid series = *first->id();
    store.setRepeatRule(weekly({2}), series);
    auto tenth = seriesRows(series)[1];
    tenth->setMarkedAsDeleted(true);
    store.noteTodoLostToCloud(*tenth->id());
    EXPECT_TRUE(takeSeriesThatLostATodo(defaults()).isEmpty());
    EXPECT_TRUE(spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults())
                    .contains(*tenth->id()));
    store.noteTodoLostToCloud(*first->id());
    EXPECT_EQ(takeSeriesThatLostATodo(defaults()), QSet<Uuid>{series});
}

} // namespace
} // namespace tev::storetest
