#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacTodoRepeatMenu.h"
#include "TevMac/Day/MacTodoRepeatWrites.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Store/TodoStamps.h"

#include <QMenu>

namespace RepeatWritesTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

const TodoRepeatChoice everyDay = TodoRepeatChoice::weekly({1, 2, 3, 4, 5, 6, 7});

// Wednesday 2025-03-05 10:00 in Berlin; the repeat window runs through the 18th.
class RepeatWrites : public PlanActionsTest {
protected:
    TodoRepeatChoice choiceOf(const Uuid& id) { return MacTodoRepeatWrites::seriesChoice(todos, id); }
    // Live rows of the to-do's series other than the to-do, by day.
    std::vector<Todo> copies(const Uuid& id)
    {
        std::vector<Todo> result;
        const auto own = todos.todoRowIncludingDeleted(id).value();
        if (!own || !own->repeatSeries())
            return result;
        for (const auto& row : seriesRows(*own->repeatSeries()))
            if (*row->id() != id)
                result.push_back(TodoStore::todoValue(*row));
        return result;
    }
    Todo repeating(const QString& title, const TodoRepeatChoice& choice)
    {
        const Todo todo = addTodo(title, at(2025, 3, 5), 0);
        MacTodoRepeatWrites::apply(todos, choice, todo.id, std::nullopt).value();
        return stored(todo.id);
    }
};

TEST(RepeatWritesDifference, SnapshotsCompareById)
{
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create(), d = Uuid::create(), e = Uuid::create();
    const Date day1 = Date::fromSecondsSince1970(1000), day2 = Date::fromSecondsSince1970(2000);
    const std::vector<MacTodoSeriesRow> before{
        {a, QStringLiteral("A"), day1, false}, {a, QStringLiteral("A"), day1, true}, // the first of one id decides
        {b, QStringLiteral("B"), day1, false}, {c, QStringLiteral("C"), day2, true},
        {d, QStringLiteral("D"), day2, false}};
    const std::vector<MacTodoSeriesRow> after{
        {d, QStringLiteral("D"), day2, false},          // unchanged
        {c, QStringLiteral("C"), day2, false},          // revived
        {b, QStringLiteral("B"), day1, true},           // taken
        {a, QStringLiteral("A2"), day1, false},         // renamed
        {e, QStringLiteral("E"), Date::distantPast(), false}, // new, no day: first
        {Uuid::create(), QStringLiteral("gone"), day1, true}};
    const MacTodoRepeatWrites writes(before, after);
    EXPECT_EQ(writes.taken, std::vector<Uuid>{b});
    EXPECT_EQ(writes.laid, (std::vector<Uuid>{e, c}));
    EXPECT_EQ(writes.renamed, (std::vector<MacTodoRepeatWrites::Renamed>{{a, "A", "A2"}}));
    EXPECT_EQ(MacTodoRepeatWrites({}, {}), MacTodoRepeatWrites());
}

TEST_F(RepeatWrites, ApplyingLaysDownAndOtherWritesNothing)
{
    const Todo single = addTodo(QStringLiteral("Water plants"), at(2025, 3, 5), 0);
    ASSERT_EQ(MacTodoRepeatWrites::seriesRows(todos, single.id).value().size(), 1u);
    EXPECT_EQ(MacTodoRepeatWrites::apply(todos, TodoRepeatChoice::other(), single.id, std::nullopt).value(), MacTodoRepeatWrites());

    const auto writes = MacTodoRepeatWrites::apply(todos, everyDay, single.id, std::nullopt).value();
    EXPECT_EQ(choiceOf(single.id), everyDay);
    EXPECT_EQ(writes.laid.size(), copies(single.id).size());
    EXPECT_EQ(copies(single.id).size(), 13u);
    EXPECT_TRUE(writes.taken.empty());
}

TEST_F(RepeatWrites, NewRepeatingTodoUndoesAndRedoesInOneStep)
{
    const auto made = actions->createTodo(QStringLiteral(" Stretch\nat noon "), std::nullopt, at(2025, 3, 5), everyDay);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, QStringLiteral("Stretch at noon"));
    EXPECT_TRUE(made->repeatSeries);
    EXPECT_EQ(copies(made->id).size(), 13u);
    EXPECT_EQ(tracked, (QStringList{"todo_created mac", "todo_repeat_set create"}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Do"));

    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(isLive(made->id));
    EXPECT_TRUE(copies(made->id).empty());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("New To-Do"));

    undo.redo();
    EXPECT_TRUE(isLive(made->id));
    EXPECT_EQ(choiceOf(made->id), everyDay);
    EXPECT_EQ(copies(made->id).size(), 13u);
    EXPECT_EQ(beeps, 0);

    EXPECT_FALSE(actions->createTodo(QStringLiteral(" \n "), std::nullopt, at(2025, 3, 5), everyDay));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Do"));
}

TEST_F(RepeatWrites, SeveralLinesRepeatOnlyTheLast)
{
    const auto added = actions->addTodos({QStringLiteral("Rent"), QStringLiteral(" "), QStringLiteral("Bills")},
                                         at(2025, 3, 5), TodoRepeatChoice::monthly(5));
    ASSERT_EQ(added.made.size(), 2u);
    EXPECT_TRUE(added.repeated);
    EXPECT_EQ(choiceOf(added.made[0].id), TodoRepeatChoice::never());
    EXPECT_EQ(choiceOf(added.made[1].id), TodoRepeatChoice::monthly(5));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Dos"));
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(isLive(added.made[0].id));
    EXPECT_FALSE(isLive(added.made[1].id));

    const auto plain = actions->addTodos({QStringLiteral("One")}, at(2025, 3, 5), TodoRepeatChoice::never());
    EXPECT_EQ(plain.made.size(), 1u);
    EXPECT_FALSE(plain.repeated);
}

TEST_F(RepeatWrites, SaveWithNewChoiceAndDayUndoesBetweenOldNeighbours)
{
    addTodo(QStringLiteral("A"), at(2025, 3, 5), 0);
    const Todo b = addTodo(QStringLiteral("B"), at(2025, 3, 5), 1);
    addTodo(QStringLiteral("C"), at(2025, 3, 5), 2);
    addTodo(QStringLiteral("Friday"), at(2025, 3, 7), 0);

    actions->stopRepeating(b, QStringLiteral("B2"), QStringLiteral(" two "), at(2025, 3, 7), TodoRepeatChoice::weekly({6}),
                           QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Edit To-Do"));
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"A:0", "C:2"}));
    EXPECT_EQ(stored(b.id).title, QStringLiteral("B2"));
    EXPECT_EQ(stored(b.id).notes, QStringLiteral("two"));
    EXPECT_EQ(choiceOf(b.id), TodoRepeatChoice::weekly({6}));
    EXPECT_EQ(copies(b.id).size(), 1u); // Friday the 14th
    EXPECT_TRUE(tracked.contains(QStringLiteral("todo_repeat_set edit")));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit To-Do"));

    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"A:0", "B:1", "C:2"}));
    EXPECT_EQ(stored(b.id).notes, std::nullopt);
    EXPECT_EQ(choiceOf(b.id), TodoRepeatChoice::never());
    EXPECT_TRUE(copies(b.id).empty());

    undo.redo();
    EXPECT_EQ(stored(b.id).title, QStringLiteral("B2"));
    EXPECT_TRUE(Calendar::current().isDate(stored(b.id).dueDate, at(2025, 3, 7)));
    EXPECT_EQ(choiceOf(b.id), TodoRepeatChoice::weekly({6}));
    EXPECT_EQ(copies(b.id).size(), 1u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(RepeatWrites, StepsGuardAgainstChangesMadeElsewhere)
{
    const Todo todo = addTodo(QStringLiteral("Walk"), at(2025, 3, 5), 0);
    actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, todo.id);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Every Day"));
    EXPECT_EQ(tracked, QStringList{"todo_repeat_set menu"});
    // The same pick again changes nothing.
    actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, todo.id);
    EXPECT_EQ(tracked.size(), 1);

    // Changed on another device meanwhile.
    todos.setRepeatRule(TodoRepeat::weekly({2}, day(2025, 3, 5)), todo.id);
    undo.undo();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::weekly({2}));
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::weekly({2}));
    EXPECT_TRUE(undo.canUndo());
}

// Every step of a repeat change, redo steps included, names the action and the today section;
// a step left on the stack after the plan actions went away writes nothing.
TEST_F(RepeatWrites, StepsCarryNameAndSectionAndOutliveTheActions)
{
    const Todo todo = addTodo(QStringLiteral("Walk"), at(2025, 3, 5), 0);
    actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, todo.id);
    const QString section = MacUndoKeys::section();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Every Day"));
        EXPECT_EQ(undo.undoActionUserInfoValue(section).toString(), QStringLiteral("today"));
        undo.undo();
        EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::never());
        EXPECT_EQ(undo.redoActionName(), QStringLiteral("Every Day"));
        EXPECT_EQ(undo.redoActionUserInfoValue(section).toString(), QStringLiteral("today"));
        undo.redo();
        EXPECT_EQ(choiceOf(todo.id), everyDay);
    }
    actions.reset();
    undo.undo();
    EXPECT_EQ(choiceOf(todo.id), everyDay);
    EXPECT_EQ(beeps, 0);
}

// An undo takes back the copies the write laid down, but not one finished or edited since
// (here: on another device), whose words it would lose.
TEST_F(RepeatWrites, UndoKeepsLaidCopiesFinishedOrEditedSince)
{
    const Todo todo = addTodo(QStringLiteral("Read"), at(2025, 3, 5), 0);
    actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, todo.id);
    const auto laid = copies(todo.id);
    ASSERT_GE(laid.size(), 3u);
    clock.advance(60);
    {
        auto edited = todos.todoRow(laid[0].id).value();
        edited->setTitle(QStringLiteral("Read chapter 4"));
        stampEdited(*edited, clock.now());
        auto done = todos.todoRow(laid[1].id).value();
        done->setIsCompleted(true);
        todos.manager().save(SaveOrigin::local);
    }
    undo.undo();
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::never());
    EXPECT_TRUE(isLive(laid[0].id));
    EXPECT_EQ(stored(laid[0].id).title, QStringLiteral("Read chapter 4"));
    EXPECT_TRUE(isLive(laid[1].id));
    EXPECT_FALSE(isLive(laid[2].id));
}

TEST_F(RepeatWrites, DeleteAllFutureKeepsFinishedRowsAndUndoes)
{
    const Todo todo = repeating(QStringLiteral("Floss"), everyDay);
    const auto laid = copies(todo.id);
    ASSERT_EQ(laid.size(), 13u);
    {
        auto done = todos.todoRow(laid[4].id).value();
        done->setIsCompleted(true);
        todos.manager().save(SaveOrigin::local);
    }
    actions->deleteTodoAndFuture(todo);
    EXPECT_FALSE(isLive(todo.id));
    EXPECT_EQ(copies(todo.id).size(), 1u);
    EXPECT_EQ(tracked, QStringList{"todo_repeat_stopped delete"});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));

    undo.undo();
    EXPECT_TRUE(isLive(todo.id));
    EXPECT_EQ(choiceOf(todo.id), everyDay);
    EXPECT_EQ(copies(todo.id).size(), 13u);
    undo.redo();
    EXPECT_FALSE(isLive(todo.id));
    EXPECT_EQ(copies(todo.id).size(), 1u);
    EXPECT_EQ(beeps, 0);

    const Todo single = addTodo(QStringLiteral("Once"), at(2025, 3, 6), 0);
    actions->deleteTodoAndFuture(single);
    EXPECT_FALSE(isLive(single.id));
    EXPECT_EQ(tracked.size(), 1);
    undo.undo();
    EXPECT_TRUE(isLive(single.id));
}

// A rule the choices cannot show stops and is recorded, with no undo to give back.
TEST_F(RepeatWrites, RulesThatCannotBeShownStopWithoutUndo)
{
    const Todo stop = addTodo(QStringLiteral("Odd"), at(2025, 3, 5), 0);
    todos.setRepeatRule(TodoRepeat::weekly({}, day(2025, 3, 5)), stop.id);
    ASSERT_EQ(choiceOf(stop.id), TodoRepeatChoice::other());
    actions->stopRepeating(stop.id);
    EXPECT_EQ(choiceOf(stop.id), TodoRepeatChoice::never());
    EXPECT_EQ(tracked, QStringList{"todo_repeat_stopped menu"});

    const Todo gone = addTodo(QStringLiteral("Odd too"), at(2025, 3, 5), 1);
    todos.setRepeatRule(TodoRepeat::weekly({}, day(2025, 3, 5)), gone.id);
    actions->deleteTodoAndFuture(gone);
    EXPECT_FALSE(isLive(gone.id));
    EXPECT_EQ(tracked.last(), QStringLiteral("todo_repeat_stopped delete"));
    EXPECT_FALSE(undo.canUndo());

    // Never on a to-do that does not repeat: plain edits, nothing stopped.
    const Todo plain = addTodo(QStringLiteral("Plain"), at(2025, 3, 5), 2);
    actions->stopRepeating(plain, QStringLiteral("Plainer"), std::nullopt, plain.dueDate, TodoRepeatChoice::never(),
                           QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Edit To-Do"));
    EXPECT_EQ(stored(plain.id).title, QStringLiteral("Plainer"));
    EXPECT_EQ(tracked.size(), 2);
}

// Words written with a repeat change go back only where the rows still show them.
TEST_F(RepeatWrites, WordsRestoreOnlyRowsThatStillShowThem)
{
    const Todo todo = repeating(QStringLiteral("Gym"), everyDay);
    const auto words = WordsWritten::write(todos, QStringLiteral(" Gym class "), QStringLiteral(""), todo.id);
    EXPECT_FALSE(words.notes); // no notes before, none after
    ASSERT_GE(words.renamed.size(), 2u);
    EXPECT_EQ(words.renamed.front().now, QStringLiteral("Gym class"));
    const Uuid other = words.renamed.back().id;
    {
        auto row = todos.todoRow(other).value();
        row->setTitle(QStringLiteral("Swim"));
        todos.manager().save(SaveOrigin::local);
    }
    WordsWritten::restore(todos, words, true, todo.id);
    EXPECT_EQ(stored(todo.id).title, QStringLiteral("Gym"));
    EXPECT_EQ(stored(other).title, QStringLiteral("Swim"));
}

} // namespace RepeatWritesTests

namespace RepeatWritesTests {

TEST_F(RepeatWrites, SubmenuPicksAndStopGoThroughTheWrites)
{
    const Todo todo = addTodo(QStringLiteral("Bins"), at(2025, 3, 6), 0);
    QMenu menu;
    addTodoRepeatMenu(menu, todo, TodoRepeatChoice::never(), todo.dueDate, *actions);
    menu.actions().first()->menu()->actions()[1]->trigger(); // Weekdays
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::weekly({2, 3, 4, 5, 6}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Weekdays"));

    QMenu again;
    addTodoRepeatMenu(again, stored(todo.id), choiceOf(todo.id), todo.dueDate, *actions);
    again.actions().last()->trigger(); // Stop Repeating
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::never());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Stop Repeating"));
    EXPECT_EQ(tracked, (QStringList{"todo_repeat_set menu", "todo_repeat_stopped menu"}));
    undo.undo();
    EXPECT_EQ(choiceOf(todo.id), TodoRepeatChoice::weekly({2, 3, 4, 5, 6}));
}

} // namespace RepeatWritesTests

namespace RepeatWritesTests {

// A series rename undoes on the rows that still show it; followers move their clock on by a
// millisecond, not to now.
TEST_F(RepeatWrites, SeriesRenameUndoesWhereRowsStillShowIt)
{
    const Todo todo = repeating(QStringLiteral("Run"), everyDay);
    const auto laid = copies(todo.id);
    ASSERT_GE(laid.size(), 2u);
    const Date followerStamp = laid[1].lastModified;
    clock.advance(600);
    actions->renameTodo(todo, QStringLiteral("Run 5k"));
    EXPECT_EQ(stored(laid[0].id).title, QStringLiteral("Run 5k"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rename"));
    {
        auto mine = todos.todoRow(laid[0].id).value();
        mine->setTitle(QStringLiteral("Run 10k"));
        todos.manager().save(SaveOrigin::local);
    }
    undo.undo();
    EXPECT_EQ(stored(todo.id).title, QStringLiteral("Run"));
    EXPECT_EQ(stored(laid[0].id).title, QStringLiteral("Run 10k"));
    EXPECT_EQ(stored(laid[1].id).title, QStringLiteral("Run"));
    EXPECT_LT(stored(laid[1].id).lastModified, followerStamp.addingSeconds(1));
    EXPECT_GE(stored(todo.id).lastModified, clock.now());
    undo.redo();
    EXPECT_EQ(stored(laid[1].id).title, QStringLiteral("Run 5k"));
    EXPECT_EQ(beeps, 0);
}

} // namespace RepeatWritesTests
