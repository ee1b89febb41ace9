#include "TevMac/Store/DayOrderStore.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/Models/DayOrderManager.h"
#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/RepositoryRows.h"
#include "TevMac/Store/TodoStamps.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <limits>

namespace tev {

Q_LOGGING_CATEGORY(dayListSignposts, "com.brindlewharf.tev.DayList", QtWarningMsg)

namespace {
QSet<QString>& reportedDuplicateKeySites()
{
    static QSet<QString> sites;
    return sites;
}

EventStateKey keyOf(const QString& identifier, std::optional<Date> start)
{
    return EventStateKey{identifier, start ? std::optional<std::int64_t>(start->wholeSecondsSince2001()) : std::nullopt};
}

std::int32_t clamp32(qint64 v)
{
    return std::int32_t(std::clamp<qint64>(v, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

std::optional<size_t> indexOfNearestDate(const std::vector<std::optional<Date>>& dates, Date to)
{
    if (dates.empty())
        return std::nullopt;
    if (dates.size() == 1)
        return 0;
    std::optional<size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < dates.size(); ++i) {
        const double d = dates[i] ? std::abs(dates[i]->secondsSince(to)) : std::numeric_limits<double>::infinity();
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// A row that arrived by sync and this occurrence's own row: the row takes what the twin
// knows and the twin goes.
void mergeEventStateTwin(StoreContext& context, const Row<CDEventState>& twin, CDEventState& row)
{
    if (!row.needsSync() && !row.completedAt()) {
        row.setCompletedAt(twin->completedAt());
        row.setLastModified(Clock::current().now());
    }
    const auto rowSync = sortOrderSyncOf(row);
    if (sortOrderSyncOf(*twin) == EventSortOrderSync::synced && rowSync != EventSortOrderSync::pending
        && rowSync != EventSortOrderSync::unsendable) {
        row.setSortOrder(twin->sortOrder());
        row.setSortOrderSync(qint16(EventSortOrderSync::synced));
    }
    context.deleteObject(twin);
}

QString todoKey(const Row<CDTodo>& row)
{
    return row->id() ? row->id()->uuidString() : QString();
}
} // namespace

DayOrderStore::DayOrderStore(CoreDataManager& manager, const CalendarStore* calendar)
    : m_manager(manager), m_calendar(calendar)
{
}

DayOrderStore::StoredEventOrders DayOrderStore::storedEventOrders(const std::vector<Row<CDEventState>>& rows)
{
    StoredEventOrders result;
    QHash<EventStateKey, Row<CDEventState>> byKey;
    qint64 pairs = 0;
    for (const auto& row : rows) {
        const auto identifier = row->eventIdentifier();
        if (!identifier || identifier->isEmpty())
            continue;
        const EventStateKey key = keyOf(*identifier, row->eventStartTime());
        ++pairs;
        if (!result.sortOrders.contains(key))
            result.sortOrders.insert(key, row->sortOrder());
        if (!byKey.contains(key))
            byKey.insert(key, row);
    }
    result.folded = pairs - result.sortOrders.size();
    for (auto it = byKey.begin(); it != byKey.end(); ++it)
        if (const auto completed = it.value()->completedAt())
            result.completionDates.insert(it.key(), *completed);
    return result;
}

void DayOrderStore::reportDayListDuplicateKeyFolded(qint64 folded, const QString& site)
{
    if (folded < 1 || reportedDuplicateKeySites().contains(site))
        return;
    reportedDuplicateKeySites().insert(site);
    if (isRunningUnitTests())
        return;
    CrashEvent event;
    event.level = CrashLevel::Warning;
    event.message = QStringLiteral("day_list_duplicate_key_folded: a day-list map met a repeated key and kept the first");
    event.extra = {{QStringLiteral("site"), site}, {QStringLiteral("folded"), folded}};
    event.fingerprint = {QStringLiteral("day-list-duplicate-key-folded"), site};
    CrashReporter::shared().capture(event);
}

bool DayOrderStore::wasDuplicateSiteReported(const QString& site)
{
    return reportedDuplicateKeySites().contains(site);
}

Row<CDEventState> DayOrderStore::insertEventState(const CalendarEvent& event, Date onDay,
                                                  std::optional<std::int32_t> sortOrder, bool deferSave)
{
    const std::int32_t order = sortOrder ? *sortOrder : TodoStore(m_manager).nextSortOrder(onDay);
    auto row = m_manager.viewContext().insert<CDEventState>();
    row->setId(Uuid::create());
    row->setEventIdentifier(event.id);
    row->setExternalEventIdentifier(event.calendarItemExternalIdentifier);
    row->setEventDate(Calendar::current().startOfDay(onDay));
    row->setEventTitle(event.title);
    row->setEventStartTime(event.startDate);
    row->setCompletedAt(std::nullopt);
    row->setSortOrder(order);
    row->setNeedsSync(false);
    row->setLastModified(Clock::current().now());
    row->setMarkedAsDeleted(false);
    if (!deferSave)
        m_manager.save(SaveOrigin::local);
    if (!row->isAllDay())
        row->setIsAllDay(event.isAllDay);
    return row;
}

bool DayOrderStore::completeEventOccurrence(const CalendarEvent& event, Date onDay)
{
    EventStateRepository repository(m_manager);
    const auto found = repository.eventState(event.id, onDay, event.startDate, Calendar::current());
    if (!found || (found.value() && found.value()->completedAt()))
        return false;
    if (!found.value())
        insertEventState(event, onDay, std::nullopt, false);
    repository.completeEvent(event.id, onDay, event.startDate);
    return true;
}

std::optional<std::vector<Row<CDEventState>>> DayOrderStore::prepareEvents(Date onDay,
                                                                            const std::vector<CalendarEvent>& events)
{
    QElapsedTimer signpost;
    signpost.start();
    const Calendar calendar = Calendar::current();
    const Date dayStart = calendar.startOfDay(onDay);
    const Date now = Clock::current().now();
    EventStateRepository repository(m_manager);
    TodoStore todos(m_manager);
    const auto stored = repository.eventStates(onDay, calendar);
    if (!stored)
        return std::nullopt;
    const auto rows = repository.reconcileEventStates(stored.value());

    QSet<QString> eventIds;
    for (const auto& event : events)
        eventIds.insert(event.id);
    QHash<EventStateKey, Row<CDEventState>> slotRows;
    QHash<QString, std::vector<Row<CDEventState>>> byIdentifier;
    for (const auto& row : rows) {
        const auto identifier = row->eventIdentifier();
        if (!identifier || identifier->isEmpty())
            continue;
        const EventStateKey key = keyOf(*identifier, row->eventStartTime());
        if (!slotRows.contains(key))
            slotRows.insert(key, row);
        byIdentifier[*identifier].push_back(row);
    }
    std::vector<Row<CDEventState>> matched(events.size());
    QSet<const CDEventState*> claimed;
    for (size_t i = 0; i < events.size(); ++i) {
        if (const auto found = slotRows.value(keyOf(events[i].id, events[i].startDate))) {
            matched[i] = found;
            claimed.insert(found.get());
        }
    }
    for (size_t i = 0; i < events.size(); ++i) {
        if (matched[i])
            continue;
        std::vector<Row<CDEventState>> free;
        std::vector<std::optional<Date>> starts;
        for (const auto& row : byIdentifier.value(events[i].id)) {
            if (claimed.contains(row.get()))
                continue;
            free.push_back(row);
            starts.push_back(row->eventStartTime());
        }
        if (const auto nearest = indexOfNearestDate(starts, events[i].startDate)) {
            matched[i] = free[*nearest];
            claimed.insert(free[*nearest].get());
        }
    }

    std::optional<std::int32_t> nextFree;
    const auto takeNextFree = [&] {
        if (!nextFree)
            nextFree = todos.nextSortOrder(onDay);
        const std::int32_t value = *nextFree;
        if (*nextFree < std::numeric_limits<std::int32_t>::max())
            ++*nextFree;
        return value;
    };
    std::optional<std::vector<Row<CDEventState>>> rescue;
    bool rescueUnread = false; // then no row is made: the unread ones may be the events' own
    const auto rescueList = [&]() -> std::vector<Row<CDEventState>>& {
        if (!rescue) {
            QSet<QString> externalIds;
            for (const auto& event : events)
                if (event.calendarItemExternalIdentifier && !event.calendarItemExternalIdentifier->isEmpty())
                    externalIds.insert(*event.calendarItemExternalIdentifier);
            auto read = repository.cloudEventStates(externalIds);
            rescueUnread = !read;
            rescue = std::move(read).valueOr({});
        }
        return *rescue;
    };
    const auto takeFromRescue = [&](const Row<CDEventState>& row) {
        auto& list = rescueList();
        list.erase(std::remove(list.begin(), list.end(), row), list.end());
    };
    const auto applyAllDay = [](CDEventState& row, const CalendarEvent& event) {
        if (!row.isAllDay() || *row.isAllDay() != event.isAllDay)
            row.setIsAllDay(event.isAllDay);
    };
    std::vector<size_t> unmatched;
    for (size_t i = 0; i < events.size(); ++i) {
        const CalendarEvent& event = events[i];
        Row<CDEventState> row = matched[i];
        if (!row) {
            if (auto taken = slotRows.value(keyOf(event.id, event.startDate))) {
                row = taken;
                matched[i] = row;
            }
        }
        if (!row) {
            const auto external = event.calendarItemExternalIdentifier;
            if (!external || external->isEmpty()) {
                unmatched.push_back(i);
                continue;
            }
            if (auto renamed = EventStateRepository::reidentifiableEventState(rows, *external,
                                                                             utcStartOfDay(event.startDate), eventIds)) {
                renamed->setEventIdentifier(event.id);
                renamed->setEventDate(dayStart);
                renamed->setEventStartTime(event.startDate);
                renamed->setEventTitle(event.title);
                renamed->setLastModified(now);
                promoteUnsendableSortOrder(*renamed, calendar);
                applyAllDay(*renamed, event);
                slotRows.insert(keyOf(event.id, event.startDate), renamed);
                matched[i] = renamed;
                continue;
            }
            if (auto rescued = EventStateRepository::resolveEventStateRows(rescueList(), *external, dayStart,
                                                                           event.startDate, calendar)) {
                if (sortOrderSyncOf(*rescued) != EventSortOrderSync::synced && rescued->sortOrder() == 0)
                    rescued->setSortOrder(takeNextFree());
                rescued->setEventIdentifier(event.id);
                rescued->setEventDate(dayStart);
                rescued->setEventStartTime(event.startDate);
                rescued->setEventTitle(event.title);
                rescued->setLastModified(now);
                rescued->setNeedsSync(false);
                applyAllDay(*rescued, event);
                slotRows.insert(keyOf(event.id, event.startDate), rescued);
                takeFromRescue(rescued);
                matched[i] = rescued;
                continue;
            }
            unmatched.push_back(i);
            continue;
        }
        applyAllDay(*row, event);
        const auto external = event.calendarItemExternalIdentifier;
        if (!external || external->isEmpty()) {
            repository.followMovedEvent(*row, event.startDate, onDay, calendar);
            continue;
        }
        const bool adopted = repository.adoptExternalEventIdentifier(*external, *row, true);
        repository.followMovedEvent(*row, event.startDate, onDay, calendar);
        if (!adopted || row->markedAsDeleted())
            continue;
        if (const auto own = row->externalEventIdentifier(); own && row->eventStartTime()) {
            if (auto twin = EventStateRepository::resolveEventStateRows(rescueList(), *own, dayStart,
                                                                        *row->eventStartTime(), calendar)) {
                const bool twinSynced = sortOrderSyncOf(*twin) == EventSortOrderSync::synced;
                mergeEventStateTwin(m_manager.viewContext(), twin, *row);
                takeFromRescue(twin);
                if (twinSynced)
                    continue;
            }
        }
        if (sortOrderSyncOf(*row) == EventSortOrderSync::synced && cloudKey(*row, calendar))
            row->setSortOrderSync(qint16(EventSortOrderSync::pending));
    }

    std::vector<std::pair<Date, std::int32_t>> openTimed;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].isAllDay)
            continue;
        Row<CDEventState> row = matched[i] ? matched[i] : slotRows.value(keyOf(events[i].id, events[i].startDate));
        if (row && !row->completedAt() && !row->markedAsDeleted())
            openTimed.emplace_back(events[i].startDate, row->sortOrder());
    }
    if (rescueUnread)
        return std::nullopt;
    std::stable_sort(unmatched.begin(), unmatched.end(), [&](size_t a, size_t b) {
        if (events[a].startDate != events[b].startDate)
            return events[a].startDate < events[b].startDate;
        return events[a].id < events[b].id;
    });
    for (size_t i : unmatched) {
        const CalendarEvent& event = events[i];
        const EventStateKey key = keyOf(event.id, event.startDate);
        if (slotRows.contains(key))
            continue;
        std::optional<std::int32_t> laterOrder;
        if (!event.isAllDay)
            for (const auto& [start, order] : openTimed)
                if (start > event.startDate)
                    laterOrder = laterOrder ? std::min(*laterOrder, order) : order;
        const std::int32_t order = laterOrder ? clamp32(*laterOrder) : takeNextFree();
        auto row = insertEventState(event, onDay, order, true);
        slotRows.insert(key, row);
        if (!event.isAllDay)
            openTimed.emplace_back(event.startDate, order);
    }

    // Rows whose event left the day. "Could not read the calendar" (no access, still loading,
    // a read error) is never taken for "the event is gone".
    std::vector<Row<CDEventState>> candidates;
    for (const auto& row : rows) {
        const auto identifier = row->eventIdentifier();
        if (identifier && !identifier->isEmpty() && !eventIds.contains(*identifier) && !row->markedAsDeleted())
            candidates.push_back(row);
    }
    if (!candidates.empty() && m_calendar) {
        const Date dayEnd = calendar.date(CalendarComponent::day, 1, dayStart).value_or(dayStart.addingSeconds(86400));
        const auto present = m_calendar->eventIdentifiers(dayStart, dayEnd);
        if (present) {
            for (const auto& row : candidates) {
                if (present->contains(*row->eventIdentifier()))
                    continue;
                const auto modified = row->lastModified();
                if (modified && *modified > now.addingSeconds(-120)) {
                    if (m_calendar->authorizationStatus() != CalendarAccess::fullAccess)
                        continue;
                    const auto stillKnown = m_calendar->hasEvent(*row->eventIdentifier());
                    if (!stillKnown || !*stillKnown)
                        continue;
                }
                row->setMarkedAsDeleted(true);
                row->setNeedsSync(true);
                row->setLastModified(now);
            }
        }
    }
    auto result = repository.eventStates(onDay, calendar);
    m_manager.save(SaveOrigin::local);
    qCDebug(dayListSignposts) << "prepareEvents" << signpost.nsecsElapsed() / 1000 << "us";
    if (!result)
        return std::nullopt;
    return std::move(result).value();
}

std::vector<Todo> DayOrderStore::todos(Date onDay, const std::vector<Todo>& from, const Calendar& calendar)
{
    Date start = calendar.startOfDay(onDay);
    Date end;
    if (const auto interval = calendar.dateInterval(CalendarComponent::day, onDay)) {
        start = interval->start;
        end = interval->end();
    } else {
        end = calendar.date(CalendarComponent::day, 1, start).value_or(start.addingSeconds(86400));
    }
    std::vector<Todo> result;
    for (const Todo& todo : from)
        if (todo.dueDate >= start && todo.dueDate < end)
            result.push_back(todo);
    return result;
}

std::vector<DayItem> DayOrderStore::orderedItems(Date onDay, const std::vector<Todo>& todoValues,
                                                 const std::vector<CalendarEvent>& events,
                                                 const std::optional<QHash<EventStateKey, qint64>>& givenOrders,
                                                 bool eventsApart)
{
    QHash<EventStateKey, qint64> eventOrders;
    if (!eventsApart) {
        if (givenOrders) {
            eventOrders = *givenOrders;
        } else {
            // Unread orders place the events by time alone until the next read.
            const auto stored = storedEventOrders(EventStateRepository(m_manager).eventStates(onDay, Calendar::current()).valueOr({}));
            reportDayListDuplicateKeyFolded(stored.folded, QStringLiteral("event_sort_orders"));
            eventOrders = stored.sortOrders;
        }
    }
    QHash<Uuid, qint64> todoOrders;
    qint64 folded = 0;
    for (const auto& [id, sortOrder] : TodoStore(m_manager).dayPlaces(onDay)) {
        if (!id)
            continue;
        if (todoOrders.contains(*id))
            ++folded;
        else
            todoOrders.insert(*id, sortOrder);
    }
    reportDayListDuplicateKeyFolded(folded, QStringLiteral("todo_sort_orders"));

    struct Entry {
        DayItem item;
        qint64 order;
        bool isTodo;
        Date date;
        QString key;
    };
    std::vector<Entry> entries;
    for (const Todo& todo : todoValues)
        entries.push_back(Entry{DayItem::todo(todo), todoOrders.value(todo.id, todo.sortOrder), true, Date::distantPast(),
                                todo.id.uuidString()});
    std::vector<DayItem> head;
    if (eventsApart) {
        std::vector<CalendarEvent> sorted = events;
        std::stable_sort(sorted.begin(), sorted.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
            if (a.startDate != b.startDate)
                return a.startDate < b.startDate;
            return a.title < b.title;
        });
        for (const auto& event : sorted)
            head.push_back(DayItem::event(event, 0));
    } else {
        for (const auto& event : events) {
            const DayItem item = DayItem::event(event, 0);
            entries.push_back(Entry{item, eventOrders.value(keyOf(event.id, event.startDate), 0), false, event.startDate,
                                    item.id()});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.isTodo != b.isTodo)
            return a.isTodo;
        if (a.date != b.date)
            return a.date < b.date;
        return a.key < b.key;
    });
    std::vector<DayItem> result = head;
    for (auto& entry : entries)
        result.push_back(std::move(entry.item));
    return DayOrderManager::disambiguated(result);
}

void DayOrderStore::reopenEvent(const DayItem& item, Date onDay)
{
    const auto* event = item.asEvent();
    if (!event)
        return;
    auto row = EventStateRepository(m_manager).eventState(event->event.id, onDay, event->event.startDate,
                                                          Calendar::current()).valueOr(nullptr);
    if (!row)
        return;
    row->setCompletedAt(std::nullopt);
    repository::stampAndSave(m_manager, *row);
}

void DayOrderStore::completeTodo(const DayItem& item)
{
    const Todo* todo = item.asTodo();
    if (!todo)
        return;
    TodoStore(m_manager).completeTodo(todo->id);
}

std::vector<Uuid> DayOrderStore::seriesOrder(const std::vector<std::pair<Row<CDTodo>, qint64>>& rows)
{
    auto sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second < b.second;
        return todoKey(a.first) < todoKey(b.first);
    });
    std::vector<Uuid> series;
    for (const auto& [row, order] : sorted) {
        const auto s = row->repeatSeries();
        if (s && std::find(series.begin(), series.end(), *s) == series.end())
            series.push_back(*s);
    }
    return series;
}

bool DayOrderStore::applyOrder(const std::vector<DayItem>& items, Date onDay, bool eventsApart,
                               const std::optional<DayItem>& moved)
{
    TodoStore todos(m_manager);
    EventStateRepository repository(m_manager);
    const Calendar calendar = Calendar::current();
    QStringList keys;
    std::vector<TodoStore::DayRow> rows;
    QSet<QString> seen;
    QSet<QString> eventKeys;
    QHash<QString, std::int32_t> current;
    for (const DayItem& item : items) {
        const QString key = item.id();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (const Todo* todo = item.asTodo()) {
            const auto found = todos.todoRow(todo->id);
            if (!found)
                return false;
            if (const auto& row = found.value()) {
                keys.append(key);
                current.insert(key, row->sortOrder());
                rows.emplace_back(row);
            }
        } else if (!eventsApart) {
            const auto& event = item.asEvent()->event;
            const auto found = repository.eventState(event.id, onDay, event.startDate, calendar);
            if (!found)
                return false;
            if (const auto& row = found.value()) {
                keys.append(key);
                current.insert(key, row->sortOrder());
                eventKeys.insert(key);
                rows.emplace_back(row);
            }
        }
    }
    const auto orders = DayOrderManager::renumberedSortOrders(keys, current, eventKeys);
    std::vector<std::pair<Row<CDTodo>, qint64>> before, after;
    for (int i = 0; i < keys.size(); ++i) {
        if (const auto* todo = std::get_if<Row<CDTodo>>(&rows[size_t(i)])) {
            before.emplace_back(*todo, (*todo)->sortOrder());
            after.emplace_back(*todo, orders.value(keys[i], (*todo)->sortOrder()));
        }
    }
    const bool seriesOrderChanged = seriesOrder(before) != seriesOrder(after);
    const Date now = Clock::current().now();
    int changed = 0;
    for (int i = 0; i < keys.size(); ++i) {
        if (!orders.contains(keys[i]))
            continue;
        const std::int32_t order = orders.value(keys[i]);
        if (const auto* todo = std::get_if<Row<CDTodo>>(&rows[size_t(i)])) {
            if ((*todo)->sortOrder() == order)
                continue;
            (*todo)->setSortOrder(order);
            stampEdited(**todo, now);
            (*todo)->setNeedsSync(true);
        } else {
            const auto& state = std::get<Row<CDEventState>>(rows[size_t(i)]);
            if (state->sortOrder() == order)
                continue;
            state->setSortOrder(order);
            state->setLastModified(now);
            state->setSortOrderSync(qint16(EventSortOrderSync::pending));
        }
        ++changed;
    }
    if (changed == 0)
        return false;
    if (moved) {
        Row<CDTodo> movedRow;
        const QString movedKey = moved->id();
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i] != movedKey)
                continue;
            if (const auto* todo = std::get_if<Row<CDTodo>>(&rows[size_t(i)]))
                movedRow = *todo;
            break;
        }
        todos.placeRepeatArrivals(calendar.startOfDay(onDay), rows, movedRow, seriesOrderChanged);
    }
    m_manager.save(SaveOrigin::local);
    return true;
}

} // namespace tev
