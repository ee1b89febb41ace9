#include "PlanActionsTestSupport.h"

namespace PlanActionsChangeTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

using PlanChanges = PlanActionsTest;

TEST_F(PlanChanges, CompletingAndReopeningATodo)
{
    const Date day = at(2025, 3, 5);
    const Todo todo = addTodo(QStringLiteral("Call the florist"), day, 0);
    const DayItem item = DayItem::todo(todo);

    actions->toggleCompletion(item, false, day);
    auto done = todos.todoRow(todo.id).value();
    EXPECT_TRUE(done->isCompleted());
    EXPECT_EQ(done->completedAt(), clock.now());
    EXPECT_TRUE(done->needsSync());
    EXPECT_EQ(done->unsentActAt(), done->lastModified());
    EXPECT_EQ(tracked, QStringList{QStringLiteral("todo_completed app")});
    EXPECT_EQ(bursts, QStringList{item.id()});
    EXPECT_EQ(announced, QStringList{QStringLiteral("Completed Call the florist")});
    EXPECT_EQ(actions->completionEpoch(), actions->mutationEpoch());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Complete"));

    undo.undo();
    EXPECT_FALSE(stored(todo.id).isCompleted);
    EXPECT_FALSE(stored(todo.id).completedAt);
    EXPECT_NE(actions->completionEpoch(), actions->mutationEpoch());
    clock.advance(300);
    undo.redo();
    EXPECT_EQ(stored(todo.id).completedAt, clock.now());

    // Reopen a to-do completed at 09:00; undoing the reopen gives 09:00 back.
    auto row = todos.todoRow(todo.id).value();
    row->setCompletedAt(at(2025, 3, 5, 9));
    fixture.manager->save(SaveOrigin::local);
    clock.advance(300);
    actions->toggleCompletion(item, true, day);
    EXPECT_EQ(announced.back(), QStringLiteral("Back on your list: Call the florist"));
    EXPECT_FALSE(stored(todo.id).isCompleted);
    const auto unsent = todos.todoRow(todo.id).value()->unsentActAt();
    undo.undo();
    EXPECT_EQ(stored(todo.id).completedAt, at(2025, 3, 5, 9));
    EXPECT_EQ(todos.todoRow(todo.id).value()->unsentActAt(), unsent);
    EXPECT_EQ(tracked.size(), 1);
}

TEST_F(PlanChanges, ACompletionThatChangedNothingLeavesNoUndo)
{
    const Date day = at(2025, 3, 5);
    const Todo open = addTodo(QStringLiteral("open"), day, 0);
    const Todo gone = addTodo(QStringLiteral("gone"), day, 1);
    actions->complete(DayItem::todo(open), day);
    const int steps = undo.undoCount();

    // Completing a done to-do, reopening an open one, completing a deleted one.
    actions->complete(DayItem::todo(open), day);
    actions->removeTodo(gone.id);
    actions->toggleCompletion(DayItem::todo(gone), false, day);
    const Todo other = addTodo(QStringLiteral("other"), day, 2);
    actions->uncomplete(DayItem::todo(other), day);
    EXPECT_EQ(undo.undoCount(), steps);
    EXPECT_EQ(tracked.size(), 1);
    EXPECT_EQ(bursts.size(), 1);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(actions->completionEpoch(), actions->mutationEpoch());
}

TEST_F(PlanChanges, EventOccurrencesCompleteInThePlannersOwnState)
{
    const Date day = at(2025, 3, 5);
    addTodo(QStringLiteral("todo"), day, 6);
    const auto meeting = event(QStringLiteral("meeting"), at(2025, 3, 5, 14));
    const auto before = calendarStore.all();
    actions->complete(DayItem::event(meeting), day);
    auto row = state(meeting, day);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->completedAt(), clock.now());
    EXPECT_EQ(tracked, QStringList{QStringLiteral("event_completed app")});
    EXPECT_TRUE(actions->isEventCompleted(meeting, day));
    EXPECT_EQ(calendarStore.all(), before);
    const auto order = row->sortOrder();

    actions->uncomplete(DayItem::event(meeting), day);
    EXPECT_FALSE(actions->isEventCompleted(meeting, day));
    EXPECT_EQ(state(meeting, day)->sortOrder(), order);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Uncomplete"));
}

TEST_F(PlanChanges, AnUnreadableCalendarLeavesTheDaysEventsAsTheyWere)
{
    const Date day = at(2025, 3, 5);
    const auto lunch = event(QStringLiteral("lunch"), at(2025, 3, 5, 12));
    const auto dinner = event(QStringLiteral("dinner"), at(2025, 3, 5, 19));
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::failing);
    actions->complete(DayItem::event(lunch), day);
    EXPECT_TRUE(actions->isEventCompleted(lunch, day));
    EXPECT_FALSE(state(dinner, day)); // the failed read was not handed on as a day of no events
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::ready);
    actions->uncomplete(DayItem::event(lunch), day);
    EXPECT_TRUE(state(dinner, day));
}

TEST_F(PlanChanges, SelectionsCompleteInOneStep)
{
    const Date day = at(2025, 3, 5);
    const Todo a = addTodo(QStringLiteral("a"), day, 0);
    const Todo b = addTodo(QStringLiteral("b"), day, 1);
    const Todo c = addTodo(QStringLiteral("c"), day, 2);
    actions->complete(DayItem::todo(c), day);
    const int steps = undo.undoCount();
    const std::vector<MacPlanSetRow> rows{{DayItem::todo(a), false, day}, {DayItem::todo(b), false, day},
                                          {DayItem::todo(stored(c.id)), true, day}};

    actions->setRowsCompleted(rows, true);
    EXPECT_TRUE(stored(a.id).isCompleted && stored(b.id).isCompleted);
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(announced, QStringList{QStringLiteral("Completed 2 items")});
    undo.undo();
    EXPECT_FALSE(stored(a.id).isCompleted || stored(b.id).isCompleted);
    EXPECT_TRUE(stored(c.id).isCompleted);

    actions->setRowsCompleted({rows[0], rows[2]}, false);
    EXPECT_EQ(announced.back(), QStringLiteral("Back on your list: c"));
    const int epoch = actions->mutationEpoch();
    actions->setRowsCompleted({rows[0]}, false);
    EXPECT_EQ(actions->mutationEpoch(), epoch);
}

TEST_F(PlanChanges, MovedTodosReturnBetweenTheirOldNeighbours)
{
    const Date monday = at(2025, 3, 5);
    const Date tuesday = at(2025, 3, 6);
    const Todo a = addTodo(QStringLiteral("A"), monday, 0);
    const Todo x = addTodo(QStringLiteral("X"), monday, 1);
    addTodo(QStringLiteral("B"), monday, 2);
    for (int i = 0; i < 5; ++i)
        addTodo(QStringLiteral("T%1").arg(i), tuesday, i);
    dayOrder.insertEventState(event(QStringLiteral("lunch"), at(2025, 3, 6, 12)), tuesday, 7, false);

    actions->moveTodo(x, tuesday);
    EXPECT_EQ(stored(x.id).sortOrder, 8);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
    undo.undo();
    EXPECT_EQ(titlesOn(monday), (QStringList{"A:0", "X:1", "B:2"}));
    undo.redo();
    EXPECT_EQ(titlesOn(tuesday).last(), QStringLiteral("X:8"));

    // The same day writes nothing.
    const int steps = undo.undoCount();
    actions->moveTodo(a, at(2025, 3, 5, 18));
    EXPECT_EQ(undo.undoCount(), steps);
}

TEST_F(PlanChanges, SortOrderChangesAroundAPlacedTodo)
{
    const Uuid a = Uuid::create(), x = Uuid::create(), b = Uuid::create(), c = Uuid::create();
    // The worked example: A 0, B 1, C 2 and X back at 3 wanting 1.
    const auto order = planReposition(x, {a, b, c, x}, {a, x, b, c});
    EXPECT_EQ(order, (std::vector<Uuid>{a, x, b, c}));
    const QHash<Uuid, std::int64_t> values{{a, 0}, {x, 3}, {b, 1}, {c, 2}};
    using Changes = std::vector<std::pair<Uuid, std::int64_t>>;
    EXPECT_EQ(planSortOrderChanges(order, 1, values, 1), (Changes{{x, 0}, {a, -1}}));

    const struct {
        std::int64_t prev, current, next, preferred;
        Changes expected;
    } cases[] = {
        {0, 5, 10, 7, {}},          // already between
        {0, 20, 10, 7, {{x, 7}}},   // the preferred value fits
        {0, 20, 10, 30, {{x, 5}}},  // the middle of the gap
        {4, 20, 5, 30, {{x, 5}, {b, 6}}}, // forward wins a tie
    };
    for (const auto& t : cases) {
        const QHash<Uuid, std::int64_t> around{{a, t.prev}, {x, t.current}, {b, t.next}};
        EXPECT_EQ(planSortOrderChanges({a, x, b}, 1, around, t.preferred), t.expected);
    }
    EXPECT_EQ(planSortOrderChanges({x, b}, 0, {{x, 9}, {b, 3}}, 9), (Changes{{x, 2}}));
    EXPECT_EQ(planSortOrderChanges({a, x}, 1, {{a, 9}, {x, 3}}, 3), (Changes{{x, 10}}));
}

TEST_F(PlanChanges, SelectionMovesLeaveOutWhatCannotMove)
{
    const Date day = at(2025, 3, 5);
    const Date target = at(2025, 3, 7);
    const Todo a = addTodo(QStringLiteral("a"), day, 0);
    const Todo b = addTodo(QStringLiteral("b"), day, 1);
    const Todo done = addTodo(QStringLiteral("done"), day, 2);
    const auto holiday = event(QStringLiteral("holiday"), at(2025, 3, 5, 8), 1, false);
    actions->moveRows({{DayItem::todo(a), false, day},
                       {DayItem::todo(b), false, day},
                       {DayItem::todo(done), true, day},
                       {DayItem::event(holiday), false, day}},
                      target);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(titlesOn(target), (QStringList{"a:0", "b:1"}));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
    undo.undo();
    EXPECT_EQ(titlesOn(day), (QStringList{"a:0", "b:1", "done:2"}));

    actions->moveRows({{DayItem::todo(done), true, day}}, target);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(undo.undoCount(), 0);
}

TEST_F(PlanChanges, EventsMoveByWholeDaysWithTheirOwnUndo)
{
    // A three-day event shown on its second day moves one day later.
    const auto trip = event(QStringLiteral("trip"), at(2025, 3, 5, 9), 48);
    actions->moveEvent(trip, at(2025, 3, 6), at(2025, 3, 7, 13));
    auto moved = calendarStore.all().back();
    EXPECT_EQ(moved.start, at(2025, 3, 6, 9));
    EXPECT_EQ(moved.end, at(2025, 3, 8, 9));
    EXPECT_EQ(actions->eventMutationEpoch(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move"));
    undo.undo();
    EXPECT_EQ(calendarStore.all().back().start, at(2025, 3, 5, 9));
    undo.redo();
    EXPECT_EQ(calendarStore.all().back().start, at(2025, 3, 6, 9));

    // A refused write beeps and registers nothing; the picker is closed first.
    calendarStore.setWritesFail(true);
    actions->requestMove(DayItem::event(calendar->makeEvent(calendarStore.all().back())), at(2025, 3, 6));
    EXPECT_TRUE(actions->isMoveTarget(DayItem::event(calendar->makeEvent(calendarStore.all().back())), at(2025, 3, 6, 20)));
    EXPECT_FALSE(actions->isMoveTarget(DayItem::event(trip), at(2025, 3, 6)));
    const int steps = undo.undoCount();
    actions->completeMove(at(2025, 3, 9));
    EXPECT_FALSE(actions->moveRequest());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(undo.undoCount(), steps);
}

TEST_F(PlanChanges, EventCopiesUndoAndRedoWithNewIdentifiers)
{
    const auto holiday = event(QStringLiteral("holiday"), at(2025, 3, 5, 8), 1, false);
    EXPECT_TRUE(actions->duplicateEvent(holiday));
    const auto first = calendarStore.all().back();
    EXPECT_EQ(first.calendarId, QStringLiteral("home")); // the read-only calendar's copy
    EXPECT_EQ(first.start, holiday.startDate);
    EXPECT_EQ(tracked, QStringList{QStringLiteral("event_created ")});
    undo.undo();
    EXPECT_EQ(calendarStore.all().size(), 1u);
    undo.redo();
    const auto second = calendarStore.all().back();
    EXPECT_NE(second.identifier, first.identifier);
    undo.undo();
    EXPECT_EQ(calendarStore.all().size(), 1u);
    EXPECT_EQ(tracked.size(), 1);

    // A selection whose first row is an event that is gone stops there, with one beep.
    calendarStore.remove(QStringLiteral("holiday"));
    const Todo todo = addTodo(QStringLiteral("t"), at(2025, 3, 5), 0);
    actions->duplicateRows({{DayItem::event(holiday), false, at(2025, 3, 5)}, {DayItem::todo(todo), false, at(2025, 3, 5)}},
                           [](Date) { return std::vector<DayItem>{}; });
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(actions->planTodos(at(2025, 3, 5)).size(), 1u);
}

TEST_F(PlanChanges, DeletingEventsAsksFirstAndHasNoUndo)
{
    const Date day = at(2025, 3, 5);
    const Todo a = addTodo(QStringLiteral("a"), day, 0);
    const auto weekly = event(QStringLiteral("weekly"), at(2025, 3, 5, 9), 1, true, true);
    const auto holiday = event(QStringLiteral("holiday"), at(2025, 3, 5, 8), 1, false);
    actions->deleteRows({{DayItem::todo(a), false, day}, {DayItem::event(weekly), false, day},
                         {DayItem::event(holiday), false, day}});
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(isLive(a.id));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete"));
    EXPECT_TRUE(actions->showingRecurringDeleteOptions);
    EXPECT_EQ(actions->eventDeleteTitle, QStringLiteral("Delete “weekly”?"));
    EXPECT_EQ(actions->eventDeleteMessage, QStringLiteral("It will be deleted from your Home calendar."));

    auto untitled = weekly;
    untitled.title = QStringLiteral("  \n");
    untitled.calendarTitle = QStringLiteral(" ");
    actions->confirmDeleteEvent(untitled);
    EXPECT_EQ(actions->eventDeleteTitle, QStringLiteral("Delete event?"));
    EXPECT_EQ(actions->eventDeleteMessage, QStringLiteral("This event will be permanently deleted."));

    // A failed read is not "already gone": beep, no refresh.
    const int steps = undo.undoCount();
    calendarStore.remove(QStringLiteral("weekly"));
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::failing);
    const int events = actions->eventMutationEpoch();
    actions->deleteEvent(weekly, CalendarSpan::thisEvent);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(actions->eventMutationEpoch(), events);
    EXPECT_FALSE(actions->eventToDelete);
    // Gone for real: refreshed without a beep.
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::ready);
    actions->deleteEvent(weekly, CalendarSpan::thisEvent);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(actions->eventMutationEpoch(), events + 1);
    EXPECT_EQ(undo.undoCount(), steps);
}

TEST_F(PlanChanges, NewEventsAndSaves)
{
    CalendarEventFields fields;
    fields.title = QStringLiteral(" \n ");
    fields.start = at(2025, 3, 5, 9);
    fields.end = fields.start;
    fields.calendarId = QStringLiteral("home");
    EXPECT_FALSE(actions->createEvent(fields));
    fields.title = QStringLiteral("Dentist");
    fields.end = fields.start.addingSeconds(-1);
    EXPECT_FALSE(actions->createEvent(fields));
    EXPECT_EQ(beeps, 0);

    fields.end = fields.start;
    const auto made = actions->createEvent(fields);
    ASSERT_TRUE(made);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Event"));
    undo.undo();
    EXPECT_TRUE(calendarStore.all().empty());
    undo.redo();
    ASSERT_EQ(calendarStore.all().size(), 1u);
    EXPECT_NE(calendarStore.all().back().identifier, made->identifier);

    // An event whose title was already empty saves with an empty title; a refused save is false.
    const auto shown = calendar->makeEvent(calendarStore.all().back());
    CalendarEventFields empty = CalendarEventFields::of(calendarStore.all().back());
    empty.title = QString();
    EXPECT_TRUE(actions->saveEvent(shown, empty, empty, false));
    calendarStore.setWritesFail(true);
    EXPECT_FALSE(actions->saveEvent(shown, fields, std::nullopt, false));
    EXPECT_EQ(beeps, 1);
}

TEST_F(PlanChanges, NewEventsWaitForCalendarAccess)
{
    calendarStore.setAccess(CalendarAccess::notDetermined);
    calendar->forgetAccessAnswer();
    std::function<void()> followUp;
    MacPlanActions::Dependencies deps;
    deps.todos = &todos;
    deps.dayOrder = &dayOrder;
    deps.calendar = calendar.get();
    deps.requestCalendarAccess = [&followUp](std::function<void()> then) { followUp = then; };
    MacPlanActions asking(deps);
    int callbacks = 0;

    // Declined: only the access callback runs.
    asking.requestNewEvent(at(2025, 3, 6, 8), [&callbacks] { ++callbacks; });
    ASSERT_TRUE(followUp);
    EXPECT_FALSE(asking.editor());
    std::exchange(followUp, nullptr)();
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(asking.editor());

    // Granted: the callback, then the pop-up for the same day.
    asking.requestNewEvent(at(2025, 3, 6, 8), [&callbacks] { ++callbacks; });
    calendar->grantAccess(QStringLiteral("/tmp/cals"));
    std::exchange(followUp, nullptr)();
    EXPECT_EQ(callbacks, 2);
    ASSERT_TRUE(asking.editor());
    EXPECT_EQ(asking.editor()->day, at(2025, 3, 6));
}

TEST_F(PlanChanges, EditorRequests)
{
    actions->requestNewTodo(at(2025, 3, 5, 15, 30));
    ASSERT_TRUE(actions->editor());
    EXPECT_EQ(actions->editor()->day, at(2025, 3, 5));
    const Uuid first = actions->editor()->id;
    actions->requestNewEvent(at(2025, 3, 6));
    actions->openEditor(DayItem::todo(addTodo(QStringLiteral("a"), at(2025, 3, 5), 0)), at(2025, 3, 5, 12));
    EXPECT_EQ(actions->editor()->id, first);

    int followed = 0;
    actions->afterEditorCloses = [&followed] { ++followed; };
    actions->editorDidClose();
    actions->editorDidClose();
    EXPECT_EQ(followed, 1);
    EXPECT_FALSE(actions->editor());

    actions->requestNewEvent(at(2025, 3, 6, 8));
    ASSERT_TRUE(actions->editor());
    EXPECT_EQ(actions->editor()->kind, MacPlanEditorRequest::Kind::newEvent);
    EXPECT_EQ(actions->editor()->day, at(2025, 3, 6));
}


TEST_F(PlanChanges, RepeatNeverStopsTheSeriesAtTheEditedOccurrence)
{
    // A weekly series of four occurrences; Repeat set to Never on the third, for all future events.
    std::vector<CalendarEvent> occurrences;
    for (int week = 0; week < 4; ++week) {
        CalendarStoreEvent stored;
        stored.identifier = QStringLiteral("weekly");
        stored.title = QStringLiteral("Choir");
        stored.start = at(2025, 3, 3 + 7 * week, 19);
        stored.end = stored.start.addingSeconds(3600);
        stored.calendarId = QStringLiteral("home");
        stored.isRecurring = true;
        stored.occurrenceDate = stored.start;
        stored.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        calendarStore.add(stored);
        occurrences.push_back(calendar->makeEvent(stored));
    }
    const Date third = occurrences[2].startDate;
    actions->complete(DayItem::event(occurrences[2]), third);
    CalendarEventFields original = CalendarEventFields::of(calendarStore.all()[2]);
    CalendarEventFields edited = original;
    edited.title = QStringLiteral("Choir (last)");
    edited.recurrenceRule.reset();
    EXPECT_TRUE(actions->saveEvent(occurrences[2], edited, original, true));

    QStringList left;
    for (const auto& event : calendarStore.all())
        left.append(event.title + (event.isRecurring ? QStringLiteral(" repeating") : QString()));
    EXPECT_EQ(left, (QStringList{"Choir repeating", "Choir repeating", "Choir (last)"}));
    EXPECT_EQ(calendarStore.all().back().start, third);
    // The completion follows the occurrence to its new identifier.
    EXPECT_TRUE(actions->isEventCompleted(calendar->makeEvent(calendarStore.all().back()), third));

    // A refused write changes nothing and reports false.
    calendarStore.setWritesFail(true);
    EXPECT_FALSE(actions->saveEvent(occurrences[1], edited, original, true));
    EXPECT_EQ(calendarStore.all().size(), 3u);
    EXPECT_EQ(beeps, 1);
}

} // namespace PlanActionsChangeTests
