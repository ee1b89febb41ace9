#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Store/Predicate.h"
#include "TevMac/Day/MacTodoRepeatMenu.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

namespace tev {

namespace {

bool repeatActionsRepeats(const TodoRepeatChoice& choice)
{
    return choice.kind == TodoRepeatChoice::Kind::weekly || choice.kind == TodoRepeatChoice::Kind::monthly;
}

} // namespace

std::optional<MacTodoRepeatWrites> MacPlanActions::repeatWritten(Result<MacTodoRepeatWrites> writes)
{
    if (writes)
        return std::move(writes).value();
    beep();
    return std::nullopt;
}

void MacPlanActions::registerRepeatPair(const QString& name, WritesStep step, WritesStep opposite,
                                        MacTodoRepeatWrites writes)
{
    // A step that outlives these actions writes nothing and hands its record on unchanged.
    QPointer<MacPlanActions> self(this);
    auto guarded = [self](WritesStep run) {
        return std::function<MacTodoRepeatWrites(MacTodoRepeatWrites)>(
            [self, run = std::move(run)](MacTodoRepeatWrites last) { return self ? run(last) : last; });
    };
    registerReversibleUndo<MacTodoRepeatWrites>(m_undoManager.data(), name, MacSection::today, std::move(writes),
                                                guarded(std::move(step)), guarded(std::move(opposite)));
}

bool MacPlanActions::repeatHolds(const TodoRepeatChoice& expected, const Uuid& id)
{
    if (MacTodoRepeatWrites::seriesHolds(*m_deps.todos, expected, id))
        return true;
    beep();
    return false;
}

void MacPlanActions::trackRepeatChange(const TodoRepeatChoice& choice, Date day, const QString& setSource,
                                       const QString& stopSource)
{
    if (const auto record = repeatSetRecord(choice, day)) {
        track(QStringLiteral("todo_repeat_set"), {{QStringLiteral("cadence"), record->first},
                                                  {QStringLiteral("choice"), record->second},
                                                  {QStringLiteral("source"), setSource}});
    } else if (choice.kind == TodoRepeatChoice::Kind::never) {
        track(QStringLiteral("todo_repeat_stopped"), {{QStringLiteral("source"), stopSource}});
    }
}

bool MacPlanActions::shiftTodoDay(const Uuid& id, Date day)
{
    // Gone or unread: the step beeps and writes nothing.
    auto row = m_deps.todos->todoRow(id).valueOr(nullptr);
    if (!row) {
        beep();
        return false;
    }
    if (row->dueDate() && Calendar::current().isDate(*row->dueDate(), day))
        return false;
    m_deps.todos->moveTodo(*row, day);
    stampEdited(*row, Clock::current().now());
    row->setNeedsSync(true);
    m_deps.todos->manager().save(SaveOrigin::local);
    return true;
}

std::optional<Todo> MacPlanActions::createTodo(const QString& title, const std::optional<QString>& notes, Date day,
                                               const TodoRepeatChoice& choice)
{
    const QString name = ModelText::localized(QStringLiteral("New To-Do"));
    std::optional<Todo> made;
    const auto body = [&] {
        made = createTodo(title, notes, day, QStringLiteral("mac"));
        if (!made || !repeatActionsRepeats(choice))
            return;
        applyRepeat(choice, *made, name);
        // Unread, the to-do is given back as it was made.
        if (const auto row = m_deps.todos->todoRow(made->id).valueOr(nullptr))
            made = TodoStore::todoValue(*row);
    };
    if (repeatActionsRepeats(choice))
        grouped(name, body);
    else
        body();
    return made;
}

MacPlanActions::AddedTodos MacPlanActions::addTodos(const QStringList& lines, Date day, const TodoRepeatChoice& choice)
{
    AddedTodos added;
    if (!repeatActionsRepeats(choice)) {
        added.made = addTodos(lines, day, QStringLiteral("mac"));
        return added;
    }
    const QString name = ModelText::localized(lines.size() < 2 ? QStringLiteral("New To-Do") : QStringLiteral("New To-Dos"));
    grouped(name, [&] {
        added.made = addTodos(lines, day, QStringLiteral("mac"));
        if (added.made.empty())
            return;
        applyRepeat(choice, added.made.back(), name);
        added.repeated = true;
    });
    return added;
}

void MacPlanActions::applyRepeat(const TodoRepeatChoice& choice, const Todo& newTodo, const QString& undoName)
{
    auto& store = *m_deps.todos;
    const auto writes = repeatWritten(MacTodoRepeatWrites::apply(store, choice, newTodo.id, std::nullopt));
    noteMutation(false);
    if (!writes)
        return;
    trackRepeatChange(choice, newTodo.dueDate, QStringLiteral("create"), {});
    const Uuid id = newTodo.id;
    registerRepeatPair(
        undoName,
        [this, choice, id](const MacTodoRepeatWrites& last) {
            if (!repeatHolds(choice, id))
                return last;
            auto next = repeatWritten(MacTodoRepeatWrites::apply(*m_deps.todos, TodoRepeatChoice::never(), id, last));
            noteMutation(false);
            return next.value_or(last);
        },
        [this, choice, id](const MacTodoRepeatWrites& last) {
            if (!repeatHolds(TodoRepeatChoice::never(), id))
                return last;
            auto next = repeatWritten(MacTodoRepeatWrites::apply(*m_deps.todos, choice, id, last));
            noteMutation(false);
            return next.value_or(last);
        },
        *writes);
}

void MacPlanActions::stopRepeating(const Todo& todo, const std::optional<QString>& title,
                                   const std::optional<QString>& notes, Date day, const TodoRepeatChoice& choice,
                                   const QString& setSource, const QString& stopSource, const QString& undoName)
{
    auto& store = *m_deps.todos;
    const auto row = todoRowOrBeep(todo.id);
    if (!row)
        return;
    const Todo current = TodoStore::todoValue(*row);
    const Uuid id = current.id;
    const TodoRepeatChoice was = MacTodoRepeatWrites::seriesChoice(store, id);
    const Calendar calendar = Calendar::current();
    const bool sameDay = calendar.isDate(current.dueDate, day);
    const Date oldDay = calendar.startOfDay(current.dueDate);
    const Date newDay = calendar.startOfDay(day);
    const std::optional<Date> move = sameDay ? std::nullopt : std::optional<Date>(newDay);

    if (was == choice || choice.kind == TodoRepeatChoice::Kind::other) {
        applyTodoEdits(current, title, notes, move);
        return;
    }
    if (was.kind == TodoRepeatChoice::Kind::other) {
        // A rule this program cannot show again has no undo to give back.
        applyTodoEdits(current, title, notes, move);
        const auto written = repeatWritten(MacTodoRepeatWrites::apply(store, choice, id, std::nullopt));
        noteMutation(false);
        if (written)
            trackRepeatChange(choice, day, setSource, stopSource);
        return;
    }

    // The series is read before anything is written: unread, the change writes nothing.
    if (!MacTodoRepeatWrites::seriesRows(store, id)) {
        beep();
        return;
    }
    std::vector<Uuid> order;
    for (const Todo& sibling : planTodos(oldDay))
        order.push_back(sibling.id);
    const std::int64_t oldSortOrder = current.sortOrder;
    const WordsWritten words = WordsWritten::write(store, title, notes, id);
    if (move && shiftTodoDay(id, newDay))
        noteMutation(false);
    const auto writes = repeatWritten(MacTodoRepeatWrites::apply(store, choice, id, std::nullopt));
    noteMutation(false);
    // A write whose series could not be read again has no record to undo by.
    if (!writes)
        return;
    trackRepeatChange(choice, day, setSource, stopSource);

    using Side = MacTodoRepeatWrites::Side;
    registerRepeatPair(
        undoName,
        [this, was, choice, id, words, sameDay, oldDay, order, oldSortOrder](const MacTodoRepeatWrites& last) {
            auto& todos = *m_deps.todos;
            if (!repeatHolds(choice, id))
                return last;
            WordsWritten::restore(todos, words, true, id);
            if (!sameDay && shiftTodoDay(id, oldDay))
                placeTodo(id, oldDay, order, oldSortOrder);
            auto next = repeatWritten(MacTodoRepeatWrites::apply(todos, was, id, last)).value_or(last);
            // The old choice may have revived rows that still show the new title.
            MacTodoRepeatWrites::writeTitles(todos, MacTodoRepeatWrites::titlesToWrite(todos, words.renamed, Side::now, Side::was),
                                             id);
            noteMutation(false);
            return next;
        },
        [this, was, choice, id, words, sameDay, newDay](const MacTodoRepeatWrites& last) {
            auto& todos = *m_deps.todos;
            if (!repeatHolds(was, id))
                return last;
            WordsWritten::restore(todos, words, false, id);
            if (!sameDay)
                shiftTodoDay(id, newDay);
            auto next = repeatWritten(MacTodoRepeatWrites::apply(todos, choice, id, last)).value_or(last);
            MacTodoRepeatWrites::writeTitles(todos, MacTodoRepeatWrites::titlesToWrite(todos, words.renamed, Side::was, Side::now),
                                             id);
            noteMutation(false);
            return next;
        },
        *writes);
}

TodoRepeatChoice MacPlanActions::repeatChoice(const Uuid& todoId) const
{
    return MacTodoRepeatWrites::seriesChoice(*m_deps.todos, todoId);
}

Result<qint64> MacPlanActions::todosMadeCount() const
{
    return repository::countOf(m_deps.todos->context(),
                               CDTodo::fetchRequest().where(Predicate::equals(QStringLiteral("isRecurrenceCopy"), false)));
}

void MacPlanActions::applyRepeatPick(MacTodoRepeatMenuPick pick, const Uuid& todoId)
{
    auto& store = *m_deps.todos;
    const auto row = todoRowOrBeep(todoId);
    if (!row)
        return;
    const Todo todo = TodoStore::todoValue(*row);
    const auto dueDay = civilDayInCurrentZone(todo.dueDate);
    if (!dueDay)
        return;
    const TodoRepeatChoice current = MacTodoRepeatWrites::seriesChoice(store, todoId);
    const TodoRepeatChoice next = MacTodoRepeatMenuPicks::choice(pick, current, *dueDay);
    if (next == current)
        return;
    stopRepeating(todo, std::nullopt, std::nullopt, todo.dueDate, next, QStringLiteral("menu"), QStringLiteral("menu"),
                  MacTodoRepeatMenuPicks::title(pick));
}

void MacPlanActions::deleteTodoAndFuture(const Todo& todo)
{
    auto& store = *m_deps.todos;
    if (!todoRowOrBeep(todo.id))
        return;
    const Uuid id = todo.id;
    const TodoRepeatChoice choice = MacTodoRepeatWrites::seriesChoice(store, id);
    // Fails, deleting nothing, when the series cannot be read first.
    const auto deleting = [this, id]() -> Result<MacTodoRepeatWrites> {
        auto& todos = *m_deps.todos;
        const auto before = MacTodoRepeatWrites::seriesRows(todos, id);
        if (!before)
            return before.error();
        todos.deleteOccurrenceAndFuture(id);
        return MacTodoRepeatWrites::between(before, MacTodoRepeatWrites::seriesRows(todos, id));
    };
    const auto writes = repeatWritten(deleting());
    noteMutation(false);
    if (!writes)
        return;
    if (choice.kind != TodoRepeatChoice::Kind::never)
        track(QStringLiteral("todo_repeat_stopped"), {{QStringLiteral("source"), QStringLiteral("delete")}});
    if (choice.kind == TodoRepeatChoice::Kind::other)
        return;
    registerRepeatPair(
        ModelText::localized(QStringLiteral("Delete")),
        [this, choice, id](const MacTodoRepeatWrites& last) {
            auto& todos = *m_deps.todos;
            const auto before = MacTodoRepeatWrites::seriesRows(todos, id);
            if (!before) {
                beep();
                return last;
            }
            for (const Uuid& taken : last.taken)
                MacTodoRepeatWrites::revive(todos, taken);
            // Gone or unread: the rule is not put back.
            const auto row = todos.todoRow(id).valueOr(nullptr);
            const auto day = row && row->dueDate() ? civilDayInCurrentZone(*row->dueDate()) : std::nullopt;
            if (!day)
                beep();
            else if (const auto rule = choice.rule(*day))
                todos.setRepeatRule(*rule, id);
            noteMutation(false);
            return repeatWritten(MacTodoRepeatWrites::between(before, MacTodoRepeatWrites::seriesRows(todos, id)))
                .value_or(MacTodoRepeatWrites());
        },
        [this, id, deleting](const MacTodoRepeatWrites& last) {
            // Gone or unread: the step beeps and deletes nothing.
            if (!m_deps.todos->todoRow(id).valueOr(nullptr)) {
                beep();
                return last;
            }
            auto next = repeatWritten(deleting());
            noteMutation(false);
            return next.value_or(last);
        },
        *writes);
}

} // namespace tev
