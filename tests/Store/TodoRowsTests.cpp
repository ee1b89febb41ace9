#include "TodoStoreTestSupport.h"

#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

#include <limits>

namespace tev::storetest {
namespace {

using TodoRows = TodoStoreTest;

TEST_F(TodoRows, DayQueriesFollowTheCalendarDay)
{
    addTodo(QStringLiteral("late"), at(2025, 3, 5, 23, 59).addingSeconds(59.999));
    addTodo(QStringLiteral("midnight"), at(2025, 3, 6));
    // The 30th of March has 23 hours in Berlin.
    addTodo(QStringLiteral("short day"), at(2025, 3, 30, 23, 30));
    EXPECT_EQ(store.todoRows(at(2025, 3, 5, 12)).size(), 1u);
    EXPECT_EQ(store.todoRows(at(2025, 3, 6, 12)).front()->title(), QStringLiteral("midnight"));
    EXPECT_EQ(store.todoRows(at(2025, 3, 30, 1)).size(), 1u);
}

TEST_F(TodoRows, SortOrdersAtTheEndsOfADayNeverWrap)
{
    EXPECT_EQ(store.nextSortOrder(at(2025, 3, 5)), 0);
    EXPECT_EQ(store.topSortOrder(at(2025, 3, 5)), 0);
    addTodo(QStringLiteral("a"), at(2025, 3, 5, 9), 3);
    addTodo(QStringLiteral("b"), at(2025, 3, 5, 9), -5);
    auto state = context().insert<CDEventState>();
    state->setEventIdentifier(QStringLiteral("e"));
    state->setEventDate(at(2025, 3, 5));
    state->setEventStartTime(at(2025, 3, 5, 11));
    state->setSortOrder(12);
    fixture.manager->save(SaveOrigin::local);
    EXPECT_EQ(store.nextSortOrder(at(2025, 3, 5, 18)), 13);
    EXPECT_EQ(store.topSortOrder(at(2025, 3, 5, 18)), -6);

    Todo huge;
    huge.id = Uuid::create();
    huge.dueDate = at(2025, 3, 7, 9);
    huge.sortOrder = std::int64_t(1) << 40;
    store.insertTodo(huge);
    EXPECT_EQ(store.todoRow(huge.id).value()->sortOrder(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.nextSortOrder(at(2025, 3, 7)), std::numeric_limits<std::int32_t>::max());
    huge.id = Uuid::create();
    huge.sortOrder = -(std::int64_t(1) << 40);
    store.insertTodo(huge);
    EXPECT_EQ(store.topSortOrder(at(2025, 3, 7)), std::numeric_limits<std::int32_t>::min());
}

TEST_F(TodoRows, FetchTodosKeepsTheFirstOfDuplicateIdsAndPurgeRemovesAll)
{
    auto first = addTodo(QStringLiteral("first"), at(2025, 3, 5, 9), 1);
    auto twin = context().insert<CDTodo>();
    twin->setId(*first->id());
    twin->setTitle(QStringLiteral("twin"));
    twin->setDueDate(at(2025, 3, 6, 9));
    fixture.manager->save(SaveOrigin::local);
    const auto todos = store.fetchTodos().value();
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos.front().title, QStringLiteral("first"));
    EXPECT_TRUE(store.purgeTodo(*first->id(), false));
    EXPECT_EQ(context().count(CDTodo::fetchRequest()).valueOr(-1), 0);
}

// The launch's first read: the to-dos due in the span and every series member however far,
// live only, ordered by due date then place as the full read orders them.
TEST_F(TodoRows, ReadAroundADayTakesTheSpanAndEverySeriesInDueOrder)
{
    addTodo(QStringLiteral("second"), at(2025, 3, 5, 9), 2);
    addTodo(QStringLiteral("first"), at(2025, 3, 5, 9), 1);
    addTodo(QStringLiteral("evening"), at(2025, 3, 5, 20), -4);
    addTodo(QStringLiteral("before"), at(2025, 3, 4, 23, 59));
    addTodo(QStringLiteral("after"), at(2025, 3, 7));
    auto gone = addTodo(QStringLiteral("deleted"), at(2025, 3, 5, 10));
    gone->setMarkedAsDeleted(true);
    auto far = addTodo(QStringLiteral("series far away"), at(2024, 1, 1, 8));
    far->setRepeatSeries(Uuid::create());
    auto farGone = addTodo(QStringLiteral("deleted series"), at(2024, 1, 2, 8));
    farGone->setRepeatSeries(Uuid::create());
    farGone->setMarkedAsDeleted(true);
    fixture.manager->save(SaveOrigin::local);

    const auto titles = [](const std::vector<Todo>& todos) {
        QStringList out;
        for (const Todo& todo : todos)
            out << todo.title;
        return out;
    };
    EXPECT_EQ(titles(store.fetchTodosAround(at(2025, 3, 5), at(2025, 3, 7)).value()),
              (QStringList{QStringLiteral("series far away"), QStringLiteral("first"), QStringLiteral("second"),
                           QStringLiteral("evening")}));
    EXPECT_EQ(titles(store.fetchTodos().value()),
              (QStringList{QStringLiteral("series far away"), QStringLiteral("before"), QStringLiteral("first"),
                           QStringLiteral("second"), QStringLiteral("evening"), QStringLiteral("after")}));
}

TEST_F(TodoRows, CompletingStampsTheActOnceAndLeavesADoneTodoAlone)
{
    auto row = addTodo(QStringLiteral("t"), at(2025, 3, 5, 9));
    fixture.manager->save(SaveOrigin::local);
    store.completeTodo(*row->id());
    EXPECT_TRUE(row->isCompleted());
    EXPECT_EQ(row->completedAt(), clock.now());
    EXPECT_EQ(row->unsentActAt(), row->lastModified());
    const auto stamp = row->lastModified();
    clock.advance(60);
    store.completeTodo(*row->id());
    EXPECT_EQ(row->lastModified(), stamp);
    EXPECT_EQ(store.completedTodoCount().value(), 1);
}

TEST_F(TodoRows, EditsMarkActsOnlyForRealContentChanges)
{
    auto row = addTodo(QStringLiteral("Call"), at(2025, 3, 5, 9), 4);
    store.updateTodo(*row->id(), QStringLiteral("Call "), std::nullopt, at(2025, 3, 5, 15));
    EXPECT_EQ(row->title(), QStringLiteral("Call "));
    EXPECT_FALSE(row->unsentActAt());
    EXPECT_EQ(row->sortOrder(), 4); // same day keeps its place
    store.updateTodo(*row->id(), QStringLiteral("Call "), QStringLiteral("   "), at(2025, 3, 5, 15));
    EXPECT_FALSE(row->unsentActAt());
    store.updateTodo(*row->id(), QStringLiteral("Call Anna"), std::nullopt, at(2025, 3, 5, 15));
    EXPECT_EQ(row->unsentActAt(), row->lastModified());
    EXPECT_FALSE(store.updateTodo(Uuid::create(), QStringLiteral("x"), std::nullopt, clock.now()));
}

TEST_F(TodoRows, MovingAnOccurrenceOffItsDayClearsThatDay)
{
    auto row = addTodo(QStringLiteral("Run"), at(2025, 3, 5, 9));
    store.setRepeatRule(weekly({2}), *row->id());
    auto tenth = seriesRows(*row->id())[1];
    addTodo(QStringLiteral("other"), at(2025, 3, 11, 9), 7);
    store.updateTodo(*tenth->id(), QStringLiteral("Run"), std::nullopt, at(2025, 3, 11, 9));
    EXPECT_EQ(tenth->sortOrder(), 8);
    const auto cleared =
        clearedRepeatDays(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::clearedDaysPrefix), defaults());
    EXPECT_TRUE(cleared.value(*row->id()).count(day(2025, 3, 10)));
}

} // namespace
} // namespace tev::storetest
