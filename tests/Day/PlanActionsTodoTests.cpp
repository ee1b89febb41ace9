#include "PlanActionsTestSupport.h"

namespace PlanActionsTodoTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

using PlanTodos = PlanActionsTest;

TEST_F(PlanTodos, LineTitles)
{
    const struct {
        QString line;
        std::optional<QString> title;
    } cases[] = {
        {QStringLiteral("  Buy milk  "), QStringLiteral("Buy milk")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {QStringLiteral("one") + QChar(0x2028) + QStringLiteral("two"), QStringLiteral("one two")},
        {QStringLiteral("x\ry\u0085z"), QStringLiteral("x y z")},
        {QStringLiteral("in\tside  kept"), QStringLiteral("in\tside  kept")},
        {QStringLiteral(" \n "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(MacPlanActions::lineTitle(c.line), c.title);
    }
}

TEST_F(PlanTodos, DroppedLinesAppendToTheDayAsOneUndoStep)
{
    const Date day = at(2025, 3, 5, 15);
    // The day's highest order is an event state's 4.
    const auto meeting = event(QStringLiteral("meeting"), at(2025, 3, 5, 9));
    dayOrder.insertEventState(meeting, at(2025, 3, 5), 4, false);
    addTodo(QStringLiteral("old"), at(2025, 3, 5), 2);

    const auto made = actions->addTodos({QStringLiteral("first"), QStringLiteral("  "), QStringLiteral("second"),
                                         QString(), QStringLiteral("third")},
                                        day);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(titlesOn(day), (QStringList{"old:2", "first:5", "second:6", "third:7"}));
    EXPECT_EQ(made[0].dueDate, at(2025, 3, 5));
    EXPECT_FALSE(made[0].isCompleted);
    EXPECT_EQ(actions->mutationEpoch(), 3);
    EXPECT_EQ(actions->eventMutationEpoch(), 0);
    EXPECT_EQ(tracked, QStringList(3, QStringLiteral("todo_created mac")));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Dos"));
    EXPECT_EQ(undo.undoActionUserInfoValue(planUndoSectionKey).toString(), QStringLiteral("today"));

    undo.undo();
    for (const auto& todo : made) {
        EXPECT_FALSE(isLive(todo.id));
        EXPECT_TRUE(todos.todoRowIncludingDeleted(todo.id).value()->needsSync());
    }
    undo.redo();
    EXPECT_EQ(titlesOn(day), (QStringList{"old:2", "first:5", "second:6", "third:7"}));

    // A redo whose row is live again (or gone) beeps for it and changes nothing.
    undo.undo();
    actions->restoreTodo(made[1].id);
    beeps = 0;
    undo.redo();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Dos"));
}

TEST_F(PlanTodos, SingleAndBlankLines)
{
    EXPECT_TRUE(actions->addTodos({}, at(2025, 3, 5)).empty());
    EXPECT_TRUE(actions->addTodos({QStringLiteral(" \n ")}, at(2025, 3, 5)).empty());
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(actions->mutationEpoch(), 0);

    const auto made = actions->addTodos({QStringLiteral("  Buy milk  ")}, at(2025, 3, 6, 15));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(stored(made[0].id).title, QStringLiteral("Buy milk"));
    EXPECT_EQ(stored(made[0].id).sortOrder, 0);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Do"));
}

TEST_F(PlanTodos, EditsOfThePopUpUndoAsOneStep)
{
    const Todo a = addTodo(QStringLiteral("A"), at(2025, 3, 5), 0);
    const Todo x = addTodo(QStringLiteral("X"), at(2025, 3, 5), 1);
    addTodo(QStringLiteral("B"), at(2025, 3, 5), 2);
    const Todo y = addTodo(QStringLiteral("Y"), at(2025, 3, 6), 0);

    actions->applyTodoEdits(x, QStringLiteral("  Call the florist \n"), QStringLiteral(" bring cash "), at(2025, 3, 6, 12));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit To-Do"));
    EXPECT_EQ(stored(x.id).title, QStringLiteral("Call the florist"));
    EXPECT_EQ(stored(x.id).notes, QStringLiteral("bring cash"));
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), (QStringList{"Y:0", "Call the florist:1"}));

    undo.undo();
    EXPECT_EQ(stored(x.id).title, QStringLiteral("X"));
    EXPECT_EQ(stored(x.id).notes, std::nullopt);
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"A:0", "X:1", "B:2"}));
    undo.redo();
    EXPECT_EQ(stored(x.id).title, QStringLiteral("Call the florist"));
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), (QStringList{"Y:0", "Call the florist:1"}));

    // Nothing to change registers nothing: a blank or equal title, notes of white space only
    // on a to-do without notes, an edit with nothing given.
    const int steps = undo.undoCount();
    actions->renameTodo(a, QStringLiteral("   "));
    actions->renameTodo(a, QStringLiteral(" A "));
    actions->editTodoNotes(a, QStringLiteral(" \n"));
    actions->applyTodoEdits(a, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(undo.undoCount(), steps);
    EXPECT_EQ(beeps, 0);

    // Undo of an edit whose to-do is gone beeps.
    actions->renameTodo(y, QStringLiteral("Z"));
    actions->deleteTodo(stored(y.id), false);
    undo.undo();
    EXPECT_EQ(beeps, 1);
}

TEST_F(PlanTodos, DuplicatesSitRightAfterTheirSources)
{
    const Date day = at(2025, 3, 5);
    Todo a = addTodo(QStringLiteral("A"), day, 0);
    const Todo b = addTodo(QStringLiteral(" B\n"), day, 1);
    const Todo c = addTodo(QStringLiteral("C"), day, 2);
    auto row = todos.todoRow(a.id).value();
    row->setNotes(QStringLiteral(" note "));
    row->setIsCompleted(true);
    row->setCompletedAt(clock.now());
    row->setRepeatSeries(Uuid::create());
    fixture.manager->save(SaveOrigin::local);
    a = stored(a.id);

    std::vector<MacPlanSetRow> rows;
    for (const auto& todo : {a, b, c})
        rows.push_back({DayItem::todo(todo), todo.isCompleted, day});
    const auto actives = [&](Date) {
        std::vector<DayItem> items;
        for (const auto& todo : actions->planTodos(day))
            items.push_back(DayItem::todo(todo));
        return items;
    };
    actions->duplicateRows(rows, actives);
    const auto listed = actions->planTodos(day);
    QStringList titles;
    for (const auto& todo : listed)
        titles.append(todo.title);
    EXPECT_EQ(titles, (QStringList{"A", "A", " B\n", " B\n", "C", "C"}));
    const Todo& copy = listed[1];
    EXPECT_NE(copy.id, a.id);
    EXPECT_EQ(copy.notes, QStringLiteral(" note "));
    EXPECT_FALSE(copy.isCompleted);
    EXPECT_FALSE(copy.completedAt);
    EXPECT_FALSE(copy.repeatSeries);
    EXPECT_EQ(tracked, QStringList(3, QStringLiteral("todo_created duplicate")));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Duplicate"));

    undo.undo();
    EXPECT_EQ(actions->planTodos(day).size(), 3u);
    undo.redo();
    EXPECT_EQ(actions->planTodos(day).size(), 6u);

    // A source missing from the list: the copy goes to the end.
    const Todo d = addTodo(QStringLiteral("D"), day, 9);
    const auto placed = MacPlanActions::insertingCopy(DayItem::todo(copy), d, {DayItem::todo(a), DayItem::todo(copy)});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed.back().id(), DayItem::todo(copy).id());
}

TEST_F(PlanTodos, DeletesUndoAndRedo)
{
    const Todo a = addTodo(QStringLiteral("A"), at(2025, 3, 5), 0);
    actions->deleteTodo(a);
    EXPECT_FALSE(isLive(a.id));
    EXPECT_TRUE(todos.todoRowIncludingDeleted(a.id).value()->needsSync());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    undo.undo();
    EXPECT_TRUE(isLive(a.id));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Delete"));
    undo.redo();
    EXPECT_FALSE(isLive(a.id));

    // A delete that found no row registers nothing: its undo would revive a to-do that was
    // deleted elsewhere.
    const int steps = undo.undoCount();
    actions->deleteTodo(a);
    EXPECT_EQ(undo.undoCount(), steps);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(isLive(a.id));
}

} // namespace PlanActionsTodoTests
