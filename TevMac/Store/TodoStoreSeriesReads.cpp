#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/TodoRepeatEngine.h"

#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoRepeatLayDown.h"

#include <algorithm>

namespace tev {

std::vector<TodoStore::RuleRow> TodoStore::seriesRuleRows(const Uuid& series)
{
    std::vector<RuleRow> result;
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::equals(QStringLiteral("repeatSeries"), series) && Predicate::isNotNull(QStringLiteral("repeatJSON"))
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
    for (const auto& row : rows)
        if (auto rule = decodeRule(row->repeatJSON()))
            result.push_back(RuleRow{row, *rule});
    return result;
}

std::optional<TodoStore::RuleRow> TodoStore::ruleInForce(const std::vector<RuleRow>& rows)
{
    if (rows.empty())
        return std::nullopt;
    const RuleRow* best = &rows.front();
    for (const RuleRow& pair : rows)
        if (pair.rule.precedes(best->rule))
            best = &pair;
    return *best;
}

std::optional<TodoStore::RuleRow> TodoStore::seriesRule(const Uuid& series)
{
    return ruleInForce(seriesRuleRows(series));
}

std::optional<TodoRepeat> TodoStore::repeatRule(const Uuid& ofSeriesContaining)
{
    // None for a row that cannot be read: the rule's readers (menus, undo checks) then offer
    // and change nothing for it, as for a missing row.
    const auto row = todoRow(ofSeriesContaining).valueOr(nullptr);
    if (!row || !row->repeatSeries())
        return std::nullopt;
    const auto inForce = seriesRule(*row->repeatSeries());
    if (!inForce || inForce->rule.isNever())
        return std::nullopt;
    return inForce->rule;
}

std::optional<TodoRepeatDay> TodoStore::seriesDay(const CDTodo& row)
{
    if (const auto rule = decodeRule(row.repeatJSON()))
        if (const auto day = rule->startDay())
            return day;
    if (const auto due = row.dueDate())
        return civilDayInCurrentZone(*due);
    return std::nullopt;
}

std::optional<TodoRepeatDay> TodoStore::spentIdDay(const CDTodo& row)
{
    std::optional<TodoRepeatDay> ruleDay;
    if (const auto rule = decodeRule(row.repeatJSON()))
        ruleDay = rule->startDay();
    std::optional<TodoRepeatDay> dueDay;
    if (const auto due = row.dueDate())
        dueDay = civilDayInCurrentZone(*due);
    if (ruleDay && dueDay)
        return std::max(*ruleDay, *dueDay);
    return ruleDay ? ruleDay : dueDay;
}

Row<CDTodo> TodoStore::latestLiveRow(const Uuid& ofSeries, const std::optional<Uuid>& excluding)
{
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::equals(QStringLiteral("repeatSeries"), ofSeries)
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
    Row<CDTodo> best;
    for (const auto& row : rows) {
        const auto id = row->id();
        if (excluding ? id == excluding : !id)
            continue;
        if (!best) {
            best = row;
            continue;
        }
        const Date a = row->dueDate().value_or(Date::distantPast());
        const Date b = best->dueDate().value_or(Date::distantPast());
        const QString aid = id ? id->uuidString() : QString();
        const QString bid = best->id() ? best->id()->uuidString() : QString();
        if (a > b || (a == b && aid > bid))
            best = row;
    }
    return best;
}

// ---- Reads shared by a lay-down ----

QHash<Uuid, std::vector<Row<CDTodo>>> TodoStore::rowsGroupedBySeries(const std::vector<Row<CDTodo>>& rows)
{
    QHash<Uuid, std::vector<Row<CDTodo>>> grouped;
    for (const auto& row : rows)
        grouped[row->repeatSeries().value_or(Uuid::create())].push_back(row);
    return grouped;
}

std::vector<Row<CDTodo>> todorepeat::LayDownReads::rows(const Uuid& ofSeries)
{
    if (!m_rowsBySeries) {
        const auto fetched = m_store.fetchTodoRows(CDTodo::fetchRequest().where(
            Predicate::isNotNull(QStringLiteral("repeatSeries"))
            && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
            && Predicate::greaterOrEqual(QStringLiteral("dueDate"), m_since)));
        m_rowsBySeries = TodoStore::rowsGroupedBySeries(fetched);
    }
    std::vector<Row<CDTodo>> result;
    for (const auto& row : m_rowsBySeries->value(ofSeries))
        if (!row->markedAsDeleted())
            result.push_back(row);
    return result;
}

void todorepeat::LayDownReads::noteInserted(const Row<CDTodo>& row)
{
    if (m_rowsBySeries && row->repeatSeries())
        (*m_rowsBySeries)[*row->repeatSeries()].push_back(row);
}

std::vector<Row<CDEventState>> todorepeat::LayDownReads::eventStates(Date onDay)
{
    const auto found = m_statesByDay.find(onDay);
    if (found != m_statesByDay.end())
        return found->second;
    auto states = m_store.eventStates(onDay, Calendar::current());
    m_statesByDay.emplace(onDay, states);
    return states;
}

Row<CDTodo> todorepeat::LayDownReads::firstRowOfLatestDay(const Uuid& ofSeries, Date before)
{
    const Calendar calendar = Calendar::current();
    std::vector<Row<CDTodo>> earlier;
    for (const auto& row : rows(ofSeries))
        if (row->dueDate() && *row->dueDate() < before)
            earlier.push_back(row);
    const auto firstInRowOrder = [](const std::vector<Row<CDTodo>>& candidates) -> Row<CDTodo> {
        Row<CDTodo> best;
        for (const auto& row : candidates)
            if (!best || rowPrecedes(*row, *best))
                best = row;
        return best;
    };
    if (!earlier.empty()) {
        Date latest = *earlier.front()->dueDate();
        for (const auto& row : earlier)
            latest = std::max(latest, *row->dueDate());
        const Date dayStart = calendar.startOfDay(latest);
        const Date dayEnd = calendar.date(CalendarComponent::day, 1, dayStart).value_or(latest);
        std::vector<Row<CDTodo>> candidates;
        for (const auto& row : earlier)
            if (*row->dueDate() >= dayStart && *row->dueDate() < dayEnd)
                candidates.push_back(row);
        return firstInRowOrder(candidates);
    }
    const auto latest = m_store.fetchTodoRows(CDTodo::fetchRequest()
                                                  .where(Predicate::equals(QStringLiteral("markedAsDeleted"), false)
                                                         && Predicate::equals(QStringLiteral("repeatSeries"), ofSeries)
                                                         && Predicate::less(QStringLiteral("dueDate"), before))
                                                  .sortedBy(QStringLiteral("dueDate"), false)
                                                  .limit(1));
    if (latest.empty() || !latest.front()->dueDate())
        return nullptr;
    std::vector<Row<CDTodo>> candidates;
    for (const auto& row : m_store.todoRows(calendar.startOfDay(*latest.front()->dueDate())))
        if (row->repeatSeries() == ofSeries)
            candidates.push_back(row);
    return firstInRowOrder(candidates);
}

} // namespace tev
