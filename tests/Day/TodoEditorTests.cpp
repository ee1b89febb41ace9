#include "Platform/Foundation/AppDefaults.h"
#include "TodoEditorTestSupport.h"

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Kit/MacActionButton.h"

#include <QTest>

namespace TodoEditorTests {
using namespace tev;
using tev::plantest::TodoEditorTest;

// Wednesday 2025-03-05 10:00 in Berlin.
class TodoEditor : public TodoEditorTest {
protected:
    Calendar calendar = Calendar::current();

    MacTodoEditorState opened(const std::optional<Todo>& todo, const std::optional<MacKeptTodoWords>& kept = {},
                              TodoRepeatChoice stored = TodoRepeatChoice::never())
    {
        return MacTodoEditorState::open(todo, at(2025, 3, 5), kept, stored, at(2025, 3, 5), calendar);
    }

    static QString confirmTitle(MacTodoEditor& e) { return e.state().foot(Calendar::current()).confirm; }
};

TEST_F(TodoEditor, FootFollowsTheState)
{
    auto fresh = opened(std::nullopt);
    EXPECT_EQ(fresh.day, at(2025, 3, 5));
    EXPECT_EQ(fresh.repeatChoice, TodoRepeatChoice::never());
    EXPECT_EQ(fresh.foot(calendar), (MacTodoEditorFoot{std::nullopt, "Cancel", "Create to-do", false, false}));
    // Day, repeat and blank words are no unsaved words.
    fresh.setDay(at(2025, 3, 9), calendar);
    fresh.repeatChoice = TodoRepeatChoice::monthly(9);
    fresh.title = QStringLiteral("  \n ");
    EXPECT_FALSE(fresh.holdsUnsavedWords(calendar));
    fresh.notes = QStringLiteral("x");
    EXPECT_TRUE(fresh.holdsUnsavedWords(calendar));
    fresh.sitting.push_back(Todo{});
    fresh.title.clear();
    EXPECT_EQ(fresh.foot(calendar), (MacTodoEditorFoot{std::nullopt, "Close", "Done", true, false}));
    fresh.title = QStringLiteral("Next");
    EXPECT_EQ(fresh.foot(calendar).confirm, QStringLiteral("Create to-do"));

    Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    todo.notes = QStringLiteral("two litres");
    auto existing = opened(todo, {}, TodoRepeatChoice::weekly({4}));
    existing.title = QStringLiteral(" Milk\n");
    existing.notes = QStringLiteral("  two litres ");
    const MacTodoEditorFoot quiet{QStringLiteral("Delete to-do"), "Close", "Complete to-do", true, false};
    EXPECT_EQ(existing.foot(calendar), quiet);
    existing.repeatChoice = TodoRepeatChoice::never();
    EXPECT_EQ(existing.foot(calendar), (MacTodoEditorFoot{std::nullopt, "Cancel changes", "Save changes", true, true}));
    existing.repeatChoice = TodoRepeatChoice::weekly({4});
    EXPECT_EQ(existing.foot(calendar), quiet);
    existing.title = QStringLiteral("   ");
    EXPECT_FALSE(existing.foot(calendar).confirmEnabled);

    todo.isCompleted = true;
    EXPECT_EQ(opened(todo).foot(calendar).confirm, QStringLiteral("Uncomplete to-do"));
}

TEST_F(TodoEditor, AFreshRepeatChoiceMovesWithTheDay)
{
    using C = TodoRepeatChoice;
    const struct {
        const char* name;
        bool existing;
        C choice;
        Date from;
        Date to;
        C expected;
    } cases[] = {
        {"weekly Monday", false, C::weekly({2}), at(2025, 3, 3), at(2025, 3, 5), C::weekly({4})},
        {"weekly Monday and Friday", false, C::weekly({2, 6}), at(2025, 3, 3), at(2025, 3, 5), C::weekly({2, 6})},
        {"monthly 15th", false, C::monthly(15), at(2025, 3, 15), at(2025, 4, 3), C::monthly(3)},
        {"monthly on another day", false, C::monthly(20), at(2025, 3, 15), at(2025, 4, 3), C::monthly(20)},
        {"opened repeating", true, C::weekly({2}), at(2025, 3, 3), at(2025, 3, 5), C::weekly({2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Todo> todo;
        if (c.existing)
            todo = addTodo(QStringLiteral("x"), c.from, 0);
        auto state = MacTodoEditorState::open(todo, c.from, {}, c.choice, c.from, calendar);
        state.repeatChoice = c.choice;
        state.setDay(c.to, calendar);
        EXPECT_EQ(state.repeatChoice, c.expected);
        EXPECT_EQ(state.day, calendar.startOfDay(c.to));
    }
}

TEST_F(TodoEditor, FollowsTheStoreWhereThePersonDidNotType)
{
    const Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto state = opened(todo);
    state.notes = QStringLiteral("mine");
    Todo elsewhere = todo;
    elsewhere.title = QStringLiteral("Oat milk");
    elsewhere.notes = QStringLiteral("theirs");
    elsewhere.dueDate = at(2025, 3, 7);
    state.follow(elsewhere, calendar);
    EXPECT_EQ(state.title, QStringLiteral("Oat milk"));
    EXPECT_EQ(state.notes, QStringLiteral("mine"));
    EXPECT_EQ(state.day, at(2025, 3, 7));

    // The stored choice moves the baseline; a choice the person changed stays.
    state.followStoredChoice(TodoRepeatChoice::monthly(7));
    EXPECT_EQ(state.repeatChoice, TodoRepeatChoice::monthly(7));
    state.repeatChoice = TodoRepeatChoice::never();
    state.followStoredChoice(TodoRepeatChoice::monthly(8));
    EXPECT_EQ(state.repeatChoice, TodoRepeatChoice::never());
    EXPECT_EQ(state.openedRepeat, TodoRepeatChoice::monthly(8));
}

TEST_F(TodoEditor, KeptWordsHoldOnlyWhatChanged)
{
    Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto state = opened(todo);
    state.notes = QStringLiteral("two litres");
    const MacKeptTodoWords kept = state.keptWords(calendar);
    EXPECT_EQ(kept.todoId, todo.id);
    EXPECT_FALSE(kept.title);
    EXPECT_FALSE(kept.day);
    EXPECT_FALSE(kept.repeating);
    EXPECT_EQ(kept.notes, QStringLiteral("two litres"));

    const auto again = opened(todo, kept);
    EXPECT_EQ(again.title, QStringLiteral("Milk"));
    EXPECT_EQ(again.notes, QStringLiteral("two litres"));
    EXPECT_TRUE(again.hasChanges(calendar));

    // A kept list in a new pop-up waits for Return.
    MacKeptTodoWords list;
    list.title = QStringLiteral("a\nb");
    const auto returned = opened(std::nullopt, list);
    EXPECT_TRUE(returned.nameHoldsReturnedList);
    EXPECT_TRUE(returned.openedOnHeldWords);
}

TEST_F(TodoEditor, ReturnMakesToDosInARow)
{
    auto e = editor(std::nullopt);
    e->nameField()->setPlainText(QStringLiteral("Buy milk"));
    e->notesPad()->setPlainText(QStringLiteral("  semi-skimmed "));
    e->submitName();
    ASSERT_EQ(e->state().sitting.size(), 1u);
    const Todo made = stored(e->state().sitting[0].id);
    EXPECT_EQ(made.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(made.notes, QStringLiteral("semi-skimmed"));
    EXPECT_EQ(made.dueDate, at(2025, 3, 5));
    EXPECT_TRUE(e->nameField()->text().isEmpty());
    EXPECT_TRUE(e->notesPad()->toPlainText().isEmpty());
    EXPECT_FALSE(e->sittingList()->isHidden());
    EXPECT_EQ(e->foot()->cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(confirmTitle(*e), QStringLiteral("Done"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New To-Do"));
    EXPECT_EQ(tracked, QStringList{QStringLiteral("todo_created mac")});
    EXPECT_EQ(closes, 0);

    // Three lines at once, in order, the notes kept for the next one.
    e->notesPad()->setPlainText(QStringLiteral("later"));
    e->takeLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Buy milk:0", "one:1", "two:2", "three:3"}));
    EXPECT_EQ(e->notesPad()->toPlainText(), QStringLiteral("later"));
    EXPECT_EQ(e->state().sitting.size(), 4u);

    // Return on a blank name closes once something was made.
    e->nameField()->setPlainText(QStringLiteral("   "));
    e->submitName();
    EXPECT_EQ(closes, 1);
}

TEST_F(TodoEditor, BlankReturnInAFreshPopUpDoesNothingAndCreateCloses)
{
    auto e = editor(std::nullopt);
    e->submitName();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(e->foot()->confirmButton()->isEnabled());
    e->nameField()->setPlainText(QStringLiteral("Post the letter"));
    e->confirmNew();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), QStringList{"Post the letter:0"});

    // Ctrl+Return from the notes makes the name and closes.
    auto other = editor(std::nullopt);
    other->nameField()->setPlainText(QStringLiteral("Water plants"));
    QTest::keyClick(other->notesPad(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Post the letter:0", "Water plants:1"}));
}

TEST_F(TodoEditor, SaveRenamesAndMovesInOneStep)
{
    const Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto e = editor(todo);
    EXPECT_EQ(confirmTitle(*e), QStringLiteral("Complete to-do"));
    e->nameField()->setPlainText(QStringLiteral("Oat milk"));
    e->setDay(at(2025, 3, 6, 15));
    EXPECT_TRUE(e->foot()->confirmIsDefault());
    e->submitName();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stored(todo.id).title, QStringLiteral("Oat milk"));
    EXPECT_EQ(stored(todo.id).dueDate, at(2025, 3, 6));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Edit To-Do"));
    undo.undo();
    EXPECT_EQ(stored(todo.id).title, QStringLiteral("Milk"));
    EXPECT_EQ(stored(todo.id).dueDate, at(2025, 3, 5));
}

TEST_F(TodoEditor, EmptiedNotesAreClearedOnSave)
{
    Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    todos.updateTodo(todo.id, todo.title, QStringLiteral("old"), todo.dueDate);
    todo = stored(todo.id);
    auto e = editor(todo);
    e->notesPad()->setPlainText(QString());
    e->saveChanges();
    EXPECT_FALSE(stored(todo.id).notes.has_value() && !stored(todo.id).notes->isEmpty());
}

TEST_F(TodoEditor, CompleteAnnouncesOnlyAChange)
{
    const Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto e = editor(todo);
    e->toggleCompleted();
    EXPECT_TRUE(stored(todo.id).isCompleted);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(closes, 1);

    // A to-do gone meanwhile changes nothing: the beep stands, nothing is announced.
    const Todo other = addTodo(QStringLiteral("Bread"), at(2025, 3, 5), 1);
    auto gone = editor(other);
    todos.updateTodo(other.id, other.title, std::nullopt, other.dueDate);
    todos.todoRow(other.id).value()->setMarkedAsDeleted(true);
    gone->toggleCompleted();
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(TodoEditor, FollowsAndClosesWithTheStore)
{
    const Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto e = editor(todo);
    actions->renameTodo(todo, QStringLiteral("Oat milk"));
    EXPECT_EQ(e->nameField()->text(), QStringLiteral("Oat milk"));
    EXPECT_EQ(closes, 0);
    actions->deleteTodo(stored(todo.id));
    EXPECT_EQ(closes, 1);
}

TEST_F(TodoEditor, DeleteDeletesAndCloses)
{
    const Todo todo = addTodo(QStringLiteral("Milk"), at(2025, 3, 5), 0);
    auto e = editor(todo);
    e->deleteTapped();
    EXPECT_FALSE(isLive(todo.id));
    EXPECT_EQ(closes, 1);
}

} // namespace TodoEditorTests

namespace TodoEditorTests {

TEST_F(TodoEditor, ForRequestKeepsTheProgramsServicesAndTakesTheRequestsOwnFields)
{
    appDefaults().removeObject(MacTodoEditor::rapidEntryTipKey); // left dismissed by an earlier test
    MacTodoEditor::Inputs services;
    services.todo = addTodo(QStringLiteral("Stale"), at(2025, 3, 5), 0); // a new-to-do request ignores it
    services.todosMade = [] { return qint64(9); };
    QStringList tips;
    services.trackTip = [&tips](const QString& tip) { tips.append(tip); };
    MacPlanEditorRequest request;
    request.kind = MacPlanEditorRequest::Kind::newTodo;
    request.day = at(2025, 3, 7);
    std::unique_ptr<MacTodoEditor> e(
        MacTodoEditor::forRequest(MacPlanEditorPresentation::of(request), *actions, [] {}, services));
    ASSERT_NE(e, nullptr);
    e->show();
    QApplication::processEvents();
    EXPECT_TRUE(e->state().isNew());
    EXPECT_EQ(e->state().day, at(2025, 3, 7));
    EXPECT_TRUE(e->showsRapidEntryTip()) << "the program's count of to-dos made";
    EXPECT_EQ(tips, QStringList{QStringLiteral("rapid_entry")});
}

TEST_F(TodoEditor, OpensForTheHostsToDoRequestsAndLooksRight)
{
    MacPlanEditorRequest request;
    request.kind = MacPlanEditorRequest::Kind::event;
    EXPECT_EQ(MacTodoEditor::forRequest(MacPlanEditorPresentation::of(request), *actions, [] {}), nullptr);

    request.kind = MacPlanEditorRequest::Kind::newTodo;
    request.day = at(2025, 3, 7);
    std::unique_ptr<MacTodoEditor> e(MacTodoEditor::forRequest(MacPlanEditorPresentation::of(request), *actions, [] {}));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->state().isNew());
    EXPECT_EQ(e->state().day, at(2025, 3, 7));

    e->resize(e->sizeHint().expandedTo(QSize(560, 420)));
    e->show();
    e->nameField()->setPlainText(QStringLiteral("Buy milk"));
    e->submitName();
    e->nameField()->setPlainText(QStringLiteral("Call the bank"));
    e->submitName();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QImage shot = e->grab().toImage();
    shot.save(QStringLiteral("/tmp/todo-editor.png"));
    // The two made rows sit under the name field, inside the card.
    const QRect rows = e->sittingList()->geometry();
    EXPECT_GT(rows.height(), 30);
    EXPECT_GT(e->sittingList()->mapTo(e.get(), QPoint(0, 0)).y(), e->nameField()->mapTo(e.get(), QPoint(0, 0)).y());
}

} // namespace TodoEditorTests

#include "TevMac/Day/TodoStreak.h"

namespace TodoEditorTests {

TEST_F(TodoEditor, StreaksShowOnlyForTheirOpenDay)
{
    const Uuid series = Uuid::create();
    Todo carrier;
    carrier.repeatSeries = series;
    carrier.repeatRuleInBlob = TodoRepeat::weekly({4}, *TodoRepeatDay::make(2025, 3, 5));
    const TodoRepeatPlan plan{{carrier}};
    Todo repeating = carrier;
    repeating.id = Uuid::create();
    Todo other;
    other.repeatSeries = Uuid::create(); // a series the plan does not carry
    Todo single;
    TodoRepeatRuns runs{*TodoRepeatDay::make(2025, 3, 4), {{series, 6}}};
    TodoRepeatRuns missing{*TodoRepeatDay::make(2025, 3, 4), {{Uuid::create(), 2}}};

    const Date at0130 = at(2025, 3, 5, 1, 30);
    const struct {
        const char* name;
        const Todo& todo;
        Date day;
        const TodoRepeatRuns& runs;
        Date now;
        int hour;
        std::optional<std::int64_t> streak;
    } cases[] = {
        {"before the boundary, yesterday's runs", repeating, at(2025, 3, 4), runs, at0130, 2, 6},
        {"a future day shows the same run", repeating, at(2025, 3, 9), runs, at0130, 2, 6},
        {"a past day shows none", repeating, at(2025, 3, 3), runs, at0130, 2, std::nullopt},
        {"runs of another open day", repeating, at(2025, 3, 5), runs, at(2025, 3, 5, 10), 2, std::nullopt},
        {"series without a run", repeating, at(2025, 3, 4), missing, at0130, 2, 0},
        {"not repeating", single, at(2025, 3, 4), runs, at0130, 2, std::nullopt},
        {"series not carried", other, at(2025, 3, 4), runs, at0130, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(todoStreak(c.todo, c.day, c.runs, plan, c.now, c.hour), c.streak);
    }
}

} // namespace TodoEditorTests

#include "TevMac/Day/MacTodoRepeatMenu.h"

#include <QMenu>

namespace TodoEditorTests {

TEST_F(TodoEditor, RepeatSubmenuChecks)
{
    using C = TodoRepeatChoice;
    using P = MacTodoRepeatMenuPick;
    const TodoRepeatDay wednesday = *TodoRepeatDay::make(2025, 3, 5);
    const TodoRepeatDay thursday = *TodoRepeatDay::make(2025, 3, 6);
    const TodoRepeatDay sunday = *TodoRepeatDay::make(2025, 3, 9);
    const struct {
        const char* name;
        C current;
        TodoRepeatDay due;
        std::optional<P> inForce;
    } cases[] = {
        {"never", C::never(), wednesday, std::nullopt},
        {"other", C::other(), wednesday, std::nullopt},
        {"weekdays", C::weekly({2, 3, 4, 5, 6}), wednesday, P::weekdays},
        {"every day", C::weekly({1, 2, 3, 4, 5, 6, 7}), wednesday, P::everyDay},
        {"weekends on a Sunday", C::weekly({1, 7}), sunday, P::weekends},
        {"Wednesday due Wednesday", C::weekly({4}), wednesday, P::everyWeek},
        {"Wednesday due Thursday", C::weekly({4}), thursday, std::nullopt},
        {"monthly on its day", C::monthly(5), wednesday, P::everyMonth},
        {"monthly on another day", C::monthly(10), *TodoRepeatDay::make(2025, 3, 15), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MacTodoRepeatMenuPicks::inForce(c.current, c.due), c.inForce);
    }
    // Every Month keeps a monthly day; Every Week takes the due weekday.
    EXPECT_EQ(MacTodoRepeatMenuPicks::choice(P::everyMonth, C::monthly(10), *TodoRepeatDay::make(2025, 3, 15)), C::monthly(10));
    EXPECT_EQ(MacTodoRepeatMenuPicks::choice(P::everyMonth, C::never(), *TodoRepeatDay::make(2025, 3, 15)), C::monthly(15));
    EXPECT_EQ(MacTodoRepeatMenuPicks::choice(P::everyWeek, C::weekly({4}), thursday), C::weekly({5}));

    // The menu: checks, Pick Days… for an unnamed weekly set, Stop Repeating only when repeating.
    const Todo todo = addTodo(QStringLiteral("Bins"), at(2025, 3, 6), 0);
    QMenu menu;
    std::vector<P> picked;
    addTodoRepeatMenu(menu, todo, C::weekly({4}), at(2025, 3, 7), *actions, [&](P pick) { picked.push_back(pick); });
    ASSERT_EQ(menu.actions().size(), 2);
    const auto items = menu.actions().first()->menu()->actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Every Day"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(items[i]->isChecked());
    EXPECT_TRUE(items[6]->isChecked());
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Stop Repeating"));
    items[3]->trigger();
    EXPECT_EQ(picked, std::vector<P>{P::everyWeek});
    items[6]->trigger();
    ASSERT_TRUE(actions->editor().has_value());
    EXPECT_TRUE(actions->editor()->picksDays);
    EXPECT_EQ(actions->editor()->day, at(2025, 3, 7));

    QMenu single;
    addTodoRepeatMenu(single, todo, C::never(), at(2025, 3, 6), *actions, {});
    EXPECT_EQ(single.actions().size(), 1);
}

} // namespace TodoEditorTests
