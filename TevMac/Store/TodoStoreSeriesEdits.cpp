#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/TodoRepeatEngine.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <limits>

namespace tev {

namespace {
bool hasSameCadence(const TodoRepeat& a, const TodoRepeat& b)
{
    const auto weekdaySet = [](const TodoRepeat& r) {
        std::vector<std::int64_t> days = r.weekdays.value_or(std::vector<std::int64_t>());
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        return days;
    };
    return a.every == b.every && weekdaySet(a) == weekdaySet(b) && a.dayOfMonth == b.dayOfMonth;
}

// Open, live occurrences of `series` due after `dueAfter` that still carry `title`: the ones a
// title edit of an earlier occurrence carries forward to.
Predicate laterOccurrencesTitled(const Uuid& series, Date dueAfter, const QString& title)
{
    return Predicate::equals(QStringLiteral("repeatSeries"), series)
           && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
           && Predicate::equals(QStringLiteral("isCompleted"), false)
           && Predicate::greater(QStringLiteral("dueDate"), dueAfter)
           && Predicate::equals(QStringLiteral("title"), title);
}
} // namespace

qint64 TodoStore::setStampOfWrite(Date now, const std::optional<TodoRepeat>& ruleInForce)
{
    const qint64 clock = millisecondsSince1970Rounded(now);
    const qint64 previous = ruleInForce ? ruleInForce->setStamp() : 0;
    // Saturate at the largest stamp rather than wrap into the past.
    const qint64 after = previous == std::numeric_limits<qint64>::max() ? previous : previous + 1;
    return std::max(clock, after);
}

std::optional<Todo> TodoStore::setRepeatRule(const TodoRepeat& rule, const Uuid& forTodo)
{
    // None, writing nothing, for a row that is missing or cannot be read.
    auto row = todoRow(forTodo).valueOr(nullptr);
    if (!row)
        return std::nullopt;
    std::optional<RuleRow> inForce;
    if (const auto series = row->repeatSeries()) {
        inForce = seriesRule(*series);
        if (inForce && !inForce->rule.isNever() && hasSameCadence(rule, inForce->rule))
            return todoValue(*row);
    }
    const auto due = row->dueDate();
    const auto day = due ? civilDayInCurrentZone(*due) : std::nullopt;
    if (!day)
        return todoValue(*row);
    const Date now = Clock::current().now();
    if (const auto series = row->repeatSeries())
        retireUntouchedCopies(*series, *day, forTodo, now);
    else
        row->setRepeatSeries(forTodo);
    const qint64 stamp = setStampOfWrite(now, inForce ? std::optional<TodoRepeat>(inForce->rule) : std::nullopt);
    row->setRepeatJSON(ruleText(rule.restarting(*day, stamp)));
    stampEdited(*row, now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
    refreshRepeatWindow(std::nullopt, row->repeatSeries());
    // The row as the window left it; when it cannot be read again, the row this write holds.
    const auto after = todoRow(forTodo).valueOr(row);
    return after ? std::optional<Todo>(todoValue(*after)) : std::nullopt;
}

bool TodoStore::stopSeries(const Uuid& todoId)
{
    // False, writing nothing, for a row that is missing or cannot be read.
    auto row = todoRow(todoId).valueOr(nullptr);
    if (!row || !row->repeatSeries())
        return false;
    const Uuid series = *row->repeatSeries();
    const auto inForce = seriesRule(series);
    if (!inForce || inForce->rule.isNever())
        return false;
    const Date now = Clock::current().now();
    const auto day = seriesDay(*row);
    if (day)
        retireUntouchedCopies(series, *day, todoId, now);
    writeStopRule(series, inForce->rule, day, row, now);
    m_manager.save(SaveOrigin::local);
    return true;
}

void TodoStore::retireUntouchedCopies(const Uuid& ofSeries, const TodoRepeatDay& after, const Uuid& keeping, Date at)
{
    const auto today = plannerToday(Calendar::current());
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        Predicate::equals(QStringLiteral("repeatSeries"), ofSeries)
        && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
        && Predicate::equals(QStringLiteral("isCompleted"), false)
        && Predicate::equals(QStringLiteral("isRecurrenceCopy"), true)));
    for (const auto& row : rows) {
        if (row->id() == keeping || !hasUntouchedStamps(*row))
            continue;
        const auto day = seriesDay(*row);
        if (!day || *day <= after || *day < today.value_or(after))
            continue;
        row->setMarkedAsDeleted(true);
        row->setNeedsSync(true);
        nudgeLastModified(*row, at);
    }
}

void TodoStore::writeStopRule(const Uuid& series, const TodoRepeat& ruleInForce,
                              const std::optional<TodoRepeatDay>& from, const Row<CDTodo>& onRow, Date at)
{
    const qint64 stamp = setStampOfWrite(at, ruleInForce);
    std::vector<Row<CDTodo>> others;
    for (const auto& pair : seriesRuleRows(series))
        if (!pair.rule.isNever() && pair.row != onRow && !pair.row->markedAsDeleted())
            others.push_back(pair.row);
    if (onRow) {
        if (const auto day = seriesDay(*onRow)) {
            onRow->setRepeatJSON(ruleText(TodoRepeat::never(*day, stamp, from)));
            stampEdited(*onRow, at);
            onRow->setNeedsSync(true);
        }
    }
    if (!onRow && others.empty())
        if (auto latest = latestLiveRow(series, std::nullopt))
            others.push_back(latest);
    for (const auto& row : others) {
        std::optional<TodoRepeatDay> day;
        if (const auto rule = decodeRule(row->repeatJSON()))
            day = rule->startDay();
        if (!day && row->dueDate())
            day = civilDayInCurrentZone(*row->dueDate());
        if (!day)
            continue;
        row->setRepeatJSON(ruleText(TodoRepeat::never(*day, stamp, from)));
        nudgeLastModified(*row, at);
        row->setNeedsSync(true);
    }
}

void TodoStore::keepStopOnLiveRow(const TodoRepeat& stop, const Uuid& series)
{
    for (const auto& pair : seriesRuleRows(series))
        if (pair.rule.isNever() && pair.rule.setStamp() >= stop.setStamp())
            return;
    auto latest = latestLiveRow(series, std::nullopt);
    if (!latest || !latest->dueDate())
        return;
    const auto day = civilDayInCurrentZone(*latest->dueDate());
    if (!day)
        return;
    TodoRepeat moved = stop.withDay(*day);
    moved.foreignDay.reset();
    latest->setRepeatJSON(ruleText(moved));
    nudgeLastModified(*latest, Clock::current().now());
    latest->setNeedsSync(true);
}

// ---- Releasing occurrences ----

void TodoStore::releaseSeriesOccurrence(const Row<CDTodo>& row)
{
    if (!row || !row->repeatSeries() || !row->id())
        return;
    const Uuid series = *row->repeatSeries();
    const Uuid id = *row->id();
    const Date now = Clock::current().now();
    if (const auto day = spentIdDay(*row) ? spentIdDay(*row) : plannerToday(Calendar::current()))
        recordSpentId(id, *day, defaults());
    if (const auto day = seriesDay(*row))
        recordClearedDay(series, *day, now, defaults());
    const auto inForce = seriesRule(series);
    if (!inForce || inForce->row != row)
        return;
    const TodoRepeat& rule = inForce->rule;
    const auto ruleRows = seriesRuleRows(series);
    if (!rule.isNever()) {
        for (const auto& pair : ruleRows)
            if (pair.row != row && pair.rule.setStamp() == rule.setStamp())
                return;
        const auto today = plannerToday(Calendar::current());
        if (!today)
            return;
        StepReads reads = stepReads({{series, rule}}, ruleRows, {}, std::nullopt, *today);
        const auto next = successor(row, rule, series, *today, std::nullopt, reads);
        if (!next)
            return;
        if (const auto* arrival = std::get_if<RepeatArrival>(&next->value))
            layDownArrivals({*arrival}, arrival->dueDate, nullptr);
        return;
    }
    for (const auto& pair : ruleRows)
        if (pair.row != row && pair.rule.isNever() && pair.rule.setStamp() >= rule.setStamp())
            return;
    auto heir = latestLiveRow(series, id);
    if (!heir)
        return;
    heir->setRepeatJSON(row->repeatJSON());
    nudgeLastModified(*heir, now);
    heir->setNeedsSync(true);
}

void TodoStore::deleteOccurrenceAndFuture(const Uuid& todoId)
{
    // Nothing is deleted when the row is missing or cannot be read.
    auto target = todoRow(todoId).valueOr(nullptr);
    if (!target)
        return;
    const Date now = Clock::current().now();
    const auto softDelete = [&](CDTodo& row) {
        if (row.repeatSeries())
            if (const auto day = seriesDay(row))
                recordClearedDay(*row.repeatSeries(), *day, Clock::current().now(), defaults());
        row.setMarkedAsDeleted(true);
        row.setNeedsSync(true);
        stampEdited(row, now);
    };
    if (!target->repeatSeries()) {
        target->setMarkedAsDeleted(true);
        target->setNeedsSync(true);
        stampEdited(*target, now);
        m_manager.save(SaveOrigin::local);
        return;
    }
    const Uuid series = *target->repeatSeries();
    const auto inForce = seriesRule(series);
    const auto targetDay = seriesDay(*target);
    if (const auto due = target->dueDate()) {
        Date bound = *due;
        if (const auto today = plannerToday(Calendar::current()))
            if (const auto start = startDateOfDay(*today, Calendar::current()))
                bound = *start;
        const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
            Predicate::equals(QStringLiteral("repeatSeries"), series)
            && Predicate::equals(QStringLiteral("markedAsDeleted"), false)
            && Predicate::equals(QStringLiteral("isCompleted"), false)
            && Predicate::greater(QStringLiteral("dueDate"), *due)
            && Predicate::greaterOrEqual(QStringLiteral("dueDate"), bound)));
        for (const auto& row : rows)
            if (row->id() != target->id())
                softDelete(*row);
    }
    softDelete(*target);
    if (inForce) {
        if (inForce->rule.isNever())
            keepStopOnLiveRow(inForce->rule, series);
        else
            writeStopRule(series, inForce->rule, targetDay, nullptr, now);
    }
    m_manager.save(SaveOrigin::local);
}

void TodoStore::giveUpSeriesDay(const CDTodo& row)
{
    const auto series = row.repeatSeries();
    const auto day = seriesDay(row);
    const auto due = row.dueDate();
    if (!series || !day || !due)
        return;
    if (civilDayInCurrentZone(*due) == day)
        recordClearedDay(*series, *day, Clock::current().now(), defaults());
}

void TodoStore::noteTodoLostToCloud(const Uuid& id)
{
    // A row that cannot be read records nothing, as a missing one.
    auto row = todoRowIncludingDeleted(id).valueOr(nullptr);
    if (!row || !row->repeatSeries())
        return;
    if (const auto day = spentIdDay(*row) ? spentIdDay(*row) : plannerToday(Calendar::current()))
        recordSpentId(id, *day, defaults());
    clearSeriesDay(*row, false);
    if (!row->markedAsDeleted())
        noteSeriesLostATodo(*row->repeatSeries(), defaults());
}

void TodoStore::clearSeriesDay(const CDTodo& row, bool force)
{
    const auto series = row.repeatSeries();
    const auto day = seriesDay(row);
    if (!series || !day)
        return;
    if (!force && !row.isCompleted() && isUntouchedCopy(row))
        return;
    recordClearedDay(*series, *day, Clock::current().now(), defaults());
}

// ---- Renames ----

void TodoStore::propagateTitleToFutureOccurrences(const Row<CDTodo>& row, const std::optional<QString>& oldTitle,
                                                  const std::optional<Date>& oldDueDate)
{
    const auto series = row->repeatSeries();
    const auto newTitle = row->title();
    if (!series || !oldDueDate || !oldTitle || !newTitle || *newTitle == *oldTitle)
        return;
    const Date now = Clock::current().now();
    if (*oldDueDate < plannerStartOfDay(now))
        return;
    const auto rows =
        fetchTodoRows(CDTodo::fetchRequest().where(laterOccurrencesTitled(*series, *oldDueDate, *oldTitle)));
    for (const auto& other : rows) {
        if (other == row)
            continue;
        if (!other->quietTitleBase())
            other->setQuietTitleBase(other->title());
        other->setTitle(*newTitle);
        nudgeLastModified(*other, now);
        other->setNeedsSync(true);
    }
}

void TodoStore::propagateCloudTitleToUnsyncedOccurrences(const Row<CDTodo>& row,
                                                         const std::optional<QString>& oldTitle,
                                                         const std::optional<Date>& oldDueDate)
{
    const auto series = row->repeatSeries();
    const auto newTitle = row->title();
    if (!series || !oldDueDate || !oldTitle || !newTitle || *newTitle == *oldTitle)
        return;
    const auto pulledStamp = row->lastModified();
    if (!pulledStamp || *oldDueDate < plannerStartOfDay(*pulledStamp))
        return;
    const auto rows = fetchTodoRows(CDTodo::fetchRequest().where(
        laterOccurrencesTitled(*series, *oldDueDate, *oldTitle) && Predicate::equals(QStringLiteral("needsSync"), true)));
    for (const auto& other : rows) {
        if (other == row)
            continue;
        const bool untouched = hasUntouchedStamps(*other);
        if (!untouched && !other->unsentActAt())
            continue;
        if (!other->quietTitleBase())
            other->setQuietTitleBase(other->title());
        other->setTitle(*newTitle);
        const bool unsynced = other->isRecurrenceCopy() && other->serverVersion() == 0 && other->repeatSeries();
        if (untouched && unsynced && other->createdAt()) {
            // Keep the copy untouched: its stamp stays a second before its creation.
            const Date latest = std::max(*pulledStamp, other->lastModified().value_or(*pulledStamp));
            other->setLastModified(std::min(latest, other->createdAt()->addingSeconds(-1)));
        } else {
            nudgeLastModified(*other, *pulledStamp);
        }
    }
}

} // namespace tev
