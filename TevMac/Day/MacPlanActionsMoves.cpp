#include "TevMac/Day/MacPlanActions.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/TodoStamps.h"
#include "TevMac/Store/TodoStore.h"

#include <algorithm>
#include <limits>

namespace tev {

namespace {

std::int32_t planClamped(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool planRowIsDeletable(const MacPlanSetRow& row)
{
    const auto* event = row.item.asEvent();
    return !event || event->event.allowsModifications;
}

bool planRowIsMovable(const MacPlanSetRow& row)
{
    return !row.completed && planRowIsDeletable(row);
}

// ---- The day picker ------------------------------------------------------------------------

void MacPlanActions::requestMove(const DayItem& item, Date from)
{
    setMoveRequest(MacPlanMoveRequest{item, MacPlanOccurrence::of(item, from), std::nullopt});
}

void MacPlanActions::requestMove(const std::vector<MacPlanSetRow>& rows, const MacPlanSetRow& anchor)
{
    setMoveRequest(MacPlanMoveRequest{anchor.item, MacPlanOccurrence::of(anchor.item, anchor.day), rows});
}

bool MacPlanActions::isMoveTarget(const DayItem& item, Date day) const
{
    return m_moveRequest && m_moveRequest->occurrence == MacPlanOccurrence::of(item, day);
}

void MacPlanActions::completeMove(Date day)
{
    if (!m_moveRequest)
        return;
    const MacPlanMoveRequest request = *m_moveRequest;
    setMoveRequest(std::nullopt);
    if (request.rows)
        moveRows(*request.rows, day);
    else if (const auto* event = request.item.asEvent())
        moveEvent(event->event, request.occurrence.day, day);
    else
        moveTodo(*request.item.asTodo(), day);
}

// ---- To-dos --------------------------------------------------------------------------------

std::vector<Todo> MacPlanActions::planTodos(Date day) const
{
    std::vector<Todo> todos;
    for (const auto& row : m_deps.todos->todoRows(day))
        todos.push_back(TodoStore::todoValue(*row));
    return todos;
}

bool MacPlanActions::moveTodoRow(const Uuid& id, Date day, const QString& actionName, bool registers)
{
    const Calendar calendar = Calendar::current();
    const Date target = calendar.startOfDay(day);
    auto row = todoRowOrBeep(id);
    if (!row)
        return false;
    const Date oldDay = calendar.startOfDay(row->dueDate().value_or(target));
    if (oldDay == target)
        return false;
    std::vector<Uuid> order;
    for (const auto& todo : planTodos(oldDay))
        order.push_back(todo.id);
    const std::int64_t sortOrder = row->sortOrder();
    m_deps.todos->moveTodo(*row, target);
    stampEdited(*row, Clock::current().now());
    row->setNeedsSync(true);
    m_deps.todos->manager().save(SaveOrigin::local);
    noteMutation(false);
    if (registers) {
        registerReversible(actionName.isEmpty() ? ModelText::localized(QStringLiteral("Move")) : actionName,
                           [this, id, oldDay, order, sortOrder] { moveTodoBack(id, oldDay, order, sortOrder); },
                           [this, id, target] { moveTodoAgain(id, target); });
    }
    return true;
}

void MacPlanActions::moveTodo(const Todo& todo, Date day, const QString& actionName)
{
    moveTodoRow(todo.id, day, actionName, true);
}

void MacPlanActions::moveTodoBack(const Uuid& id, Date day, const std::vector<Uuid>& order, std::int64_t sortOrder)
{
    const Date target = Calendar::current().startOfDay(day);
    // Gone or unread: the step beeps and writes nothing.
    auto row = m_deps.todos->todoRow(id).valueOr(nullptr);
    if (!row) {
        beep();
        return;
    }
    if (row->dueDate() && Calendar::current().isDate(*row->dueDate(), target))
        return;
    m_deps.todos->moveTodo(*row, target);
    stampEdited(*row, Clock::current().now());
    row->setNeedsSync(true);
    m_deps.todos->manager().save(SaveOrigin::local);
    placeTodo(id, target, order, sortOrder);
    noteMutation(false);
}

void MacPlanActions::moveTodoAgain(const Uuid& id, Date day)
{
    // Gone or unread: the step beeps and writes nothing.
    auto row = m_deps.todos->todoRow(id).valueOr(nullptr);
    if (!row) {
        beep();
        return;
    }
    moveTodoRow(id, day, {}, false);
}

std::vector<Uuid> planReposition(const Uuid& id, std::vector<Uuid> order, const std::vector<Uuid>& reference)
{
    const auto inReference = std::find(reference.begin(), reference.end(), id);
    if (inReference == reference.end() || std::find(order.begin(), order.end(), id) == order.end())
        return order;
    std::erase(order, id);
    const auto present = [&order](const Uuid& other) {
        return std::find(order.begin(), order.end(), other);
    };
    for (auto it = inReference + 1; it != reference.end(); ++it) {
        if (auto at = present(*it); at != order.end()) {
            order.insert(at, id);
            return order;
        }
    }
    for (auto it = std::make_reverse_iterator(inReference); it != reference.rend(); ++it) {
        if (auto at = present(*it); at != order.end()) {
            order.insert(at + 1, id);
            return order;
        }
    }
    const auto index = std::min<std::ptrdiff_t>(std::ptrdiff_t(order.size()), inReference - reference.begin());
    order.insert(order.begin() + index, id);
    return order;
}

std::vector<std::pair<Uuid, std::int64_t>> planSortOrderChanges(const std::vector<Uuid>& order, qsizetype index,
                                                                const QHash<Uuid, std::int64_t>& sortOrders,
                                                                std::int64_t preferred)
{
    using Changes = std::vector<std::pair<Uuid, std::int64_t>>;
    const Uuid& id = order[size_t(index)];
    if (!sortOrders.contains(id))
        return {};
    const std::int64_t current = sortOrders.value(id);
    const auto valueAt = [&](qsizetype at) -> std::optional<std::int64_t> {
        if (at < 0 || at >= qsizetype(order.size()) || !sortOrders.contains(order[size_t(at)]))
            return std::nullopt;
        return sortOrders.value(order[size_t(at)]);
    };
    const auto prev = valueAt(index - 1);
    const auto next = valueAt(index + 1);
    const auto fits = [&](std::int64_t value) { return (!prev || *prev < value) && (!next || value < *next); };
    if (fits(current))
        return {};
    if (fits(preferred))
        return {{id, preferred}};
    if (!prev)
        return {{id, *next - 1}};
    if (!next)
        return {{id, *prev + 1}};
    if (*next - *prev >= 2)
        return {{id, *prev + (*next - *prev) / 2}};
    Changes forward{{id, *prev + 1}};
    for (qsizetype at = index + 1; at < qsizetype(order.size()); ++at) {
        const auto value = valueAt(at);
        if (!value || *value > forward.back().second)
            break;
        forward.emplace_back(order[size_t(at)], forward.back().second + 1);
    }
    Changes backward{{id, *next - 1}};
    for (qsizetype at = index - 1; at >= 0; --at) {
        const auto value = valueAt(at);
        if (!value || *value < backward.back().second)
            break;
        backward.emplace_back(order[size_t(at)], backward.back().second - 1);
    }
    return backward.size() < forward.size() ? backward : forward;
}

void MacPlanActions::placeTodo(const Uuid& id, Date day, const std::vector<Uuid>& reference, std::int64_t preferredSortOrder)
{
    std::vector<Uuid> order;
    QHash<Uuid, std::int64_t> values;
    for (const auto& todo : planTodos(day)) {
        order.push_back(todo.id);
        if (!values.contains(todo.id))
            values.insert(todo.id, todo.sortOrder);
    }
    if (std::find(order.begin(), order.end(), id) == order.end())
        return;
    order = planReposition(id, order, reference);
    const auto index = qsizetype(std::find(order.begin(), order.end(), id) - order.begin());
    const auto changes = planSortOrderChanges(order, index, values, preferredSortOrder);
    if (changes.empty())
        return;
    // Every row is read before any is written: an order written around a row that cannot be
    // read could put it anywhere.
    std::vector<std::pair<Row<CDTodo>, std::int64_t>> rows;
    for (const auto& [changed, value] : changes) {
        const auto found = m_deps.todos->todoRow(changed);
        if (!found) {
            beep();
            return;
        }
        if (found.value())
            rows.emplace_back(found.value(), value);
    }
    for (const auto& [row, value] : rows) {
        row->setSortOrder(planClamped(value));
        stampEdited(*row, Clock::current().now());
        row->setNeedsSync(true);
    }
    m_deps.todos->manager().save(SaveOrigin::local);
}

// ---- Events --------------------------------------------------------------------------------

void MacPlanActions::moveEvent(const CalendarEvent& event, Date from, Date to)
{
    const Calendar calendar = Calendar::current();
    const auto days = calendar.dateComponents({CalendarComponent::day}, calendar.startOfDay(from), calendar.startOfDay(to)).day;
    if (!days || *days == 0)
        return;
    const auto newDay = calendar.date(CalendarComponent::day, *days, calendar.startOfDay(event.startDate));
    if (!newDay)
        return;
    moveEventOccurrence(EventOccurrenceRef::of(event), *newDay);
}

void MacPlanActions::moveEventOccurrence(const EventOccurrenceRef& ref, Date day)
{
    const Calendar calendar = Calendar::current();
    const Date oldDay = calendar.startOfDay(ref.start);
    if (!m_deps.calendar) {
        beep();
        return;
    }
    const auto moved = m_deps.calendar->moveEvent(ref, calendar.startOfDay(day));
    if (!moved) {
        beep();
        return;
    }
    if (!*moved)
        return;
    noteMutation(true);
    // The undo is this same move back; run while undoing, it registers the redo.
    const EventOccurrenceRef back = **moved;
    registerOneShot(ModelText::localized(QStringLiteral("Move")), [this, back, oldDay] { moveEventOccurrence(back, oldDay); });
}

// ---- Selections ----------------------------------------------------------------------------

void MacPlanActions::moveRows(const std::vector<MacPlanSetRow>& rows, Date day)
{
    std::vector<MacPlanSetRow> movable;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(movable), planRowIsMovable);
    if (movable.size() < rows.size())
        beep();
    if (movable.empty())
        return;
    const QString name = ModelText::localized(QStringLiteral("Move"));
    grouped(name, [&] {
        for (const auto& row : movable) {
            if (const auto* event = row.item.asEvent())
                moveEvent(event->event, row.day, day);
            else
                moveTodoRow(row.item.asTodo()->id, day, name, true);
        }
    });
}

void MacPlanActions::moveRowsToNextDay(const std::vector<MacPlanSetRow>& rows, Date after)
{
    const Calendar calendar = Calendar::current();
    const Date start = calendar.startOfDay(after);
    moveRows(rows, calendar.date(CalendarComponent::day, 1, start).value_or(start));
}

} // namespace tev
