#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/RepositoryRows.h"

#include "TevMac/Store/RepositoryRows.h"
#include "Platform/Foundation/Clock.h"

#include <cmath>

namespace tev {

namespace {

using repository::live;

bool hasLocalIdentifier(const CDEventState& row)
{
    const auto id = row.eventIdentifier();
    return id && !id->isEmpty();
}

bool isLiveInContext(const Row<CDEventState>& row)
{
    return row && row->context() && !row->isDeleted() && !row->markedAsDeleted();
}

struct DayWindow {
    Date start;
    Date end;
};

DayWindow dayWindow(Date date, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(date);
    const Date end = calendar.date(CalendarComponent::day, 1, start).value_or(start.addingSeconds(86400));
    return {start, end};
}

// The stored-row test that the day predicate stands for: a first-day row belongs to the day of
// its start; a later-day row or one without start to the day in which eventDate + 12 h falls.
bool rowIsOnDay(const CDEventState& row, const DayWindow& window)
{
    const auto start = row.eventStartTime();
    const auto date = row.eventDate();
    if (!date)
        return false;
    if (start && *date <= *start)
        return *start >= window.start && *start < window.end;
    return *date >= window.start.addingSeconds(-43200) && *date < window.end.addingSeconds(-43200);
}

// A superset of rowIsOnDay that the store can evaluate; the exact test runs on the result.
Predicate dayPredicate(const DayWindow& window)
{
    const Predicate byStart = Predicate::isNotNull(QStringLiteral("eventStartTime"))
        && Predicate::greaterOrEqual(QStringLiteral("eventStartTime"), window.start)
        && Predicate::less(QStringLiteral("eventStartTime"), window.end);
    const Predicate byDate = Predicate::greaterOrEqual(QStringLiteral("eventDate"), window.start.addingSeconds(-43200))
        && Predicate::less(QStringLiteral("eventDate"), window.end.addingSeconds(-43200));
    return byStart || byDate;
}


bool isPrintableAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool startsOn(const CDEventState& row, Date utcDay, Date next)
{
    const auto start = row.eventStartTime();
    return start && *start >= utcDay && *start < next;
}

void setSync(CDEventState& row, EventSortOrderSync state)
{
    row.setSortOrderSync(qint16(state));
}

} // namespace

// ---- Row facts ----

EventSortOrderSync sortOrderSyncOf(const CDEventState& row)
{
    return eventSortOrderSync(row.sortOrderSync()).value_or(EventSortOrderSync::local);
}

std::optional<EventStateKey> stateKey(const CDEventState& row)
{
    if (!hasLocalIdentifier(row))
        return std::nullopt;
    EventStateKey key{*row.eventIdentifier(), std::nullopt};
    if (const auto start = row.eventStartTime())
        key.startSecond = wholeSecondsSince2001(*start);
    return key;
}

bool isTimedOccurrence(const CDEventState& row)
{
    if (const auto allDay = row.isAllDay())
        return !*allDay;
    const auto start = row.eventStartTime();
    if (!start)
        return false;
    return Calendar::current().startOfDay(*start) != *start;
}

bool hasUnsetSortOrder(const CDEventState& row)
{
    return row.sortOrderSync() != qint16(EventSortOrderSync::synced) && row.sortOrder() == 0;
}

std::optional<QString> cloudKey(const CDEventState& row, const Calendar& calendar)
{
    const auto external = row.externalEventIdentifier();
    if (!external || external->isEmpty() || !isPrintableAscii(*external))
        return std::nullopt;
    const auto start = row.eventStartTime();
    const auto date = row.eventDate();
    if (!start && !date)
        return std::nullopt;
    QString key;
    if (!start || !date || *date <= *start) {
        key = eventStateKey(*external, start ? *start : *date);
    } else {
        const auto n = EventStateOccurrence::dayOffset(*date, start, calendar);
        if (!n)
            return std::nullopt;
        key = eventStateKey(*external, *start, *n);
    }
    if (key.size() > 256)
        return std::nullopt;
    return key;
}

std::optional<int> storedDayOffset(const CDEventState& row)
{
    const auto start = row.eventStartTime();
    const auto date = row.eventDate();
    if (!start || !date || !(*date > *start))
        return std::nullopt;
    const double n = std::round(date->secondsSince(*start) / 86400.0); // halves away from zero
    if (n > 0 && n < double(INT32_MAX))
        return int(n);
    return std::nullopt;
}

void promoteUnsendableSortOrder(CDEventState& row, const Calendar& calendar)
{
    if (!row.markedAsDeleted() && sortOrderSyncOf(row) == EventSortOrderSync::unsendable && cloudKey(row, calendar))
        setSync(row, EventSortOrderSync::pending);
}

void adoptSyncedSortOrder(CDEventState& target, const CDEventState& source)
{
    const auto own = sortOrderSyncOf(target);
    if (sortOrderSyncOf(source) == EventSortOrderSync::synced && own != EventSortOrderSync::pending
        && own != EventSortOrderSync::unsendable) {
        target.setSortOrder(source.sortOrder());
        setSync(target, EventSortOrderSync::synced);
    }
}

std::vector<Row<CDEventState>> eventStatesStarting(Date utcDay, const std::vector<Row<CDEventState>>& rows)
{
    const Date next = nextUTCDay(utcDay);
    std::vector<Row<CDEventState>> out;
    for (const auto& row : rows)
        if (startsOn(*row, utcDay, next))
            out.push_back(row);
    return out;
}

std::vector<Row<CDEventState>> firstDayEventStates(Date utcDay, const std::vector<Row<CDEventState>>& rows)
{
    std::vector<Row<CDEventState>> out;
    for (const auto& row : eventStatesStarting(utcDay, rows)) {
        const auto date = row->eventDate();
        if (date && *date <= *row->eventStartTime())
            out.push_back(row);
    }
    return out;
}

std::vector<Row<CDEventState>> startlessEventStates(Date utcDay, const std::vector<Row<CDEventState>>& rows)
{
    const Date next = nextUTCDay(utcDay);
    std::vector<Row<CDEventState>> out;
    for (const auto& row : rows) {
        const auto date = row->eventDate();
        if (!row->eventStartTime() && date && *date >= utcDay && *date < next)
            out.push_back(row);
    }
    return out;
}

// ---- Fetch helpers ----

Result<std::vector<Row<CDEventState>>> EventStateRepository::fetch(const FetchRequest& request)
{
    return repository::rowsOf<CDEventState>(context(), request);
}

Row<CDEventState> EventStateRepository::rowById(const Uuid& id)
{
    auto row = context().fetchFirst<CDEventState>(CDEventState::fetchRequest().where(Predicate::equals(QStringLiteral("id"), id)));
    if (!row)
        return nullptr;
    return row.value();
}

// ---- Occurrence rows and day queries ----

Result<std::vector<Row<CDEventState>>> EventStateRepository::eventStates(Date onDayOf, const Calendar& calendar)
{
    const auto window = dayWindow(onDayOf, calendar);
    const auto rows = fetch(CDEventState::fetchRequest().where(live() && dayPredicate(window)));
    if (!rows)
        return rows.error();
    std::vector<Row<CDEventState>> out;
    for (auto& row : rows.value())
        if (rowIsOnDay(*row, window))
            out.push_back(row);
    return out;
}

std::optional<EventStateSlot> EventStateRepository::eventStateSlot(const FetchedValues& facts, const Calendar& calendar)
{
    const auto identifier = facts.value(u"eventIdentifier").toString();
    const auto date = facts.value(u"eventDate").toDate();
    const auto& orderValue = facts.value(u"sortOrder");
    if (!identifier || identifier->isEmpty() || !date || !orderValue.isInteger())
        return std::nullopt;
    const qint64 order = *orderValue.toInteger();
    if (order < INT32_MIN || order > INT32_MAX)
        return std::nullopt;
    EventStateSlot slot;
    slot.eventIdentifier = *identifier;
    slot.eventStartTime = facts.value(u"eventStartTime").toDate();
    if (slot.eventStartTime && *date <= *slot.eventStartTime)
        slot.eventDay = calendar.startOfDay(*slot.eventStartTime);
    else
        slot.eventDay = calendar.startOfDay(date->addingSeconds(43200));
    slot.sortOrder = qint32(order);
    slot.isCompleted = facts.value(u"completedAt").isDate();
    return slot;
}

Result<std::vector<EventStateSlot>> EventStateRepository::eventStateFacts(const Calendar& calendar)
{
    auto rows = repository::valuesOf(context(), CDEventState::fetchRequest().where(live()).properties(
        {QStringLiteral("eventIdentifier"), QStringLiteral("eventDate"), QStringLiteral("eventStartTime"),
         QStringLiteral("sortOrder"), QStringLiteral("completedAt")}));
    if (!rows)
        return rows.error();
    std::vector<EventStateSlot> found;
    found.reserve(rows.value().size());
    for (const auto& facts : rows.value())
        if (auto slot = eventStateSlot(facts, calendar))
            found.push_back(std::move(*slot));
    return found;
}

Result<Row<CDEventState>> EventStateRepository::eventState(const QString& forEvent, Date day, std::optional<Date> start,
                                                           const Calendar& calendar)
{
    const auto window = dayWindow(day, calendar);
    const auto fetched = fetch(CDEventState::fetchRequest()
                                   .where(live() && Predicate::equals(QStringLiteral("eventIdentifier"), forEvent) && dayPredicate(window))
                                   .sortedBy(QStringLiteral("sortOrder")));
    if (!fetched)
        return fetched.error();
    std::vector<Row<CDEventState>> rows;
    for (auto& row : fetched.value())
        if (rowIsOnDay(*row, window))
            rows.push_back(row);
    std::vector<EventStateOccurrence::Candidate> candidates;
    candidates.reserve(rows.size());
    for (const auto& row : rows) {
        const auto s = row->eventStartTime();
        const auto d = row->eventDate();
        candidates.push_back({s, s && d && *d <= *s});
    }
    const bool wantsFirstDay = start && calendar.startOfDay(*start) == window.start;
    const auto chosen = EventStateOccurrence::pick(candidates, start, wantsFirstDay);
    return chosen ? rows[*chosen] : Row<CDEventState>();
}

Result<std::vector<Row<CDEventState>>> EventStateRepository::cloudEventStates(const QSet<QString>& externalIds)
{
    if (externalIds.isEmpty())
        return std::vector<Row<CDEventState>>();
    const Predicate noLocalId = Predicate::isNull(QStringLiteral("eventIdentifier"))
        || Predicate::equals(QStringLiteral("eventIdentifier"), QString());
    return fetch(CDEventState::fetchRequest()
                     .where(live() && noLocalId && Predicate::in(QStringLiteral("externalEventIdentifier"), externalIds.values())
                            && Predicate::isNotNull(QStringLiteral("eventStartTime")))
                     .sortedBy(QStringLiteral("sortOrder")));
}

Row<CDEventState> EventStateRepository::resolveEventStateRows(const std::vector<Row<CDEventState>>& rows,
                                                              const QString& externalId, Date day, Date start,
                                                              const Calendar& calendar)
{
    const Date u = utcStartOfDay(start);
    const Date t = nextUTCDay(u);
    std::vector<Row<CDEventState>> kept;
    for (const auto& row : rows) {
        if (!isLiveInContext(row) || hasLocalIdentifier(*row) || row->externalEventIdentifier() != externalId)
            continue;
        if (!startsOn(*row, u, t) || !row->eventDate())
            continue;
        kept.push_back(row);
    }
    if (day <= start) {
        for (const auto& row : kept)
            if (*row->eventDate() <= *row->eventStartTime())
                return row;
        return nullptr;
    }
    const auto n = EventStateOccurrence::dayOffset(day, start, calendar);
    if (!n)
        return nullptr;
    for (const auto& row : kept) {
        const auto stored = storedDayOffset(*row);
        if (stored && *stored == *n)
            return row;
    }
    return nullptr;
}

Row<CDEventState> EventStateRepository::reidentifiableEventState(const std::vector<Row<CDEventState>>& rows,
                                                                 const QString& externalId, Date utcDay,
                                                                 const QSet<QString>& currentIdentifiers)
{
    const Date next = nextUTCDay(utcDay);
    Row<CDEventState> best;
    for (const auto& row : rows) {
        if (!isLiveInContext(row) || row->externalEventIdentifier() != externalId || !startsOn(*row, utcDay, next))
            continue;
        if (!hasLocalIdentifier(*row) || currentIdentifiers.contains(*row->eventIdentifier()))
            continue;
        if (!best || row->sortOrder() < best->sortOrder())
            best = row;
    }
    return best;
}

Result<qint64> EventStateRepository::completedEventStateCount()
{
    return repository::countOf(context(),
                               CDEventState::fetchRequest().where(live() && Predicate::isNotNull(QStringLiteral("completedAt"))));
}

void EventStateRepository::completeEvent(const QString& identifier, Date day, std::optional<Date> start)
{
    auto row = eventState(identifier, day, start, Calendar::current()).valueOr(nullptr);
    if (!row || row->completedAt())
        return;
    const Date now = Clock::current().now();
    row->setCompletedAt(now);
    row->setLastModified(now);
    row->setNeedsSync(true);
    m_manager.save(SaveOrigin::local);
    m_manager.bumpEventStateGeneration();
}

// ---- Sync track ----

Result<EventStateCloudPage> EventStateRepository::eventStateCloudPage(const QStringList& externalIds)
{
    EventStateCloudPage page;
    QStringList unique = externalIds;
    unique.removeDuplicates();
    if (unique.isEmpty())
        return page;
    const auto rows = fetch(CDEventState::fetchRequest()
                                .where(live() && Predicate::in(QStringLiteral("externalEventIdentifier"), unique))
                                .sortedBy(QStringLiteral("sortOrder")));
    if (!rows)
        return rows.error();
    for (auto& row : rows.value())
        if (const auto external = row->externalEventIdentifier())
            page.rowsByExternalId[*external].push_back(row);
    return page;
}

bool EventStateRepository::applyCloudEventStates(const CloudEventStateEntry& entry, EventStateCloudPage& page,
                                                 const Calendar& calendar)
{
    std::vector<Row<CDEventState>> candidates;
    for (const auto& row : page.rowsByExternalId.value(entry.externalId))
        if (!row->markedAsDeleted())
            candidates.push_back(row);

    std::vector<Row<CDEventState>> matches;
    if (entry.dayOffset) {
        if (!entry.day)
            return false;
        for (const auto& row : eventStatesStarting(*entry.day, candidates)) {
            const auto date = row->eventDate();
            if (!date || !(*date > *row->eventStartTime()))
                continue;
            const auto own = hasLocalIdentifier(*row)
                ? EventStateOccurrence::dayOffset(*date, row->eventStartTime(), calendar)
                : storedDayOffset(*row);
            if (own && *own == *entry.dayOffset)
                matches.push_back(row);
        }
    } else if (entry.day) {
        matches = firstDayEventStates(*entry.day, candidates);
        if (matches.empty())
            matches = startlessEventStates(*entry.day, candidates);
    } else {
        matches = candidates;
    }

    const Date now = Clock::current().now();
    if (!matches.empty()) {
        bool applied = false;
        for (const auto& row : matches) {
            if (row->markedAsDeleted())
                continue;
            if (!row->needsSync()) {
                if (entry.completed && !row->completedAt()) {
                    row->setCompletedAt(entry.changedAt.value_or(now));
                    applied = true;
                } else if (!entry.completed && row->completedAt()) {
                    row->setCompletedAt(std::nullopt);
                    applied = true;
                }
            }
            const auto state = sortOrderSyncOf(*row);
            if (entry.sortOrder && state != EventSortOrderSync::pending && state != EventSortOrderSync::unsendable) {
                if (row->sortOrder() != *entry.sortOrder) {
                    row->setSortOrder(*entry.sortOrder);
                    applied = true;
                }
                if (row->sortOrderSync() != qint16(EventSortOrderSync::synced))
                    setSync(*row, EventSortOrderSync::synced);
            }
        }
        return applied;
    }

    if ((!entry.completed && !entry.sortOrder) || !entry.day)
        return false;
    if (entry.dayOffset && (*entry.dayOffset < 1 || *entry.dayOffset > 3660))
        return false;
    auto row = context().insert<CDEventState>();
    row->setId(Uuid::create());
    row->setEventIdentifier(QString(QLatin1String("")));
    row->setExternalEventIdentifier(entry.externalId);
    row->setEventStartTime(*entry.day);
    row->setEventDate(entry.dayOffset ? entry.day->addingSeconds(double(*entry.dayOffset) * 86400) : *entry.day);
    if (entry.completed)
        row->setCompletedAt(entry.changedAt.value_or(now));
    row->setSortOrder(entry.sortOrder.value_or(0));
    setSync(*row, entry.sortOrder ? EventSortOrderSync::synced : EventSortOrderSync::local);
    row->setNeedsSync(false);
    row->setLastModified(now);
    row->setMarkedAsDeleted(false);
    page.rowsByExternalId[entry.externalId].push_back(row);
    return true;
}

Result<std::vector<Row<CDEventState>>> EventStateRepository::unsendableEventStates()
{
    return fetch(CDEventState::fetchRequest().where(
        live() && Predicate::equals(QStringLiteral("sortOrderSync"), int(EventSortOrderSync::unsendable))));
}

Result<std::vector<Row<CDEventState>>> EventStateRepository::eventStatesToCommit()
{
    return fetch(CDEventState::fetchRequest().where(
        live()
        && (Predicate::equals(QStringLiteral("needsSync"), true)
            || Predicate::equals(QStringLiteral("sortOrderSync"), int(EventSortOrderSync::pending)))));
}

Result<std::vector<Row<CDEventState>>> EventStateRepository::pendingEventStateDeletes()
{
    return repository::pendingDeletes<CDEventState>(context());
}

void EventStateRepository::acknowledgeEventStateCommit(const Uuid& id, std::optional<bool> completed,
                                                       const std::optional<QString>& key, bool skipSave)
{
    auto row = rowById(id);
    if (!row || row->markedAsDeleted())
        return;
    if (completed && *completed != row->completedAt().has_value())
        return;
    if (key && cloudKey(*row, Calendar::current()) != key)
        return;
    row->setNeedsSync(false);
    if (!skipSave)
        m_manager.save(SaveOrigin::local);
}

void EventStateRepository::acknowledgeEventSortOrders(const Uuid& id, qint32 sortOrder, const std::optional<QString>& key,
                                                      bool skipSave)
{
    auto row = rowById(id);
    if (!row || row->markedAsDeleted() || sortOrderSyncOf(*row) != EventSortOrderSync::pending || row->sortOrder() != sortOrder)
        return;
    if (key && cloudKey(*row, Calendar::current()) != key)
        return;
    setSync(*row, EventSortOrderSync::synced);
    if (!skipSave)
        m_manager.save(SaveOrigin::local);
}

// ---- Moved, edited and duplicated occurrences ----

bool EventStateRepository::carryOverEventState(const QString& oldIdentifier, Date oldStart, const QString& eventIdentifier,
                                               Date start, const std::optional<QString>& externalIdentifier,
                                               const std::optional<QString>& title, const Calendar& calendar)
{
    if (eventIdentifier.isEmpty())
        return false;
    const auto s0 = wholeSecondsSince2001(oldStart);
    const auto s1 = wholeSecondsSince2001(start);
    if (eventIdentifier == oldIdentifier && s0 == s1)
        return false;
    if (calendar.startOfDay(oldStart) != calendar.startOfDay(start))
        return false;
    const auto found = eventState(oldIdentifier, oldStart, oldStart, calendar);
    const auto& row = found.valueOr(nullptr);
    if (!row || stateKey(*row) != EventStateKey{oldIdentifier, s0})
        return false;
    const auto taken = eventState(eventIdentifier, start, start, calendar);
    if (!taken)
        return false; // the new occurrence may hold a row of its own: carry nothing over it
    if (const auto& other = taken.value(); other && stateKey(*other) == EventStateKey{eventIdentifier, s1})
        return false;
    const auto previousKey = cloudKey(*row, calendar);
    if (eventIdentifier == oldIdentifier) {
        if (externalIdentifier && !externalIdentifier->isEmpty())
            row->setExternalEventIdentifier(*externalIdentifier);
    } else {
        row->setExternalEventIdentifier(externalIdentifier);
    }
    row->setEventIdentifier(eventIdentifier);
    if (title)
        row->setEventTitle(*title);
    row->setEventStartTime(start);
    row->setEventDate(calendar.startOfDay(start));
    row->setLastModified(Clock::current().now());
    reconcileRekeyedEventState(*row, previousKey, calendar);
    m_manager.save(SaveOrigin::local);
    m_manager.bumpEventStateGeneration();
    return true;
}

bool EventStateRepository::followMovedEvent(CDEventState& row, Date start, Date day, const Calendar& calendar)
{
    const Date d = calendar.startOfDay(day);
    if (row.eventStartTime() == start && row.eventDate() == d)
        return false;
    const auto previousKey = cloudKey(row, calendar);
    row.setEventStartTime(start);
    row.setEventDate(d);
    row.setLastModified(Clock::current().now());
    reconcileRekeyedEventState(row, previousKey, calendar);
    return true;
}

bool EventStateRepository::adoptExternalEventIdentifier(const QString& externalId, CDEventState& row, bool deferringSave)
{
    const auto own = row.externalEventIdentifier();
    if ((own && !own->isEmpty()) || externalId.isEmpty())
        return false;
    row.setExternalEventIdentifier(externalId);
    row.setLastModified(Clock::current().now());
    if (row.completedAt() && !row.markedAsDeleted())
        row.setNeedsSync(true);
    promoteUnsendableSortOrder(row, Calendar::current());
    if (!deferringSave)
        m_manager.save(SaveOrigin::local);
    return true;
}

void EventStateRepository::reconcileRekeyedEventState(CDEventState& row, const std::optional<QString>& previousKey,
                                                      const Calendar& calendar)
{
    if (row.markedAsDeleted())
        return;
    const auto newKey = cloudKey(row, calendar);
    if (newKey == previousKey)
        return;
    const auto date = row.eventDate();
    const auto start = row.eventStartTime();
    if (!date || !start)
        return;
    const auto external = row.externalEventIdentifier();
    if (!row.needsSync() && external && !external->isEmpty()) {
        auto arrived = resolveEventStateRows(cloudEventStates({*external}).valueOr({}), *external, *date, *start, calendar);
        if (arrived && arrived.get() != &row) {
            row.setCompletedAt(arrived->completedAt());
            const auto arrivedSync = sortOrderSyncOf(*arrived);
            adoptSyncedSortOrder(row, *arrived);
            if (arrivedSync != EventSortOrderSync::synced && sortOrderSyncOf(row) == EventSortOrderSync::synced)
                setSync(row, EventSortOrderSync::pending);
            promoteUnsendableSortOrder(row, calendar);
            context().deleteObject(arrived);
            return;
        }
    }
    if (row.completedAt())
        row.setNeedsSync(true);
    if (sortOrderSyncOf(row) == EventSortOrderSync::synced && newKey)
        setSync(row, EventSortOrderSync::pending);
    promoteUnsendableSortOrder(row, calendar);
}

void EventStateRepository::foldEventState(const Row<CDEventState>& duplicate, CDEventState& keeper)
{
    if (!keeper.needsSync() && !keeper.completedAt()) {
        keeper.setCompletedAt(duplicate->completedAt());
        keeper.setLastModified(Clock::current().now());
    }
    adoptSyncedSortOrder(keeper, *duplicate);
    context().deleteObject(duplicate);
}

std::vector<Row<CDEventState>> EventStateRepository::reconcileEventStates(const std::vector<Row<CDEventState>>& rows)
{
    std::vector<std::optional<EventStateKey>> keys;
    std::vector<bool> completed;
    std::vector<qint32> orders;
    for (const auto& row : rows) {
        keys.push_back(row->markedAsDeleted() ? std::nullopt : stateKey(*row));
        completed.push_back(row->completedAt().has_value());
        orders.push_back(row->sortOrder());
    }
    const auto groups = EventStateOccurrence::duplicateGroups(keys, completed, orders);
    if (groups.empty())
        return rows;
    std::vector<bool> removed(rows.size(), false);
    for (const auto& group : groups) {
        auto& keeper = *rows[group.keeper];
        for (size_t position : group.others) {
            const auto& duplicate = rows[position];
            if (duplicate->needsSync() && duplicate->completedAt().has_value() == keeper.completedAt().has_value())
                keeper.setNeedsSync(true);
            const auto dupSync = sortOrderSyncOf(*duplicate);
            if (dupSync == EventSortOrderSync::pending)
                setSync(keeper, EventSortOrderSync::pending);
            else if (dupSync == EventSortOrderSync::unsendable && sortOrderSyncOf(keeper) != EventSortOrderSync::pending)
                setSync(keeper, EventSortOrderSync::unsendable);
            const auto keeperExternal = keeper.externalEventIdentifier();
            const auto dupExternal = duplicate->externalEventIdentifier();
            if ((!keeperExternal || keeperExternal->isEmpty()) && dupExternal && !dupExternal->isEmpty())
                keeper.setExternalEventIdentifier(*dupExternal);
            context().deleteObject(duplicate);
            removed[position] = true;
        }
        if (!keeper.markedAsDeleted())
            promoteUnsendableSortOrder(keeper, Calendar::current());
    }
    std::vector<Row<CDEventState>> remaining;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!removed[i])
            remaining.push_back(rows[i]);
    return remaining;
}

} // namespace tev
