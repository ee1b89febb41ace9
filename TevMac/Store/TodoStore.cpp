#include "TevMac/Store/TodoStore.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRowValues.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <limits>

namespace tev {

namespace {

using repository::live;
std::int32_t clampToInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}


QString trimmed(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}
} // namespace

TodoStore::TodoStore(CoreDataManager& manager) : m_manager(manager) {}

Todo TodoStore::todoValue(const CDTodo& row)
{
    return toTodo(row);
}

std::optional<QString> TodoStore::ruleText(const TodoRepeat& rule)
{
    return jsonString(std::optional<TodoRepeat>(rule));
}

std::optional<TodoRepeat> TodoStore::decodeRule(const std::optional<QString>& text)
{
    return todoRepeatFromJson(text);
}

std::vector<Row<CDTodo>> TodoStore::fetchTodoRows(FetchRequest request)
{
    // The row lists of the store's edits: a failed read edits nothing.
    return repository::rowsOf<CDTodo>(context(), request).valueOr({});
}

Result<Row<CDTodo>> TodoStore::reported(const QString& read, Result<Row<CDTodo>> found)
{
    m_failedReads.check(read, found);
    return found;
}

Result<Row<CDTodo>> TodoStore::todoRow(const Uuid& id)
{
    return reported(QStringLiteral("todos.todoRow"), repository::documentRow<CDTodo>(context(), id, false));
}

Result<Row<CDTodo>> TodoStore::todoRowIncludingDeleted(const Uuid& id)
{
    return reported(QStringLiteral("todos.todoRowIncludingDeleted"), repository::documentRow<CDTodo>(context(), id, true));
}

namespace {

// The live rows due in [from, to), by place.
FetchRequest dueRowsRequest(const Predicate& live, Date dueFrom, Date to)
{
    return CDTodo::fetchRequest()
        .where(live && Predicate::greaterOrEqual(QStringLiteral("dueDate"), dueFrom)
               && Predicate::less(QStringLiteral("dueDate"), to))
        .sortedBy(QStringLiteral("sortOrder"));
}

} // namespace

std::vector<Row<CDTodo>> TodoStore::todoRows(Date onDay)
{
    const auto [start, end] = repository::dayBounds(onDay);
    return todoRows(start, end);
}

std::vector<Row<CDTodo>> TodoStore::todoRows(Date dueFrom, Date to)
{
    return fetchTodoRows(dueRowsRequest(live(), dueFrom, to));
}

std::vector<TodoStore::DayPlace> TodoStore::dayPlaces(Date onDay)
{
    const auto [start, end] = repository::dayBounds(onDay);
    // Like the row lists of the store's edits, a failed read lists nothing.
    const auto values = repository::valuesOf(
        context(), dueRowsRequest(live(), start, end).properties({QStringLiteral("id"), QStringLiteral("sortOrder")}));
    std::vector<DayPlace> places;
    if (!values)
        return places;
    places.reserve(values.value().size());
    for (const FetchedValues& row : values.value())
        places.push_back({row[u"id"].toUuid(), row[u"sortOrder"].toInteger().value_or(0)});
    return places;
}

std::vector<Row<CDTodo>> TodoStore::todoRowsByDueDate()
{
    return fetchTodoRows(
        CDTodo::fetchRequest().where(live()).sortedBy(QStringLiteral("dueDate")).sortedBy(QStringLiteral("sortOrder")));
}

Result<std::vector<Row<CDTodo>>> TodoStore::dirtyTodoRows()
{
    return repository::dirtyRows<CDTodo>(context());
}

Result<std::vector<Row<CDTodo>>> TodoStore::pendingTodoDeletes()
{
    return repository::pendingDeletes<CDTodo>(context());
}

Result<qint64> TodoStore::completedTodoCount()
{
    return repository::countOf(context(),
                               CDTodo::fetchRequest().where(live() && Predicate::isNotNull(QStringLiteral("completedAt"))));
}

bool TodoStore::purgeTodo(const Uuid& id, bool deferSave)
{
    return repository::purgeRowsWithId<CDTodo>(m_manager, id, deferSave);
}

Result<std::vector<Todo>> TodoStore::fetchTodos()
{
    return fetchTodosWhere(live());
}

Result<std::vector<Todo>> TodoStore::fetchTodosAround(Date from, Date to)
{
    const Predicate due = Predicate::greaterOrEqual(QStringLiteral("dueDate"), from)
                          && Predicate::less(QStringLiteral("dueDate"), to);
    // Every text or blob: a series id is stored as one. Unlike "is not null", SQLite answers
    // this from the series index, so each half of the "or" reads its own index and the read
    // does not grow with the rows far from the day.
    const Predicate series = Predicate::greaterOrEqual(QStringLiteral("repeatSeries"), QStringLiteral(""));
    return fetchTodosWhere(live() && (due || series));
}

Result<std::vector<Todo>> TodoStore::fetchTodosWhere(const Predicate& which)
{
    // Rows are read as values: the content reload runs often and must not fault in objects.
    // They are put in order here, as SQLite would (no due date first, then by place, ties in
    // the table's order): asked to order by due date, SQLite walks the due-date index and
    // fetches every row by its key, out of the table's order.
    auto values = repository::valuesOf(context(), CDTodo::fetchRequest().where(which).properties(todoFetchedKeys()));
    if (!values)
        return values.error();
    const std::vector<FetchedValues>& rows = values.value();
    struct Place {
        std::optional<Date> due;
        qint64 order = 0;
        std::size_t at = 0;
    };
    std::vector<Place> places;
    places.reserve(rows.size());
    for (std::size_t at = 0; at < rows.size(); ++at)
        places.push_back({rows[at][u"dueDate"].toDate(), rows[at][u"sortOrder"].toInteger().value_or(0), at});
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.due != b.due)
            return a.due < b.due;
        return a.order != b.order ? a.order < b.order : a.at < b.at;
    });
    std::vector<Todo> result;
    result.reserve(rows.size());
    QSet<Uuid> seen;
    seen.reserve(qsizetype(rows.size()));
    for (const Place& place : places) {
        const FetchedValues& dict = rows[place.at];
        // A row without an id cannot be told apart from the next: skip it rather than invent one.
        const auto id = dict.value(u"id").toUuid();
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        result.push_back(todoFromFetchedValues(dict));
    }
    return result;
}

void TodoStore::writeTodoFields(CDTodo& row, const Todo& todo)
{
    row.setTitle(todo.title);
    row.setDueDate(todo.dueDate);
    row.setCreatedAt(todo.createdAt);
    row.setLastModified(todo.lastModified);
    row.setIsCompleted(todo.isCompleted);
    row.setCompletedAt(todo.completedAt);
    row.setSortOrder(clampToInt32(todo.sortOrder));
    row.setNotes(todo.notes);
    row.setSeriesId(todo.seriesId);
    row.setRepeatRuleJSON(jsonString(todo.repeatRule));
    row.setIsRecurrenceCopy(todo.isRecurrenceCopy);
}

void TodoStore::insertTodo(const Todo& todo)
{
    auto row = context().insert<CDTodo>();
    row->setId(todo.id);
    writeTodoFields(*row, todo);
    row->setRepeatSeries(todo.repeatSeries);
    row->setRepeatJSON(todo.repeatRuleInBlob ? ruleText(*todo.repeatRuleInBlob) : std::nullopt);
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    m_manager.save(SaveOrigin::local);
}

void TodoStore::completeTodo(const Uuid& id)
{
    // An unread row is not completed, as a missing one.
    auto row = todoRow(id).valueOr(nullptr);
    if (!row || row->isCompleted())
        return;
    const Date now = Clock::current().now();
    row->setIsCompleted(true);
    row->setCompletedAt(now);
    stampEdited(*row, now);
    row->setNeedsSync(true);
    row->setUnsentActAt(row->lastModified());
    m_manager.save(SaveOrigin::local);
}

std::int32_t TodoStore::nextSortOrder(Date onDay)
{
    std::optional<std::int32_t> highest;
    for (const auto& row : todoRows(onDay))
        highest = std::max(highest.value_or(row->sortOrder()), row->sortOrder());
    for (const auto& state : eventStates(onDay, Calendar::current()))
        highest = std::max(highest.value_or(state->sortOrder()), state->sortOrder());
    if (!highest)
        return 0;
    return *highest == std::numeric_limits<std::int32_t>::max() ? *highest : *highest + 1;
}

std::int32_t TodoStore::topSortOrder(Date onDay)
{
    std::optional<std::int32_t> lowest;
    for (const auto& row : todoRows(onDay))
        lowest = std::min(lowest.value_or(row->sortOrder()), row->sortOrder());
    for (const auto& state : eventStates(onDay, Calendar::current()))
        lowest = std::min(lowest.value_or(state->sortOrder()), state->sortOrder());
    if (!lowest)
        return 0;
    return *lowest == std::numeric_limits<std::int32_t>::min() ? *lowest : *lowest - 1;
}

std::vector<Row<CDEventState>> TodoStore::eventStates(Date onDayOf, const Calendar& calendar)
{
    // Placement only: unread states place arrivals as though the day had no events.
    return EventStateRepository(m_manager).eventStates(onDayOf, calendar).valueOr({});
}

std::optional<Todo> TodoStore::updateTodo(const Uuid& id, const QString& title, const std::optional<QString>& notes,
                                          Date dueDate)
{
    // None, writing nothing, for a row that is missing or cannot be read.
    auto row = todoRow(id).valueOr(nullptr);
    if (!row)
        return std::nullopt;
    const std::optional<Date> oldDue = row->dueDate();
    const std::optional<QString> oldTitle = row->title();
    const bool isAct = trimmed(title) != trimmed(oldTitle) || trimmed(notes) != trimmed(row->notes());
    moveTodo(*row, dueDate);
    row->setTitle(title);
    row->setNotes(notes);
    stampEdited(*row, Clock::current().now());
    row->setNeedsSync(true);
    if (isAct)
        row->setUnsentActAt(row->lastModified());
    propagateTitleToFutureOccurrences(row, oldTitle, oldDue);
    m_manager.save(SaveOrigin::local);
    return todoValue(*row);
}

void TodoStore::moveTodo(CDTodo& row, Date toDay)
{
    const Date current = row.dueDate().value_or(toDay);
    if (!Calendar::current().isDate(current, toDay)) {
        giveUpSeriesDay(row);
        row.setSortOrder(nextSortOrder(toDay));
    }
    row.setDueDate(toDay);
}

} // namespace tev
