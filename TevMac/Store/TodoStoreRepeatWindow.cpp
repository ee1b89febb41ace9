#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/TodoRepeatEngine.h"

#include "Platform/Foundation/Clock.h"
#include "TevCore/TodoRepeatSeries.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <limits>

namespace tev {

namespace {
void retire(CDTodo& row, Date now)
{
    row.setMarkedAsDeleted(true);
    row.setNeedsSync(true);
    nudgeLastModified(row, now);
}

TodoRepeat copyOnDay(const TodoRepeat& rule, const TodoRepeatDay& day)
{
    TodoRepeat copy = rule.withDay(day);
    copy.foreignDay.reset();
    return copy;
}

constexpr int maxCandidateDays = 15;
constexpr int maxChainSteps = 15;
} // namespace

// ---- Retiring spent and stale copies ----

bool TodoStore::retireSpentCopies(const QSet<Uuid>& spentIds, const std::optional<Uuid>& series, Date now)
{
    if (spentIds.isEmpty())
        return false;
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::in(QStringLiteral("id"), std::vector<Uuid>(spentIds.begin(), spentIds.end()))
        && Predicate::isNotNull(QStringLiteral("repeatSeries"))
        && Predicate::equals(QStringLiteral("isRecurrenceCopy"), true)
        && Predicate::equals(QStringLiteral("isCompleted"), false)
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)));
    bool retired = false;
    for (const auto& row : rows) {
        if (series && row->repeatSeries() != series)
            continue;
        if (!isUntouchedCopy(*row))
            continue;
        retire(*row, now);
        retired = true;
    }
    return retired;
}

QHash<Uuid, std::vector<Row<CDTodo>>> TodoStore::recentRuleFreeCopies(const QSet<Uuid>& ofSeries,
                                                                      const TodoRepeatDay& today)
{
    if (ofSeries.isEmpty())
        return {};
    const auto yesterday = today.adding(-1);
    if (!yesterday)
        return {};
    const auto bound = startDateOfDay(*yesterday, Calendar::current());
    if (!bound)
        return {};
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::in(QStringLiteral("repeatSeries"), std::vector<Uuid>(ofSeries.begin(), ofSeries.end()))
        && Predicate::isNull(QStringLiteral("repeatJSON"))
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
        && Predicate::greaterOrEqual(QStringLiteral("dueDate"), *bound)));
    return rowsGroupedBySeries(rows);
}

bool TodoStore::copyBelongsToRule(const CDTodo& copy, const TodoRepeat& rule, const Uuid& series)
{
    const auto id = copy.id();
    const auto due = copy.dueDate();
    if (!id || !due)
        return false;
    const auto dueDay = civilDayInCurrentZone(*due);
    if (!dueDay)
        return false;
    for (int offset : {-2, -1, 0, 1, 2}) {
        const auto day = dueDay->adding(offset);
        if (!day || !rule.fallsOn(*day))
            continue;
        if (TodoRepeatSeries::occurrenceId(series, *day, rule.setStamp()) == *id)
            return true;
    }
    return false;
}

bool TodoStore::retireStaleCopies(const Uuid& series, const std::vector<RuleRow>& ruleRows,
                                  const std::vector<Row<CDTodo>>& copies, const TodoRepeatDay& today,
                                  qint64 buildSince, Date now)
{
    const auto inForce = ruleInForce(ruleRows);
    if (!inForce)
        return false;
    const qint64 stamp = inForce->rule.setStamp();
    if (!inForce->rule.setAt ? buildSince >= 1 : stamp < buildSince)
        return false;
    std::optional<TodoRepeatDay> cut = inForce->rule.stoppedFrom();
    if (!cut) {
        for (const auto& pair : ruleRows) {
            if (pair.rule.setStamp() != stamp)
                continue;
            const auto day = pair.rule.startDay();
            if (day && (!cut || *day < *cut))
                cut = day;
        }
    }
    if (!cut)
        return false;
    const bool stopped = inForce->rule.isNever();
    bool retired = false;
    for (const auto& pair : ruleRows) {
        const CDTodo& row = *pair.row;
        if (row.isCompleted() || !isUntouchedCopy(row) || row.markedAsDeleted())
            continue;
        const auto day = pair.rule.startDay();
        if (!day || *day <= *cut || *day < today)
            continue;
        if (pair.rule.setStamp() < stamp || (stopped && pair.rule.setStamp() == stamp)) {
            retire(*pair.row, now);
            retired = true;
        }
    }
    for (const auto& copy : copies) {
        if (copy->isCompleted() || !isUntouchedCopy(*copy) || copy->markedAsDeleted() || !copy->id() || !copy->dueDate())
            continue;
        const auto dueDay = civilDayInCurrentZone(*copy->dueDate());
        if (!dueDay || *dueDay <= *cut || *dueDay < today)
            continue;
        if (stopped || !copyBelongsToRule(*copy, inForce->rule, series)) {
            retire(*copy, now);
            retired = true;
        }
    }
    return retired;
}

// ---- Successors ----

TodoStore::StepReads TodoStore::stepReads(const std::vector<std::pair<Uuid, TodoRepeat>>& carriers,
                                          const std::vector<RuleRow>& ruleRows,
                                          const QHash<Uuid, std::vector<Row<CDTodo>>>& copiesBySeries,
                                          const std::optional<QSet<Uuid>>& spentIds, const TodoRepeatDay& today)
{
    StepReads reads;
    if (const auto windowEnd = today.adding(13)) {
        for (const auto& [series, rule] : carriers) {
            auto day = rule.firstDay(today);
            int beyond = 0;
            for (int i = 0; i < maxCandidateDays && day; ++i) {
                if (*day > *windowEnd && ++beyond > 2)
                    break;
                reads.wantedIds.insert(TodoRepeatSeries::occurrenceId(series, *day, rule.setStamp()));
                day = rule.nextOccurrence(*day);
            }
        }
    }
    if (!reads.wantedIds.isEmpty()) {
        const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
            Predicate::in(QStringLiteral("id"), std::vector<Uuid>(reads.wantedIds.begin(), reads.wantedIds.end()))));
        for (const auto& row : rows)
            if (row->id())
                reads.rowsById.insert(*row->id(), row);
    }
    for (const auto& pair : ruleRows) {
        if (pair.row->markedAsDeleted() || !pair.row->repeatSeries())
            continue;
        if (const auto day = pair.rule.startDay())
            reads.takenDays[*pair.row->repeatSeries()][*day].insert(pair.rule.setStamp());
    }
    for (const auto& [series, rule] : carriers) {
        for (const auto& copy : copiesBySeries.value(series)) {
            if (copy->markedAsDeleted() || !copy->id() || !copy->dueDate())
                continue;
            const auto dueDay = civilDayInCurrentZone(*copy->dueDate());
            if (!dueDay)
                continue;
            if (!copyBelongsToRule(*copy, rule, series))
                reads.takenDays[series][*dueDay].insert(std::numeric_limits<qint64>::min());
        }
    }
    if (spentIds) {
        reads.spentIds = *spentIds;
    } else {
        const auto spent = spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults());
        for (auto it = spent.begin(); it != spent.end(); ++it)
            reads.spentIds.insert(it.key());
    }
    const auto cleared =
        clearedRepeatDays(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::clearedDaysPrefix), defaults());
    for (auto it = cleared.begin(); it != cleared.end(); ++it)
        reads.clearedDays.insert(it.key(), it.value());
    return reads;
}

bool TodoStore::isDayBlocked(const TodoRepeatDay& day, const Uuid& series, const TodoRepeat& rule,
                             const StepReads& reads)
{
    const qint64 stamp = rule.setStamp();
    const auto taken = reads.takenDays.find(series);
    if (taken != reads.takenDays.end()) {
        const auto onDay = taken->find(day);
        if (onDay != taken->end())
            for (qint64 value : onDay->second)
                if (value != stamp)
                    return true;
    }
    const auto cleared = reads.clearedDays.find(series);
    if (cleared != reads.clearedDays.end()) {
        const auto onDay = cleared->find(day);
        if (onDay != cleared->end() && stamp < onDay->second)
            return true;
    }
    return false;
}

std::optional<TodoStore::Successor> TodoStore::successor(const Row<CDTodo>& carrier, const TodoRepeat& rule,
                                                         const Uuid& series, const TodoRepeatDay& from,
                                                         std::optional<TodoRepeatDay> limit, StepReads& reads)
{
    const Date now = Clock::current().now();
    auto day = rule.firstDay(from);
    const auto applyLimitRule = [&](const TodoRepeatDay& d) {
        if (!limit && d > from)
            limit = from.adding(13);
    };
    for (int candidate = 0; candidate < maxCandidateDays && day; ++candidate) {
        const TodoRepeatDay d = *day;
        day = rule.nextOccurrence(d);
        if (limit && d > *limit)
            return std::nullopt;
        const Uuid id = TodoRepeatSeries::occurrenceId(series, d, rule.setStamp());
        const TodoRepeat copy = copyOnDay(rule, d);
        Row<CDTodo> row;
        if (reads.wantedIds.contains(id)) {
            row = reads.rowsById.value(id);
        } else if (reads.rowsById.contains(id)) {
            row = reads.rowsById.value(id);
        } else {
            // An unread day lays nothing: a new row there could be the occurrence's second.
            // The chain stops and the next refresh walks it again.
            const auto found = todoRowIncludingDeleted(id);
            if (!found)
                return std::nullopt;
            row = found.value();
            if (row)
                reads.rowsById.insert(id, row);
        }
        if (row) {
            if (row->markedAsDeleted())
                continue;
            if (!row->repeatJSON()) {
                row->setRepeatSeries(series);
                row->setRepeatJSON(ruleText(copy));
                row->setNeedsSync(true);
                nudgeLastModified(*row, now);
                return std::optional<Successor>(std::in_place, std::in_place_type<Successor::Existing>, row, copy, true);
            }
            const bool blocked = isDayBlocked(d, series, rule, reads);
            if (!blocked || row->isCompleted())
                return std::optional<Successor>(std::in_place, std::in_place_type<Successor::Existing>, row,
                                                decodeRule(row->repeatJSON()).value_or(copy), false);
            if (hasUntouchedStamps(*row)) {
                retire(*row, now);
                reads.changed = true;
                applyLimitRule(d);
                continue;
            }
            return std::optional<Successor>(std::in_place, std::in_place_type<Successor::Existing>, row,
                                                decodeRule(row->repeatJSON()).value_or(copy), false);
        }
        if (reads.spentIds.contains(id))
            continue;
        const auto start = startDateOfDay(d, Calendar::current());
        if (!start)
            return std::nullopt;
        if (isDayBlocked(d, series, rule, reads)) {
            applyLimitRule(d);
            continue;
        }
        return std::optional<Successor>(std::in_place, std::in_place_type<RepeatArrival>, id, *start, copy, series, carrier);
    }
    return std::nullopt;
}

// ---- Thinning ----

bool TodoStore::thinPastRuleRows(const std::vector<RuleRow>& input, const TodoRepeatDay& today)
{
    if (input.empty())
        return false;
    std::vector<RuleRow> rows = input;
    std::stable_sort(rows.begin(), rows.end(), [](const RuleRow& a, const RuleRow& b) { return a.rule.precedes(b.rule); });
    const auto leadDay = rows.front().rule.startDay();
    if (!leadDay)
        return false;
    const qint64 leadStamp = rows.front().rule.setStamp();
    const auto dueDayOf = [](const RuleRow& pair) -> std::optional<TodoRepeatDay> {
        const auto due = pair.row->dueDate();
        return due ? civilDayInCurrentZone(*due) : std::nullopt;
    };
    std::vector<const RuleRow*> past;
    for (const auto& pair : rows) {
        const auto ruleDay = pair.rule.startDay();
        const auto dueDay = dueDayOf(pair);
        if (ruleDay && dueDay && *ruleDay < today && *dueDay < today)
            past.push_back(&pair);
    }
    QSet<const CDTodo*> protectedRows;
    {
        QSet<qint64> seen;
        for (const RuleRow* pair : past)
            if (!pair->row->isCompleted() && hasUntouchedStamps(*pair->row) && !seen.contains(pair->rule.setStamp())) {
                seen.insert(pair->rule.setStamp());
                protectedRows.insert(pair->row.get());
            }
    }
    {
        QSet<qint64> seen;
        for (const RuleRow* pair : past)
            if (!seen.contains(pair->rule.setStamp())) {
                seen.insert(pair->rule.setStamp());
                protectedRows.insert(pair->row.get());
            }
    }
    {
        int kept = 0;
        for (const RuleRow* pair : past)
            if (pair->rule.setStamp() == leadStamp && kept < 14) {
                ++kept;
                protectedRows.insert(pair->row.get());
            }
    }
    std::vector<const RuleRow*> groupA;
    std::vector<const RuleRow*> groupB;
    for (const auto& pair : rows) {
        const bool neverSynced = pair.row->isRecurrenceCopy() && pair.row->serverVersion() == 0;
        (neverSynced ? groupB : groupA).push_back(&pair);
    }
    bool cleared = false;
    for (const auto* group : {&groupA, &groupB}) {
        if (group->size() <= 2)
            continue;
        for (size_t i = 2; i < group->size(); ++i) {
            const RuleRow& pair = *(*group)[i];
            if (protectedRows.contains(pair.row.get()))
                continue;
            const auto ruleDay = pair.rule.startDay();
            const auto dueDay = dueDayOf(pair);
            if (ruleDay && dueDay && *ruleDay < *leadDay && *dueDay < *leadDay && *ruleDay < today && *dueDay < today
                && pair.row->repeatJSON()) {
                pair.row->setRepeatJSON(std::nullopt);
                cleared = true;
            }
        }
    }
    return cleared;
}

// ---- The window ----

void todorepeat::Chain::advance(const RuleRow& pair)
{
    current = pair;
    const bool known = std::any_of(held.begin(), held.end(), [&](const RuleRow& h) { return h.row == pair.row; });
    if (!known)
        held.push_back(pair);
}

std::optional<TodoStore::Chain> TodoStore::makeChain(const Uuid& series, const std::vector<RuleRow>& ruleRows)
{
    const auto inForce = ruleInForce(ruleRows);
    if (!inForce)
        return std::nullopt;
    const qint64 stamp = inForce->rule.setStamp();
    const RuleRow* start = nullptr;
    for (const auto& pair : ruleRows) {
        if (pair.rule.setStamp() != stamp)
            continue;
        const auto day = pair.rule.startDay();
        if (!day)
            continue;
        if (!start || *day < *start->rule.startDay())
            start = &pair;
    }
    Chain chain{series, ruleRows, start ? *start : *inForce, !inForce->rule.isNever(), 0};
    return chain;
}

void TodoStore::stepChain(Chain& chain, const TodoRepeatDay& today, const TodoRepeatDay& windowEnd, StepReads& reads,
                          std::optional<RepeatArrival>& pending, bool& adopted)
{
    while (true) {
        if (!chain.isStepping || chain.steps >= maxChainSteps) {
            chain.isStepping = false;
            return;
        }
        ++chain.steps;
        std::optional<TodoRepeatDay> limit;
        const auto startDay = chain.current.rule.startDay();
        if (startDay && today < *startDay)
            limit = windowEnd;
        const auto next = successor(chain.current.row, chain.current.rule, chain.series, today, limit, reads);
        if (!next) {
            chain.isStepping = false;
            return;
        }
        if (const auto* arrival = std::get_if<RepeatArrival>(&next->value)) {
            pending = *arrival;
            return;
        }
        const auto& existing = std::get<Successor::Existing>(next->value);
        adopted |= existing.wroteKeys;
        chain.advance(RuleRow{existing.row, existing.rule});
    }
}

bool TodoStore::refreshRepeatWindow(std::optional<TodoRepeatDay> givenToday, std::optional<Uuid> onlySeries)
{
    const Date now = Clock::current().now();
    const qint64 buildSince = todoRepeatWindowBuildSince(now, defaults());
    const auto today = givenToday ? givenToday : plannerToday(Calendar::current());
    if (!today)
        return false;
    const auto windowEnd = today->adding(13);
    if (!windowEnd)
        return false;
    pruneSpentRepeatIds(*today, defaults());
    pruneClearedRepeatDays(*today, defaults());
    QSet<Uuid> spentIds;
    {
        const auto spent = spentRepeatIds(todoRepeatBookkeepingKey(TodoRepeatBookkeeping::spentIdsPrefix), defaults());
        for (auto it = spent.begin(); it != spent.end(); ++it)
            spentIds.insert(it.key());
    }
    bool changedRows = retireSpentCopies(spentIds, onlySeries, now);

    Predicate rulePredicate = Predicate::isNotNull(QStringLiteral("repeatJSON"))
                              && Predicate::equals(QStringLiteral("markedAsDeleted"), false);
    rulePredicate = onlySeries ? Predicate::equals(QStringLiteral("repeatSeries"), *onlySeries) && rulePredicate
                               : Predicate::isNotNull(QStringLiteral("repeatSeries")) && rulePredicate;
    auto fetched = context().fetch<CDTodo>(CDTodo::fetchRequest().where(rulePredicate));
    if (!fetched) {
        if (changedRows) {
            m_manager.save(SaveOrigin::local);
            return true;
        }
        return false;
    }
    QHash<Uuid, std::vector<RuleRow>> bySeries;
    for (const auto& row : fetched.value())
        if (auto rule = decodeRule(row->repeatJSON()))
            bySeries[*row->repeatSeries()].push_back(RuleRow{row, *rule});

    QSet<Uuid> seriesIds;
    for (auto it = bySeries.begin(); it != bySeries.end(); ++it)
        seriesIds.insert(it.key());
    auto copies = recentRuleFreeCopies(seriesIds, *today);
    for (auto it = bySeries.begin(); it != bySeries.end(); ++it) {
        auto& seriesCopies = copies[it.key()];
        if (retireStaleCopies(it.key(), it.value(), seriesCopies, *today, buildSince, now)) {
            changedRows = true;
            auto& ruleRows = it.value();
            ruleRows.erase(std::remove_if(ruleRows.begin(), ruleRows.end(),
                                          [](const RuleRow& p) { return p.row->markedAsDeleted(); }),
                           ruleRows.end());
            seriesCopies.erase(std::remove_if(seriesCopies.begin(), seriesCopies.end(),
                                              [](const Row<CDTodo>& r) { return r->markedAsDeleted(); }),
                               seriesCopies.end());
        }
    }

    std::vector<Uuid> ordered(seriesIds.begin(), seriesIds.end());
    std::sort(ordered.begin(), ordered.end(),
              [](const Uuid& a, const Uuid& b) { return a.uuidString() < b.uuidString(); });
    std::vector<Chain> chains;
    for (const Uuid& series : ordered)
        if (auto chain = makeChain(series, bySeries.value(series)))
            chains.push_back(std::move(*chain));

    std::vector<std::pair<Uuid, TodoRepeat>> carriers;
    std::vector<RuleRow> allRuleRows;
    for (const auto& chain : chains)
        if (chain.isStepping)
            carriers.emplace_back(chain.series, chain.current.rule);
    for (const Uuid& series : ordered)
        for (const auto& pair : bySeries.value(series))
            allRuleRows.push_back(pair);
    StepReads reads = stepReads(carriers, allRuleRows, copies, spentIds, *today);

    std::vector<std::optional<RepeatArrival>> pending(chains.size());
    for (size_t i = 0; i < chains.size(); ++i) {
        bool adopted = false;
        stepChain(chains[i], *today, *windowEnd, reads, pending[i], adopted);
        changedRows |= adopted;
    }

    const Calendar calendar = Calendar::current();
    const auto sinceDay = today->adding(-62);
    const auto since = sinceDay ? startDateOfDay(*sinceDay, calendar) : std::nullopt;
    LayDownReads layDownReads(*this, since.value_or(Date::distantPast()));
    while (true) {
        std::optional<Date> day;
        for (const auto& p : pending)
            if (p && (!day || p->dueDate < *day))
                day = p->dueDate;
        if (!day)
            break;
        std::vector<size_t> batch;
        std::vector<RepeatArrival> arrivals;
        for (size_t i = 0; i < pending.size(); ++i) {
            if (pending[i] && pending[i]->dueDate == *day) {
                batch.push_back(i);
                arrivals.push_back(*pending[i]);
                pending[i].reset();
            }
        }
        const auto laid = layDownArrivals(arrivals, *day, &layDownReads);
        for (size_t k = 0; k < batch.size() && k < laid.size(); ++k)
            chains[batch[k]].advance(laid[k]);
        for (size_t i : batch) {
            bool adopted = false;
            stepChain(chains[i], *today, *windowEnd, reads, pending[i], adopted);
            changedRows |= adopted;
        }
        changedRows = true;
    }

    bool trimmed = false;
    for (const auto& chain : chains)
        trimmed |= thinPastRuleRows(chain.held, *today);

    if (changedRows || reads.changed) {
        m_manager.save(SaveOrigin::local);
        return true;
    }
    if (trimmed)
        m_manager.save(SaveOrigin::cloud);
    return false;
}

} // namespace tev
