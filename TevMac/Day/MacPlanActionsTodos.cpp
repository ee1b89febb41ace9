#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

#include <limits>

namespace tev {

namespace {

QString planTrimmed(const QString& text) { return text.trimmed(); }

std::optional<QString> planNotes(const std::optional<QString>& notes)
{
    if (!notes)
        return std::nullopt;
    const QString trimmed = planTrimmed(*notes);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString planLineBreaksToSpaces(QString text)
{
    // CR LF first, so that it gives one space.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(0x2028), QChar(0x2029), QChar(0x0085)})
        text.replace(c, u'\n');
    text.replace(u'\n', u' ');
    return text;
}

Todo planTodoWithId(const Uuid& id)
{
    Todo todo;
    todo.id = id;
    return todo;
}

} // namespace

std::optional<QString> MacPlanActions::lineTitle(const QString& line)
{
    const QString trimmed = planTrimmed(line);
    if (trimmed.isEmpty())
        return std::nullopt;
    return planLineBreaksToSpaces(trimmed);
}

void MacPlanActions::makeTodoFromLine(const QString& title, Date dayStart, const QString& source, const QString& undoName,
                                      std::vector<Todo>& made, const std::optional<QString>& notes)
{
    Todo todo;
    todo.id = Uuid::create();
    todo.title = title;
    todo.notes = planNotes(notes);
    todo.dueDate = dayStart;
    // Each line lands one past the one before it: reading the day's highest order again per
    // line gives the same number at the cost of fetching the whole day each time.
    todo.sortOrder = made.empty() ? m_deps.todos->nextSortOrder(dayStart)
                                  : std::min<std::int64_t>(made.back().sortOrder + 1, std::numeric_limits<std::int32_t>::max());
    todo.createdAt = Clock::current().now();
    todo.lastModified = Clock::current().now();
    createTodo(todo, source);
    noteMutation(false);
    const Uuid id = todo.id;
    registerReversible(undoName, [this, id] { removeTodo(id); }, [this, id] { restoreTodo(id); });
    made.push_back(todo);
}

std::vector<Todo> MacPlanActions::addTodos(const QStringList& lines, Date day, const QString& source)
{
    std::vector<Todo> made;
    const Date dayStart = Calendar::current().startOfDay(day);
    if (lines.isEmpty())
        return made;
    if (lines.size() == 1) {
        if (const auto title = lineTitle(lines.first()))
            makeTodoFromLine(*title, dayStart, source, ModelText::localized(QStringLiteral("New To-Do")), made);
        return made;
    }
    const QString name = ModelText::localized(QStringLiteral("New To-Dos"));
    grouped(name, [&] {
        for (const auto& line : lines) {
            if (const auto title = lineTitle(line))
                makeTodoFromLine(*title, dayStart, source, name, made);
        }
    });
    return made;
}

void MacPlanActions::createTodo(const Todo& todo, const QString& source)
{
    m_deps.todos->insertTodo(todo);
    track(QStringLiteral("todo_created"), {{QStringLiteral("source"), source}});
}

std::optional<Todo> MacPlanActions::createTodo(const QString& title, const std::optional<QString>& notes, Date day,
                                               const QString& source)
{
    const auto name = lineTitle(title);
    if (!name)
        return std::nullopt;
    std::vector<Todo> made;
    makeTodoFromLine(*name, Calendar::current().startOfDay(day), source, ModelText::localized(QStringLiteral("New To-Do")),
                     made, notes);
    return made.back();
}

std::shared_ptr<CDTodo> MacPlanActions::todoRowOrBeep(const Uuid& id)
{
    const auto found = m_deps.todos->todoRow(id);
    if (!found) {
        beep();
        return nullptr;
    }
    return found.value();
}

void MacPlanActions::removeTodo(const Uuid& id)
{
    if (auto row = todoRowOrBeep(id)) {
        m_deps.todos->releaseSeriesOccurrence(row);
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        stampEdited(*row, Clock::current().now());
        m_deps.todos->manager().save(SaveOrigin::local);
    }
    noteMutation(false);
}

bool MacPlanActions::restoreTodo(const Uuid& id)
{
    if (!restoreDeletedTodo(*m_deps.todos, id)) {
        beep();
        return false;
    }
    noteMutation(false);
    return true;
}

// ---- Edits ---------------------------------------------------------------------------------

std::optional<Todo> MacPlanActions::liveTodoForEdit(const Uuid& id, bool quiet)
{
    const auto found = m_deps.todos->todoRow(id);
    if (!found) {
        beep();
        return std::nullopt;
    }
    const auto& row = found.value();
    if (!row) {
        // An undo or redo step whose to-do is gone.
        if (quiet)
            beep();
        return std::nullopt;
    }
    return TodoStore::todoValue(*row);
}

void MacPlanActions::renameTodo(const Todo& todo, const QString& title, bool quiet, const QString& actionName)
{
    const QString trimmed = planTrimmed(title);
    if (trimmed.isEmpty())
        return;
    const auto live = liveTodoForEdit(todo.id, quiet);
    if (!live)
        return;
    const Todo& stored = *live;
    if (stored.title == trimmed)
        return;
    if (stored.repeatSeries && !quiet) {
        renameSeries(stored, trimmed, actionName);
        return;
    }
    m_deps.todos->updateTodo(stored.id, trimmed, stored.notes, stored.dueDate);
    noteMutation(false);
    if (quiet)
        return;
    const Uuid id = stored.id;
    const QString before = stored.title;
    registerReversible(actionName.isEmpty() ? ModelText::localized(QStringLiteral("Rename")) : actionName,
                       [this, id, before] { renameTodo(planTodoWithId(id), before, true); },
                       [this, id, trimmed] { renameTodo(planTodoWithId(id), trimmed, true); });
}

void MacPlanActions::renameSeries(const Todo& todo, const QString& title, const QString& actionName)
{
    auto& store = *m_deps.todos;
    const auto before = MacTodoRepeatWrites::seriesRows(store, todo.id);
    if (!before) {
        // Unread, the series is not renamed.
        beep();
        return;
    }
    // The store gives the title to the series' open rows that still carried the old one.
    store.updateTodo(todo.id, title, todo.notes, todo.dueDate);
    const auto written = repeatWritten(MacTodoRepeatWrites::between(before, MacTodoRepeatWrites::seriesRows(store, todo.id)));
    noteMutation(false);
    // A rename whose series could not be read again has no record to undo by.
    if (!written)
        return;
    const MacTodoRepeatWrites& writes = *written;
    using Side = MacTodoRepeatWrites::Side;
    const auto put = [this, id = todo.id, renamed = writes.renamed](Side expecting, Side writing) {
        auto& todos = *m_deps.todos;
        // Gone or unread: nothing is written.
        if (!todos.todoRow(id).valueOr(nullptr)) {
            beep();
            return;
        }
        // Rows renamed again since keep their newer title.
        MacTodoRepeatWrites::writeTitles(todos, MacTodoRepeatWrites::titlesToWrite(todos, renamed, expecting, writing),
                                         id);
        noteMutation(false);
    };
    registerReversible(actionName.isEmpty() ? ModelText::localized(QStringLiteral("Rename")) : actionName,
                       [put] { put(Side::now, Side::was); }, [put] { put(Side::was, Side::now); });
}

void MacPlanActions::editTodoNotes(const Todo& todo, const std::optional<QString>& notes, bool quiet,
                                   const QString& actionName)
{
    const auto wanted = planNotes(notes);
    const auto live = liveTodoForEdit(todo.id, quiet);
    if (!live)
        return;
    const Todo& stored = *live;
    if (stored.notes == wanted)
        return;
    m_deps.todos->updateTodo(stored.id, stored.title, wanted, stored.dueDate);
    noteMutation(false);
    if (quiet)
        return;
    const Uuid id = stored.id;
    const auto before = stored.notes;
    registerReversible(actionName.isEmpty() ? ModelText::localized(QStringLiteral("Edit Notes")) : actionName,
                       [this, id, before] { editTodoNotes(planTodoWithId(id), before, true); },
                       [this, id, wanted] { editTodoNotes(planTodoWithId(id), wanted, true); });
}

void MacPlanActions::applyTodoEdits(const Todo& todo, const std::optional<QString>& title,
                                    const std::optional<QString>& notes, const std::optional<Date>& day)
{
    if (!title && !notes && !day)
        return;
    const QString name = ModelText::localized(QStringLiteral("Edit To-Do"));
    grouped(name, [&] {
        if (title)
            renameTodo(todo, *title, false, name);
        if (notes)
            editTodoNotes(todo, notes, false, name);
        if (day)
            moveTodo(todo, *day, name);
    });
}

// ---- Copies and deletions of to-dos --------------------------------------------------------

std::vector<DayItem> MacPlanActions::insertingCopy(const DayItem& copy, const Todo& source, std::vector<DayItem> items)
{
    const QString key = copy.id();
    std::erase_if(items, [&key](const DayItem& item) { return item.id() == key; });
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (const auto* todo = it->asTodo(); todo && todo->id == source.id) {
            items.insert(it + 1, copy);
            return items;
        }
    }
    items.push_back(copy);
    return items;
}

Todo MacPlanActions::duplicateTodo(const Todo& source, const std::vector<DayItem>& actives, Date day)
{
    Todo copy;
    copy.id = Uuid::create();
    copy.title = source.title;
    copy.notes = source.notes;
    copy.dueDate = source.dueDate;
    copy.createdAt = Clock::current().now();
    copy.lastModified = copy.createdAt;
    copy.sortOrder = m_deps.todos->nextSortOrder(source.dueDate);
    createTodo(copy, QStringLiteral("duplicate"));
    m_deps.dayOrder->applyOrder(insertingCopy(DayItem::todo(copy), source, actives), day, separatesEventsFromTodos());
    noteMutation(false);
    const Uuid id = copy.id;
    registerReversible(ModelText::localized(QStringLiteral("Duplicate")), [this, id] { removeTodo(id); },
                       [this, id] { restoreTodo(id); });
    return copy;
}

void MacPlanActions::deleteTodo(const Todo& todo, bool registersUndo)
{
    const auto read = m_deps.todos->todoRow(todo.id);
    if (!read) {
        // Nothing is deleted and no undo registered for a row that cannot be read.
        beep();
        return;
    }
    const bool found = read.value() != nullptr;
    removeTodo(todo.id);
    if (!registersUndo)
        return;
    // An undo of a delete that found nothing would revive a to-do deleted elsewhere.
    if (!found) {
        beep();
        return;
    }
    const Uuid id = todo.id;
    registerReversible(ModelText::localized(QStringLiteral("Delete")), [this, id] { restoreTodo(id); },
                       [this, id] { removeTodo(id); });
}

} // namespace tev
