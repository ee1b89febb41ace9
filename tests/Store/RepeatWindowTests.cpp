#include "TodoStoreTestSupport.h"

#include "TevCore/TodoRepeatSeries.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

namespace tev::storetest {
namespace {

using RepeatWindow = TodoStoreTest;

TEST_F(RepeatWindow, WeeklyRuleLaysDownItsOccurrencesAndARerunChangesNothing)
{
    // Wednesday's rule starts today: only next Wednesday lies inside the fourteen days.
    auto wednesday = addTodo(QStringLiteral("Run"), at(2025, 3, 5, 9));
    ASSERT_TRUE(store.setRepeatRule(weekly({4}), *wednesday->id()));
    const Uuid series = *wednesday->id();
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 12)}));

    // A Monday rule has two occurrences in the window.
    auto monday = addTodo(QStringLiteral("Swim"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *monday->id());
    EXPECT_EQ(seriesDays(*monday->id()), (std::vector{day(2025, 3, 5), day(2025, 3, 10), day(2025, 3, 17)}));

    const auto copies = seriesRows(series);
    const auto& copy = copies.back();
    EXPECT_TRUE(copy->isRecurrenceCopy());
    EXPECT_TRUE(isUntouchedCopy(*copy));
    EXPECT_EQ(copy->title(), QStringLiteral("Run"));
    EXPECT_TRUE(copy->needsSync());
    EXPECT_EQ(*copy->id(), TodoRepeatSeries::occurrenceId(series, day(2025, 3, 12),
                                                          TodoStore::decodeRule(copy->repeatJSON())->setStamp()));
    EXPECT_EQ(TodoStore::decodeRule(copy->repeatJSON())->day, QStringLiteral("2025-03-12"));

    EXPECT_FALSE(store.refreshRepeatWindow());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(seriesRows(series).size(), 2u);

    // A day later the window reaches Wednesday the 19th.
    clock.set(at(2025, 3, 6, 10));
    EXPECT_TRUE(store.refreshRepeatWindow());
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 12), day(2025, 3, 19)}));
}

TEST_F(RepeatWindow, MonthlyRuleLaysDownTheNextOccurrenceBeyondTheWindow)
{
    auto row = addTodo(QStringLiteral("Rent"), at(2025, 3, 5, 9));
    store.setRepeatRule(TodoRepeat::monthly(25, day(2000, 1, 1)), *row->id());
    EXPECT_EQ(seriesDays(*row->id()), (std::vector{day(2025, 3, 5), day(2025, 3, 25)}));
    EXPECT_FALSE(store.refreshRepeatWindow());
}

TEST_F(RepeatWindow, ChangingTheRuleRetiresStaleCopiesAndKeepsTouchedOnes)
{
    auto row = addTodo(QStringLiteral("Gym"), at(2025, 3, 5, 9));
    const Uuid series = *row->id();
    store.setRepeatRule(weekly({2, 5}), series); // Mondays and Thursdays
    ASSERT_EQ(seriesDays(series).size(), 5u);    // 5th, 6th, 10th, 13th, 17th
    auto edited = seriesRows(series)[2];         // the 10th
    edited->setTitle(QStringLiteral("Gym (legs)"));
    stampEdited(*edited, clock.now());
    fixture.manager->save(SaveOrigin::local);

    clock.advance(60);
    // Same cadence in another order writes nothing.
    const auto before = row->repeatJSON();
    store.setRepeatRule(weekly({5, 2}), series);
    EXPECT_EQ(row->repeatJSON(), before);

    store.setRepeatRule(weekly({7}), series); // Saturdays
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 8), day(2025, 3, 10), day(2025, 3, 15)}));
    EXPECT_EQ(store.repeatRule(series)->weekdays, (std::vector<std::int64_t>{7}));
}

TEST_F(RepeatWindow, StoppingRetiresFutureCopiesAndLaysNothingAgain)
{
    auto row = addTodo(QStringLiteral("Read"), at(2025, 3, 5, 9));
    const Uuid series = *row->id();
    store.setRepeatRule(weekly({2}), series);
    const auto tenth = seriesRows(series)[1];
    ASSERT_TRUE(store.stopSeries(*tenth->id()));
    EXPECT_FALSE(store.stopSeries(*tenth->id()));
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 10)}));
    const auto stop = TodoStore::decodeRule(tenth->repeatJSON());
    EXPECT_TRUE(stop->isNever());
    EXPECT_EQ(stop->stoppedFrom(), day(2025, 3, 10));
    EXPECT_FALSE(store.repeatRule(series));
    EXPECT_FALSE(store.refreshRepeatWindow());
    EXPECT_EQ(seriesRows(series).size(), 2u);

    // Setting a rule again makes the series repeat from that row.
    clock.advance(60);
    store.setRepeatRule(weekly({2}), *tenth->id());
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 10), day(2025, 3, 17)}));
}

TEST_F(RepeatWindow, SpentAndClearedDaysAreNotLaidDownAgain)
{
    auto row = addTodo(QStringLiteral("Walk"), at(2025, 3, 5, 9));
    const Uuid series = *row->id();
    store.setRepeatRule(weekly({2}), series);
    auto tenth = seriesRows(series)[1];
    store.releaseSeriesOccurrence(tenth);
    tenth->setMarkedAsDeleted(true);
    fixture.manager->save(SaveOrigin::local);
    // The deletion syncs away; the spent id keeps it from returning.
    store.purgeTodo(*tenth->id(), false);
    EXPECT_FALSE(store.refreshRepeatWindow());
    EXPECT_EQ(seriesDays(series), (std::vector{day(2025, 3, 5), day(2025, 3, 17)}));
    const auto spent = spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults());
    EXPECT_EQ(spent.value(*tenth->id()), QStringLiteral("2025-03-10"));
}

TEST_F(RepeatWindow, OnlyUntouchedOpenCopiesAreRetired)
{
    auto row = addTodo(QStringLiteral("Walk"), at(2025, 3, 5, 9));
    const Uuid series = *row->id();
    store.setRepeatRule(weekly({2, 5}), series); // 6th, 10th, 13th, 17th
    auto rows = seriesRows(series);
    QSet<Uuid> spent;
    for (size_t i = 0; i < 4; ++i)
        spent.insert(*rows[i]->id());
    stampEdited(*rows[1], clock.now());
    store.completeTodo(*rows[2]->id());
    EXPECT_TRUE(store.retireSpentCopies(spent, Uuid::create(), clock.now()) == false);
    EXPECT_TRUE(store.retireSpentCopies(spent, series, clock.now()));
    EXPECT_FALSE(rows[1]->markedAsDeleted());
    EXPECT_FALSE(rows[2]->markedAsDeleted());
    EXPECT_FALSE(rows[0]->markedAsDeleted()); // the carrier is no recurrence copy
    EXPECT_TRUE(rows[3]->markedAsDeleted());
    EXPECT_TRUE(rows[3]->needsSync());

    // A rule without a set stamp never cleans up once the window has a build time; the copy of
    // the 17th does not belong to it and would go otherwise.
    const std::vector<TodoStore::RuleRow> unstamped{{row, weekly({7}).restarting(day(2025, 3, 5), std::nullopt)}};
    EXPECT_FALSE(store.retireStaleCopies(series, unstamped, {rows[4]}, day(2025, 3, 5), 1, clock.now()));
    EXPECT_FALSE(rows[4]->markedAsDeleted());
    EXPECT_TRUE(store.retireStaleCopies(series, unstamped, {rows[4]}, day(2025, 3, 5), 0, clock.now()));
    EXPECT_TRUE(rows[4]->markedAsDeleted());
}

TEST_F(RepeatWindow, LateCheckoutKeepsYesterdayAsToday)
{
    setLateCheckoutHour(4);
    clock.set(at(2025, 3, 6, 3, 30));
    EXPECT_EQ(plannerToday(), day(2025, 3, 5));
    clock.set(at(2025, 3, 6, 4));
    EXPECT_EQ(plannerToday(), day(2025, 3, 6));
    setLateCheckoutHour(2);
    clock.set(at(2025, 3, 6, 0, 30));
    EXPECT_EQ(plannerToday(), day(2025, 3, 5));

    // The window then starts on the 5th: a Wednesday rule set at 01:00 on Thursday keeps the 5th
    // as its own day and lays down the 12th only.
    auto row = addTodo(QStringLiteral("Late"), at(2025, 3, 5, 22));
    store.setRepeatRule(weekly({4}), *row->id());
    EXPECT_EQ(seriesDays(*row->id()), (std::vector{day(2025, 3, 5), day(2025, 3, 12)}));
    setLateCheckoutHour(0);
}

TEST_F(RepeatWindow, PastRuleRowsThin)
{
    auto row = addTodo(QStringLiteral("Daily-ish"), at(2025, 3, 5, 9));
    const Uuid series = *row->id();
    store.setRepeatRule(weekly({1, 2, 3, 4, 5, 6, 7}), series);
    // Walk five weeks forward; each day's window lays down what is missing.
    for (int d = 0; d < 35; ++d) {
        clock.advance(86400);
        store.refreshRepeatWindow();
    }
    const auto rules = store.seriesRuleRows(series);
    int pastRuleRows = 0;
    for (const auto& pair : rules)
        if (*pair.rule.startDay() < *plannerToday())
            ++pastRuleRows;
    // Fourteen past copies of the lead rule and the first of its stamp stay; the rest thin.
    EXPECT_LE(pastRuleRows, 15);
    EXPECT_GE(seriesRows(series).size(), 35u);
    EXPECT_TRUE(store.repeatRule(series));
}

TEST_F(RepeatWindow, TwoSeriesOnOneDayFollowTheirCarriersOrder)
{
    auto a = addTodo(QStringLiteral("A"), at(2025, 3, 5, 9), 1);
    auto b = addTodo(QStringLiteral("B"), at(2025, 3, 5, 9), 2);
    addTodo(QStringLiteral("plain"), at(2025, 3, 12, 9), 5);
    store.setRepeatRule(weekly({4}), *b->id());
    store.setRepeatRule(weekly({4}), *a->id());
    const auto rows = store.todoRows(at(2025, 3, 12));
    ASSERT_EQ(rows.size(), 3u);
    // The carriers' day holds only the two series, so plain to-dos set no side; A stays above B.
    QStringList titles;
    for (const auto& r : rows)
        titles.append(*r->title());
    EXPECT_LT(titles.indexOf(QStringLiteral("A")), titles.indexOf(QStringLiteral("B")));
    QSet<std::int32_t> orders;
    for (const auto& r : rows)
        orders.insert(r->sortOrder());
    EXPECT_EQ(orders.size(), 3);
}

TEST_F(RepeatWindow, UnorderedEventsMoveBelowTheRoutineUnlessTheyStoodAboveItBefore)
{
    const auto addState = [&](const char* identifier, Date start, std::int32_t order) {
        auto state = context().insert<CDEventState>();
        state->setId(Uuid::create());
        state->setEventIdentifier(QString::fromLatin1(identifier));
        state->setEventDate(Calendar::current().startOfDay(start));
        state->setEventStartTime(start);
        state->setIsAllDay(false);
        state->setSortOrder(order);
        return state;
    };
    auto carrier = addTodo(QStringLiteral("Routine"), at(2025, 3, 5, 9), 4);
    addState("standup", at(2025, 3, 5, 8), 2); // stood above the routine on the carrier's day
    auto heldState = addState("standup", at(2025, 3, 12, 8), 1);
    auto movedState = addState("lunch", at(2025, 3, 12, 12), 0);
    auto syncedState = addState("review", at(2025, 3, 12, 13), -1);
    syncedState->setSortOrderSync(2);
    fixture.manager->save(SaveOrigin::local);

    store.setRepeatRule(weekly({4}), *carrier->id());
    const auto copy = seriesRows(*carrier->id()).back();
    EXPECT_EQ(heldState->sortOrder(), 1);
    EXPECT_GT(movedState->sortOrder(), copy->sortOrder());
    EXPECT_EQ(syncedState->sortOrder(), -1);
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
} // namespace tev::storetest
