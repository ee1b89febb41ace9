// Plan actions over a store whose disk refuses reads: a change that must find its to-do first
// writes nothing, registers no undo step, records no analytics event and beeps; once the disk
// reads, the same change lands with its undo.

#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacTodoRepeatMenu.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <functional>

namespace PlanActionsFailedReadTests {
using namespace tev;
using tev::plantest::PlanActionsTest;
using tev::storetest::WriteRefusingVfs;

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDisk = (WriteRefusingVfs::instance(), true);

struct PlanFailedReads : PlanActionsTest {
    ~PlanFailedReads() override { WriteRefusingVfs::instance().setRefusingReads(false); }
};

TEST_F(PlanFailedReads, AChangeWhoseToDoCannotBeReadWritesNothingAndRegistersNoUndo)
{
    ASSERT_TRUE(refusingDisk);
    const Date day = at(2025, 3, 5);
    struct Change {
        const char* name;
        std::function<void(const Todo&)> run;
        bool startsCompleted = false;
        bool startsRepeating = false;
    };
    const std::vector<Change> changes{
        {"complete", [&](const Todo& t) { actions->toggleCompletion(DayItem::todo(t), false, day); }},
        {"uncomplete", [&](const Todo& t) { actions->toggleCompletion(DayItem::todo(t), true, day); }, true},
        {"move to another day", [&](const Todo& t) { actions->moveTodo(t, at(2025, 3, 7)); }},
        {"rename", [&](const Todo& t) { actions->renameTodo(t, QStringLiteral("Call the bank at nine")); }},
        {"edit notes", [&](const Todo& t) { actions->editTodoNotes(t, QStringLiteral("ask for Ana")); }},
        {"delete", [&](const Todo& t) { actions->deleteTodo(t); }},
        {"repeat every day", [&](const Todo& t) { actions->applyRepeatPick(MacTodoRepeatMenuPick::everyDay, t.id); }},
        {"stop repeating", [&](const Todo& t) { actions->stopRepeating(t.id); }, false, true},
        {"delete with the future", [&](const Todo& t) { actions->deleteTodoAndFuture(t); }, false, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Todo todo = addTodo(QStringLiteral("Call the bank"), day, 0);
        if (c.startsCompleted)
            todos.completeTodo(todo.id);
        if (c.startsRepeating)
            ASSERT_TRUE(todos.setRepeatRule(weekly({1, 2, 3, 4, 5, 6, 7}), todo.id));
        todo = stored(todo.id);
        const int undoSteps = undo.undoCount();
        const qsizetype events = tracked.size();
        const int beepsBefore = beeps;
        const qint64 generation = fixture.manager->localContentGeneration();
        {
            WriteRefusingVfs::ReadScope failing;
            c.run(todo);
        }
        EXPECT_EQ(undo.undoCount(), undoSteps) << "no undo step";
        EXPECT_EQ(tracked.size(), events) << "no analytics event";
        EXPECT_GT(beeps, beepsBefore) << "the person hears that nothing happened";
        EXPECT_EQ(fixture.manager->localContentGeneration(), generation) << "nothing saved";
        const Todo after = stored(todo.id);
        EXPECT_TRUE(isLive(todo.id));
        EXPECT_EQ(after.title, todo.title);
        EXPECT_EQ(after.notes, todo.notes);
        EXPECT_EQ(after.dueDate, todo.dueDate);
        EXPECT_EQ(after.isCompleted, todo.isCompleted);
        EXPECT_EQ(after.repeatSeries, todo.repeatSeries);

        c.run(todo);
        EXPECT_GT(undo.undoCount(), undoSteps) << "the same change lands once the disk reads";
    }
}

TEST_F(PlanFailedReads, AReorderOverAnUnreadRowWritesNoOrder)
{
    const Date day = at(2025, 3, 5);
    const Todo a = addTodo(QStringLiteral("A"), day, 0);
    const Todo b = addTodo(QStringLiteral("B"), day, 1);
    const std::vector<DayItem> swapped{DayItem::todo(b), DayItem::todo(a)};
    {
        WriteRefusingVfs::ReadScope failing;
        EXPECT_FALSE(dayOrder.applyOrder(swapped, day, false));
    }
    EXPECT_EQ(titlesOn(day), (QStringList{"A:0", "B:1"}));
    EXPECT_TRUE(dayOrder.applyOrder(swapped, day, false));
    EXPECT_FALSE(dayOrder.applyOrder(swapped, day, false)) << "the same order again changes nothing";
    EXPECT_EQ(titlesOn(day).first(), QStringLiteral("B:0"));
}

} // namespace PlanActionsFailedReadTests
