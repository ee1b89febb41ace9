#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/TodoRepeatEngine.h"

#include "Platform/Foundation/Clock.h"
#include "TevCore/TodoRepeatPlacement.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoRepeatLayDown.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <map>

namespace tev {

namespace {
bool isOpenUntouchedCopy(const CDTodo& row)
{
    return !row.isCompleted() && hasUntouchedStamps(row);
}

void sortInRowOrder(std::vector<Row<CDTodo>>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row<CDTodo>& a, const Row<CDTodo>& b) {
        return rowPrecedes(*a, *b);
    });
}
} // namespace

QHash<Uuid, Row<CDTodo>> TodoStore::seriesSourceRows(Date onDay)
{
    auto rows = todoRows(onDay);
    sortInRowOrder(rows);
    QHash<Uuid, Row<CDTodo>> sources;
    for (const auto& row : rows)
        if (const auto series = row->repeatSeries(); series && !sources.contains(*series))
            sources.insert(*series, row);
    return sources;
}

QSet<int> TodoStore::outOfOrderPositions(const std::vector<int>& standings, const std::vector<bool>& movable)
{
    const int n = int(standings.size());
    if (n < 2)
        return {};
    std::vector<long long> weight(static_cast<size_t>(n), 0);
    std::vector<long long> best(static_cast<size_t>(n), 0);
    std::vector<int> previous(size_t(n), -1);
    for (int i = 0; i < n; ++i)
        weight[size_t(i)] = movable[size_t(i)] ? 1 : n + 1;
    for (int i = 0; i < n; ++i) {
        best[size_t(i)] = weight[size_t(i)];
        for (int j = 0; j < i; ++j) {
            if (standings[size_t(j)] > standings[size_t(i)])
                continue;
            if (best[size_t(j)] + weight[size_t(i)] > best[size_t(i)]) {
                best[size_t(i)] = best[size_t(j)] + weight[size_t(i)];
                previous[size_t(i)] = j;
            }
        }
    }
    int end = 0;
    for (int i = 1; i < n; ++i)
        if (best[size_t(i)] > best[size_t(end)])
            end = i;
    QSet<int> chain;
    for (int p = end; p >= 0; p = previous[size_t(p)])
        chain.insert(p);
    QSet<int> result;
    for (int i = 0; i < n; ++i)
        if (movable[size_t(i)] && !chain.contains(i))
            result.insert(i);
    return result;
}

std::pair<std::vector<std::int32_t>, bool> TodoStore::ordersFollowingReorder(
    const std::vector<Row<CDTodo>>& moving, const std::vector<Row<CDTodo>>& seriesRows,
    const std::vector<Row<CDTodo>>& dayTodos, const std::vector<Row<CDEventState>>& dayEvents, const ReorderFacts& facts)
{
    QSet<const CDTodo*> movingIds;
    for (const auto& row : moving)
        movingIds.insert(row.get());
    std::vector<Row<CDTodo>> staying;
    for (const auto& row : seriesRows)
        if (!movingIds.contains(row.get()))
            staying.push_back(row);
    std::vector<std::int32_t> otherTodoOrders;
    for (const auto& row : dayTodos) {
        if (movingIds.contains(row.get()))
            continue;
        if (const auto series = row->repeatSeries(); series && facts.sourceRows.contains(*series))
            continue;
        otherTodoOrders.push_back(row->sortOrder());
    }
    std::vector<TodoRepeatPlacement::Arrival> arrivals;
    for (const auto& row : moving) {
        const auto series = row->repeatSeries();
        const Row<CDTodo> source = series ? facts.sourceRows.value(*series) : nullptr;
        const int ownStanding = series ? facts.standings.value(*series, 0) : 0;
        TodoRepeatPlacement::Arrival arrival;
        arrival.sourceOrder = source ? source->sortOrder() : row->sortOrder();
        arrival.sourceId = source && source->id() ? source->id()->uuidString() : QString();
        arrival.wanted = row->sortOrder();
        for (const auto& other : staying) {
            const auto otherSeries = other->repeatSeries();
            if (!otherSeries || otherSeries == series || !facts.standings.contains(*otherSeries))
                continue;
            if (facts.standings.value(*otherSeries) < ownStanding)
                arrival.after.push_back(other->sortOrder());
            else
                arrival.before.push_back(other->sortOrder());
        }
        if (source && facts.todoPositions.contains(source.get())) {
            const int sourcePosition = facts.todoPositions.value(source.get());
            for (const auto& state : dayEvents) {
                const auto identifier = state->eventIdentifier();
                if (!identifier || !facts.eventPositions.contains(*identifier))
                    continue;
                if (facts.eventPositions.value(*identifier) < sourcePosition)
                    arrival.after.push_back(state->sortOrder());
                else
                    arrival.before.push_back(state->sortOrder());
            }
            const auto edge = TodoRepeatPlacement::edge(sourcePosition, facts.presentFlags, facts.todoFlags);
            if (edge == TodoRepeatPlacement::Edge::top)
                arrival.before.insert(arrival.before.end(), otherTodoOrders.begin(), otherTodoOrders.end());
            else if (edge == TodoRepeatPlacement::Edge::bottom)
                arrival.after.insert(arrival.after.end(), otherTodoOrders.begin(), otherTodoOrders.end());
        }
        arrivals.push_back(std::move(arrival));
    }
    TodoRepeatPlacement::Day day;
    for (const auto& row : dayTodos)
        if (!movingIds.contains(row.get()))
            day.taken.push_back(row->sortOrder());
    for (const auto& state : dayEvents)
        day.taken.push_back(state->sortOrder());
    const auto orders = TodoRepeatPlacement::place(arrivals, day);
    bool passed = true;
    for (size_t i = 0; i < arrivals.size() && i < orders.size() && passed; ++i) {
        for (auto v : arrivals[i].after)
            if (!(v < orders[i])) {
                passed = false;
                break;
            }
        if (!passed)
            break;
        for (auto v : arrivals[i].before)
            if (!(v > orders[i])) {
                passed = false;
                break;
            }
    }
    return {orders, passed};
}

bool TodoStore::placeRepeatArrivals(Date onDay, const std::vector<DayRow>& dayList, const Row<CDTodo>& movedRow,
                                    bool seriesOrderChanged)
{
    const Calendar calendar = Calendar::current();
    const Date now = Clock::current().now();
    Date today = calendar.startOfDay(now);
    if (calendar.component(CalendarComponent::hour, now) < cachedLateCheckoutHour())
        today = calendar.date(CalendarComponent::day, -1, today).value_or(today);
    today = calendar.startOfDay(today);
    if (onDay < today)
        return false;
    const auto nextDay = calendar.date(CalendarComponent::day, 1, calendar.startOfDay(onDay));
    if (!nextDay)
        return false;
    ReorderFacts facts;
    facts.sourceRows = seriesSourceRows(onDay);
    std::optional<Uuid> movedSeries;
    if (movedRow && movedRow->repeatSeries() && facts.sourceRows.value(*movedRow->repeatSeries()) == movedRow)
        movedSeries = movedRow->repeatSeries();
    if (!movedSeries && !seriesOrderChanged)
        return false;
    if (facts.sourceRows.isEmpty())
        return false;
    std::vector<Row<CDTodo>> sources(facts.sourceRows.begin(), facts.sourceRows.end());
    sortInRowOrder(sources);
    for (size_t i = 0; i < sources.size(); ++i)
        facts.standings.insert(*sources[i]->repeatSeries(), int(i));
    for (size_t i = 0; i < dayList.size(); ++i) {
        if (const auto* todo = std::get_if<Row<CDTodo>>(&dayList[i])) {
            facts.todoFlags.push_back(true);
            facts.todoPositions.insert(todo->get(), int(i));
        } else {
            facts.todoFlags.push_back(false);
            const auto& state = std::get<Row<CDEventState>>(dayList[i]);
            const auto identifier = state->eventIdentifier();
            if (identifier && !identifier->isEmpty() && !facts.eventPositions.contains(*identifier))
                facts.eventPositions.insert(*identifier, int(i));
        }
    }
    std::vector<Uuid> seriesIds(facts.sourceRows.keyBegin(), facts.sourceRows.keyEnd());
    const auto laterRows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::in(QStringLiteral("repeatSeries"), seriesIds)
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
        && Predicate::greaterOrEqual(QStringLiteral("dueDate"), *nextDay)));
    std::map<Date, std::vector<Row<CDTodo>>> byDay;
    for (const auto& row : laterRows)
        if (row->dueDate())
            byDay[calendar.startOfDay(*row->dueDate())].push_back(row);

    bool changed = false;
    for (auto& [day, group] : byDay) {
        sortInRowOrder(group);
        std::vector<bool> movable;
        for (const auto& row : group)
            movable.push_back(isOpenUntouchedCopy(*row));
        std::vector<int> chosen;
        if (movedSeries)
            for (size_t i = 0; i < group.size(); ++i)
                if (group[i]->repeatSeries() == movedSeries && movable[i])
                    chosen.push_back(int(i));
        if (seriesOrderChanged) {
            std::vector<int> rest;
            std::vector<int> standings;
            std::vector<bool> restMovable;
            for (int i = 0; i < int(group.size()); ++i) {
                if (std::find(chosen.begin(), chosen.end(), i) != chosen.end())
                    continue;
                rest.push_back(i);
                const auto series = group[size_t(i)]->repeatSeries();
                standings.push_back(series ? facts.standings.value(*series, 0) : 0);
                restMovable.push_back(movable[size_t(i)]);
            }
            for (int p : outOfOrderPositions(standings, restMovable))
                chosen.push_back(rest[size_t(p)]);
        }
        if (chosen.empty())
            continue;
        std::sort(chosen.begin(), chosen.end());
        const auto dayTodos = todoRows(day);
        const auto dayEvents = eventStates(day, calendar);
        QSet<Uuid> daySeries;
        for (const auto& row : group)
            if (row->repeatSeries())
                daySeries.insert(*row->repeatSeries());
        QSet<QString> dayIdentifiers;
        for (const auto& state : dayEvents)
            if (const auto identifier = state->eventIdentifier())
                dayIdentifiers.insert(*identifier);
        facts.presentFlags.clear();
        for (const auto& entry : dayList) {
            if (const auto* todo = std::get_if<Row<CDTodo>>(&entry)) {
                const auto series = (*todo)->repeatSeries();
                facts.presentFlags.push_back(series && daySeries.contains(*series));
            } else {
                const auto identifier = std::get<Row<CDEventState>>(entry)->eventIdentifier();
                facts.presentFlags.push_back(identifier && dayIdentifiers.contains(*identifier));
            }
        }
        std::vector<Row<CDTodo>> moving;
        for (int p : chosen)
            moving.push_back(group[size_t(p)]);
        auto [orders, passed] = ordersFollowingReorder(moving, group, dayTodos, dayEvents, facts);
        if (!passed) {
            std::vector<Row<CDTodo>> allMovable;
            for (size_t i = 0; i < group.size(); ++i)
                if (movable[i])
                    allMovable.push_back(group[i]);
            if (allMovable.size() > moving.size()) {
                auto [wider, widerPassed] = ordersFollowingReorder(allMovable, group, dayTodos, dayEvents, facts);
                if (widerPassed) {
                    moving = allMovable;
                    orders = wider;
                }
            }
        }
        for (size_t i = 0; i < moving.size() && i < orders.size(); ++i) {
            CDTodo& row = *moving[i];
            if (row.sortOrder() == orders[i])
                continue;
            if (!row.quietOrderBase())
                row.setQuietOrderBase(qint64(row.sortOrder()));
            row.setSortOrder(orders[i]);
            nudgeLastModified(row, now);
            row.setNeedsSync(true);
            changed = true;
        }
    }
    return changed;
}

} // namespace tev
