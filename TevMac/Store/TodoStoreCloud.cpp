#include "TevMac/Store/TodoStore.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoRepeatEngine.h"
#include "TevMac/Store/TombstoneResurrect.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/TodoLedgers.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"
#include "TevMac/Store/TodoStamps.h"

#include <algorithm>
#include <limits>

namespace tev {

namespace {
std::int32_t clampCloud32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

TodoStore::RepeatKeys localKeys(const CDTodo& row)
{
    return {row.repeatSeries(), TodoStore::decodeRule(row.repeatJSON())};
}

TodoStore::RepeatKeys cloudKeys(const Todo& todo)
{
    return {todo.repeatSeries, todo.repeatRuleInBlob};
}
} // namespace

// ---- Sides and verdicts ----

bool TodoStore::RowSide::isUntouched() const
{
    return isRecurrenceCopy && lastModified && createdAt && *lastModified <= *createdAt;
}

bool TodoStore::RowSide::yieldsId(const RowSide& cloud) const
{
    return !isRecurrenceCopy && !cloud.isRecurrenceCopy && !wasEverOnTheServer && createdAt && cloud.createdAt
           && wireForm(*createdAt) != wireForm(*cloud.createdAt);
}

TodoStore::RowSide TodoStore::RowSide::local(const CDTodo& row)
{
    return {row.isRecurrenceCopy(), row.lastModified(), row.createdAt(), row.markedAsDeleted(), row.serverVersion() > 0};
}

TodoStore::RowSide TodoStore::RowSide::cloud(const Todo& todo)
{
    return {todo.isRecurrenceCopy, todo.lastModified, todo.createdAt, false, true};
}

bool TodoStore::cloudWins(const RowSide& local, const RowSide& cloud, bool localIsNewer)
{
    const auto tieBreak = [&] {
        if (!local.lastModified || !cloud.lastModified)
            return true;
        return !isLaterAtWirePrecision(*local.lastModified, *cloud.lastModified);
    };
    if (cloud.isRecurrenceCopy && cloud.lastModified && cloud.createdAt) {
        const bool l = local.isUntouched();
        const bool c = cloud.isUntouched();
        if (l && !c)
            return true;
        if (l && c)
            return local.isDeleted && !cloud.isDeleted ? false : tieBreak();
        if (c || localIsNewer)
            return false;
        return tieBreak();
    }
    if (local.isUntouched())
        return true;
    if (localIsNewer)
        return false;
    return tieBreak();
}

TodoStore::RepeatKeys TodoStore::mergedRepeatKeys(const RepeatKeys& local, const RepeatKeys& cloud, bool localIsDirty)
{
    if (!cloud.series && !cloud.rule && (local.series || local.rule))
        return local;
    if (!localIsDirty)
        return cloud;
    RepeatKeys merged;
    merged.series = cloud.series ? cloud.series : local.series;
    if (local.rule && cloud.rule)
        merged.rule = local.rule->precedes(*cloud.rule) ? local.rule : cloud.rule;
    else
        merged.rule = local.rule ? local.rule : cloud.rule;
    return merged;
}

std::optional<bool> TodoStore::cloudWinsForSeriesTodo(const Todo& todo, bool localIsNewer)
{
    // None, as for a row outside a series, when the row cannot be read.
    const auto row = todoRowIncludingDeleted(todo.id).valueOr(nullptr);
    if (!row || !row->repeatSeries())
        return std::nullopt;
    return cloudWins(RowSide::local(*row), RowSide::cloud(todo), localIsNewer);
}

void TodoStore::recordQuietBases(CDTodo& row, const QString& title, std::int32_t order)
{
    row.setQuietTitleBase(row.title().value_or(QString()) == title ? std::nullopt : std::optional<QString>(title));
    row.setQuietOrderBase(row.sortOrder() == order ? std::nullopt : std::optional<qint64>(order));
}

Result<void> TodoStore::mergeQuietTitleAndOrder(const Todo& todo)
{
    const auto found = todoRowIncludingDeleted(todo.id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row || !row->repeatSeries())
        return {};
    const std::int32_t pulledOrder = clampCloud32(todo.sortOrder);
    const bool threeWay = RowSide::local(*row).isUntouched() && RowSide::cloud(todo).isUntouched()
                          && !row->markedAsDeleted() && row->serverVersion() > 0;
    if (threeWay) {
        const QString localTitle = row->title().value_or(QString());
        const auto titleBase = row->quietTitleBase();
        const QString title =
            titleBase && localTitle != *titleBase && localTitle != todo.title ? localTitle : todo.title;
        const auto orderBase = row->quietOrderBase();
        const std::int32_t order = orderBase && row->sortOrder() != *orderBase ? row->sortOrder() : pulledOrder;
        const bool titleChanged = !row->title() || *row->title() != title;
        const bool orderChanged = row->sortOrder() != order;
        row->setTitle(title);
        row->setSortOrder(order);
        if (titleChanged || orderChanged)
            row->setLastModified(nextWireStamp(row->lastModified().value_or(todo.lastModified)));
    }
    recordQuietBases(*row, todo.title, pulledOrder);
    return {};
}

Result<void> TodoStore::mergeCloudRepeatRule(const Todo& todo)
{
    const auto found = todoRowIncludingDeleted(todo.id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row || row->markedAsDeleted())
        return {};
    const RepeatKeys local = localKeys(*row);
    const RepeatKeys merged = mergedRepeatKeys(local, cloudKeys(todo), true);
    if (merged == local)
        return {};
    row->setRepeatSeries(merged.series);
    row->setRepeatJSON(merged.rule ? ruleText(*merged.rule) : std::nullopt);
    return {};
}

Result<void> TodoStore::upsertTodoFromCloud(const Todo& todo, qint32 serverVersion, bool deferSave)
{
    // A lookup that failed is not a missing row: a new row would be a second copy.
    const auto found = repository::documentRow<CDTodo>(context(), todo.id, true);
    if (!found)
        return found.error();
    auto row = found.value();
    if (!row) {
        row = context().insert<CDTodo>();
        row->setId(todo.id);
        writeTodoFields(*row, todo);
        row->setRepeatSeries(todo.repeatSeries);
        row->setRepeatJSON(todo.repeatRuleInBlob ? ruleText(*todo.repeatRuleInBlob) : std::nullopt);
        row->setNeedsSync(false);
        row->setMarkedAsDeleted(false);
        row->setServerVersion(serverVersion);
        if (!deferSave)
            m_manager.save(SaveOrigin::cloud);
        return {};
    }
    // Quiet fields are held only for a dirty untouched series row meeting an untouched copy.
    std::optional<HeldQuietFields> held;
    if (row->needsSync() && row->repeatSeries() && RowSide::local(*row).isUntouched()
        && RowSide::cloud(todo).isUntouched() && !row->markedAsDeleted()) {
        held = HeldQuietFields{row->title().value_or(QString()), row->quietTitleBase(), row->sortOrder(),
                               row->quietOrderBase() ? std::optional<std::int32_t>(clampCloud32(*row->quietOrderBase()))
                                                     : std::nullopt};
    }
    if (row->markedAsDeleted()) {
        row->setMarkedAsDeleted(false);
        reportTombstoneResurrect(QStringLiteral("todo"), todo.id, serverVersion);
    }
    std::optional<QString> oldTitle;
    if (row->needsSync())
        oldTitle = row->quietTitleBase() ? row->quietTitleBase() : (!row->unsentActAt() ? row->title() : std::nullopt);
    else
        oldTitle = row->title();
    const std::optional<Date> oldDue = row->dueDate();
    const RepeatKeys local = localKeys(*row);

    const std::int32_t pulledOrder = clampCloud32(todo.sortOrder);
    writeTodoFields(*row, todo);
    const RepeatKeys merged = mergedRepeatKeys(local, cloudKeys(todo), row->needsSync());
    row->setRepeatSeries(merged.series);
    row->setRepeatJSON(merged.rule ? ruleText(*merged.rule) : std::nullopt);

    bool gaveBack = false;
    if (!held) {
        row->setQuietTitleBase(std::nullopt);
        row->setQuietOrderBase(std::nullopt);
    } else {
        const QString& l = held->title;
        const QString& c = todo.title;
        if (held->titleBase && l != c && l != *held->titleBase && c == *held->titleBase) {
            row->setTitle(l);
            row->setQuietTitleBase(c);
            gaveBack = true;
        } else {
            row->setQuietTitleBase(std::nullopt);
        }
        if (held->orderBase && pulledOrder == *held->orderBase && held->order != pulledOrder
            && held->order != *held->orderBase) {
            row->setSortOrder(held->order);
            row->setQuietOrderBase(qint64(*held->orderBase));
            gaveBack = true;
        } else {
            row->setQuietOrderBase(std::nullopt);
        }
        if (gaveBack)
            row->setLastModified(nextWireStamp(todo.lastModified));
    }
    row->setNeedsSync(gaveBack || !(merged == cloudKeys(todo)));
    row->setServerVersion(serverVersion);
    row->setUnsentActAt(std::nullopt);
    propagateCloudTitleToUnsyncedOccurrences(row, oldTitle, oldDue);
    if (!deferSave)
        m_manager.save(SaveOrigin::cloud);
    return {};
}

// ---- Set-aside and re-identification ----

Result<bool> TodoStore::setAsideCollidingTodo(const Todo& pulled)
{
    const auto found = todoRowIncludingDeleted(pulled.id);
    if (!found)
        return found.error();
    const auto& row = found.value();
    if (!row || !RowSide::local(*row).yieldsId(RowSide::cloud(pulled)))
        return false;
    const Uuid newId = Uuid::create();
    row->setId(newId);
    row->setServerVersion(0);
    row->setNeedsSync(true);
    row->setQuietTitleBase(std::nullopt);
    row->setQuietOrderBase(std::nullopt);
    const Date now = Clock::current().now();
    auto entries = TodoSetAside::entries(defaults());
    for (auto it = entries.begin(); it != entries.end();) {
        if (now.secondsSince(it->at) >= 604800)
            it = entries.erase(it);
        else
            ++it;
    }
    entries.insert(pulled.id, TodoSetAside::Entry{newId, now});
    TodoSetAside::write(entries, defaults());
    return true;
}

Uuid TodoStore::resolveSetAsideTodo(const Todo& held, Date openedAt)
{
    if (held.isRecurrenceCopy)
        return held.id;
    const auto entry = TodoSetAside::entry(held.id, defaults());
    if (!entry)
        return held.id;
    if (openedAt < entry->at)
        return entry->newId;
    // A row that cannot be read keeps the pulled id, as a missing one: the act goes to the
    // server's document, never to a row made here.
    const auto row = todoRowIncludingDeleted(held.id).valueOr(nullptr);
    if (!row || !row->createdAt())
        return held.id;
    return wireForm(*row->createdAt()) == wireForm(held.createdAt) ? held.id : entry->newId;
}

std::optional<Date> TodoStore::dueDayStart(const Uuid& ofTodo, const Calendar& calendar)
{
    // None for a row that is missing or cannot be read: no day matches it.
    const auto row = todoRow(ofTodo).valueOr(nullptr);
    if (!row || !row->dueDate())
        return std::nullopt;
    return calendar.startOfDay(*row->dueDate());
}

Uuid TodoStore::resolveSetAsideTodo(const Uuid& id, Date madeAt, const TodoRepeatDay& day)
{
    const auto entry = TodoSetAside::entry(id, defaults());
    if (!entry)
        return id;
    if (madeAt < entry->at)
        return entry->newId;
    const Calendar calendar = Calendar::current();
    const auto start = startDateOfDay(day, calendar);
    if (start && dueDayStart(id, calendar) == calendar.startOfDay(*start))
        return id;
    if (start && dueDayStart(entry->newId, calendar) == calendar.startOfDay(*start))
        return entry->newId;
    return id;
}

Result<bool> TodoStore::reidentifyTodoIfNeeded(const Uuid& id, const std::optional<QHash<Uuid, Date>>& sentActs)
{
    // A failed read forgets nothing: the act may still await its answer.
    const auto found = todoRowIncludingDeleted(id);
    if (!found)
        return found.error();
    auto row = found.value();
    const auto forget = [&] { forgetActsAwaitingAnswer({id}, defaults()); };
    if (!row || !row->isRecurrenceCopy() || row->markedAsDeleted() || !row->unsentActAt()) {
        forget();
        return false;
    }
    const Date act = *row->unsentActAt();
    if (sentActs ? (sentActs->contains(id) && sentActs->value(id) == act) : isActAwaitingAnswer(id, act, defaults())) {
        forget();
        return false;
    }
    row->setId(Uuid::create());
    row->setServerVersion(0);
    row->setNeedsSync(true);
    row->setQuietTitleBase(std::nullopt);
    row->setQuietOrderBase(std::nullopt);
    row->setRepeatJSON(std::nullopt);
    forget();
    return true;
}

// ---- Repair of never-synced copies ----

TodoStore::CopyVerdict TodoStore::repeatCopyVerdict(const TodoRepeat& copy, const std::vector<TodoRepeat>& serverRules,
                                                    bool seriesLost)
{
    if (serverRules.empty())
        return seriesLost ? CopyVerdict::orphaned : CopyVerdict::keep;
    const TodoRepeat* best = &serverRules.front();
    for (const auto& rule : serverRules)
        if (rule.precedes(*best))
            best = &rule;
    if (copy.setStamp() >= best->setStamp())
        return CopyVerdict::keep;
    const auto copyDay = copy.startDay();
    if (!copyDay)
        return CopyVerdict::keep;
    if (best->isNever())
        if (const auto stop = best->stoppedFrom())
            return *stop < *copyDay ? CopyVerdict::superseded : CopyVerdict::keep;
    std::optional<TodoRepeatDay> start;
    for (const auto& rule : serverRules) {
        if (rule.setStamp() != best->setStamp())
            continue;
        const auto day = rule.startDay();
        if (day && (!start || *day < *start))
            start = day;
    }
    if (!start)
        return CopyVerdict::keep;
    return *start < *copyDay ? CopyVerdict::superseded : CopyVerdict::keep;
}

bool TodoStore::repairRepeatSeries(bool forCommit, std::optional<TodoRepeatDay> day)
{
    const QSet<Uuid> lost = takeSeriesThatLostATodo(defaults());
    const Predicate neverSynced = Predicate::equals(QStringLiteral("isRecurrenceCopy"), true)
                                  && Predicate::equals(QStringLiteral("serverVersion"), 0)
                                  && Predicate::equals(QStringLiteral("markedAsDeleted"), false);
    auto rows = fetchTodoRows(CDTodo::fetchRequest().where(Predicate::isNotNull(QStringLiteral("repeatSeries"))
                                                           && Predicate::isNotNull(QStringLiteral("repeatJSON"))
                                                           && neverSynced));
    if (!lost.isEmpty()) {
        const auto ruleFree = fetchTodoRows(CDTodo::fetchRequest().where(
            Predicate::in(QStringLiteral("repeatSeries"), std::vector<Uuid>(lost.begin(), lost.end()))
            && Predicate::isNull(QStringLiteral("repeatJSON")) && neverSynced));
        rows.insert(rows.end(), ruleFree.begin(), ruleFree.end());
    }
    const Date now = Clock::current().now();
    bool changed = false;
    const auto grouped = rowsGroupedBySeries(rows);
    for (auto it = grouped.begin(); it != grouped.end(); ++it) {
        const Uuid series = it.key();
        std::vector<TodoRepeat> serverRules;
        for (const auto& pair : seriesRuleRows(series))
            if (!pair.row->isRecurrenceCopy() || pair.row->serverVersion() != 0)
                serverRules.push_back(pair.rule);
        const bool isLost = lost.contains(series);
        for (const auto& row : it.value()) {
            const bool untouched = hasUntouchedStamps(*row);
            if (const auto copy = decodeRule(row->repeatJSON())) {
                switch (repeatCopyVerdict(*copy, serverRules, isLost)) {
                case CopyVerdict::keep:
                    break;
                case CopyVerdict::superseded:
                    if (untouched) {
                        context().deleteObject(row);
                        changed = true;
                    }
                    break;
                case CopyVerdict::orphaned:
                    if (untouched) {
                        context().deleteObject(row);
                    } else {
                        row->setRepeatJSON(std::nullopt);
                        nudgeLastModified(*row, now);
                    }
                    changed = true;
                    break;
                }
            } else if (untouched && serverRules.empty() && isLost) {
                context().deleteObject(row);
                changed = true;
            }
        }
    }
    if (changed)
        m_manager.save(SaveOrigin::cloud);
    const bool windowChanged = refreshRepeatWindow(day, std::nullopt);
    if (forCommit)
        m_repeatSeriesRepairedForCommit = true;
    return changed || windowChanged;
}

bool TodoStore::hasNeverSyncedRecurrenceCopies()
{
    auto count = context().count(CDTodo::fetchRequest()
                                     .where(Predicate::isNotNull(QStringLiteral("repeatSeries"))
                                            && Predicate::equals(QStringLiteral("isRecurrenceCopy"), true)
                                            && Predicate::equals(QStringLiteral("serverVersion"), 0)
                                            && Predicate::equals(QStringLiteral("markedAsDeleted"), false))
                                     .limit(1));
    // Unread: no forced repair pass now; the next pull asks again.
    return count && count.value() > 0;
}

bool TodoStore::releaseNeverSyncedCopies(const std::vector<Uuid>& ids,
                                         const std::optional<QHash<Uuid, Date>>& sentActs,
                                         std::optional<TodoRepeatDay> today)
{
    bool changed = false;
    for (const Uuid& id : ids) {
        // A copy that cannot be read is released at the next repair.
        auto row = todoRowIncludingDeleted(id).valueOr(nullptr);
        if (!row || !row->repeatSeries() || !row->isRecurrenceCopy() || row->serverVersion() != 0)
            continue;
        const auto day = spentIdDay(*row) ? spentIdDay(*row) : plannerToday(Calendar::current());
        const auto reidentified = reidentifyTodoIfNeeded(id, sentActs);
        if (!reidentified)
            continue;
        if (day)
            recordSpentId(id, *day, defaults());
        if (!reidentified.value())
            context().deleteObject(row);
        changed = true;
    }
    if (!changed)
        return false;
    m_manager.save(SaveOrigin::cloud);
    refreshRepeatWindow(today, std::nullopt);
    return true;
}

// ---- Repeat runs for the widget ----

QHash<Uuid, TodoStore::RepeatRuns> TodoStore::repeatRunsForWidget(const std::vector<Row<CDTodo>>& rows,
                                                                 const std::optional<TodoRepeatDay>& today)
{
    QSet<Uuid> seriesIds;
    for (const auto& row : rows)
        if (row->repeatSeries())
            seriesIds.insert(*row->repeatSeries());
    if (!today || seriesIds.isEmpty())
        return {};
    QHash<Uuid, TodoRepeat> rules;
    for (const auto& row : fetchTodoRows(CDTodo::fetchRequest().where(
             Predicate::in(QStringLiteral("repeatSeries"), std::vector<Uuid>(seriesIds.begin(), seriesIds.end()))
             && Predicate::isNotNull(QStringLiteral("repeatJSON"))
             && Predicate::equals(QStringLiteral("markedAsDeleted"), false)))) {
        const auto rule = decodeRule(row->repeatJSON());
        if (!rule || !row->repeatSeries())
            continue;
        const Uuid s = *row->repeatSeries();
        if (!rules.contains(s) || rule->precedes(rules.value(s)))
            rules.insert(s, *rule);
    }
    for (auto it = rules.begin(); it != rules.end();)
        it = it->isNever() ? rules.erase(it) : std::next(it);
    if (rules.isEmpty())
        return {};
    struct Entry {
        Uuid id;
        Date due;
        bool done = false;
    };
    QHash<Uuid, std::vector<Entry>> entries;
    std::vector<Uuid> remaining(rules.keyBegin(), rules.keyEnd());
    auto values = context().fetchValues(
        CDTodo::fetchRequest()
            .where(Predicate::in(QStringLiteral("repeatSeries"), remaining)
                   && Predicate::equals(QStringLiteral("markedAsDeleted"), false))
            .properties({QStringLiteral("id"), QStringLiteral("repeatSeries"), QStringLiteral("dueDate"),
                         QStringLiteral("isCompleted")}));
    if (values) {
        for (const auto& dict : values.value()) {
            const auto id = dict.value(u"id").toUuid();
            const auto series = dict.value(u"repeatSeries").toUuid();
            const auto due = dict.value(u"dueDate").toDate();
            if (!id || !series || !due)
                continue;
            entries[*series].push_back(Entry{*id, *due, dict.value(u"isCompleted").toBool().value_or(false)});
        }
    }
    for (auto& list : entries)
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
            if (a.due != b.due)
                return a.due > b.due;
            return a.done && !b.done;
        });
    QHash<Uuid, RepeatRuns> result;
    for (const auto& row : rows) {
        const auto id = row->id();
        const auto series = row->repeatSeries();
        if (!id || !series || !rules.contains(*series) || entries.value(*series).empty() || !row->dueDate())
            continue;
        const auto dueDay = civilDayInCurrentZone(*row->dueDate());
        if (!dueDay || *dueDay < *today)
            continue;
        const TodoRepeat& rule = rules[*series];
        const auto runWith = [&](bool doneOverride) {
            std::vector<TodoRepeatRun::Occurrence> occurrences;
            for (const Entry& e : entries.value(*series)) {
                const auto day = civilDayInCurrentZone(e.due);
                if (!day)
                    continue;
                const bool done = *day == *dueDay ? (doneOverride && e.id == *id) : e.done;
                occurrences.push_back(TodoRepeatRun::Occurrence{*day, done});
            }
            return rule.countOccurrences(occurrences, *dueDay);
        };
        result.insert(*id, RepeatRuns{runWith(false), runWith(true)});
    }
    return result;
}

} // namespace tev
