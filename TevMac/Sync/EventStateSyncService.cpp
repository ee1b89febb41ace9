#include "TevMac/Sync/EventStateSyncService.h"

#include "BackendClient/BackendClient.h"
#include "BackendClient/BackendDateParser.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/EventStateOccurrence.h"
#include "TevMac/Store/EventStateRepository.h"

#include <QRegularExpression>

namespace tev {

namespace event_state_key {

std::optional<Date> readDay(QStringView text)
{
    return readSideTrackDay(text, utcCalendar());
}

bool printable(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

} // namespace event_state_key

EventStateKeyParts parseEventStateKey(const QString& key)
{
    using event_state_key::readDay;
    const QString sep = QStringLiteral("::");
    const qsizetype first = key.indexOf(sep);
    const qsizetype last = key.lastIndexOf(sep);
    if (first >= 0 && last >= first + sep.size()) {
        const QString head = key.left(first);
        const QString tail = key.mid(last + sep.size());
        static const QRegularExpression tag(QStringLiteral("^tev\\.day([1-9][0-9]*)$"));
        const auto match = tag.match(head);
        bool fits = false;
        const int n = match.hasMatch() ? match.captured(1).toInt(&fits) : 0;
        if (head == tail && match.hasMatch() && fits) {
            const QString middle = key.mid(first + sep.size(), last - first - sep.size());
            const qsizetype split = middle.lastIndexOf(sep);
            if (split > 0) {
                const QString identifier = middle.left(split);
                if (const auto day = readDay(QStringView(middle).mid(split + sep.size())))
                    return {identifier, day, n};
            }
        }
    }
    if (last < 0)
        return {key, std::nullopt, std::nullopt};
    if (const auto day = readDay(QStringView(key).mid(last + sep.size())))
        return {key.left(last), day, std::nullopt};
    return {key, std::nullopt, std::nullopt};
}

std::optional<QString> plainEventStateKey(const CDEventState& row)
{
    const auto external = row.externalEventIdentifier();
    if (!external || !event_state_key::printable(*external))
        return std::nullopt;
    const auto start = row.eventStartTime();
    const auto date = row.eventDate();
    if (!start && !date)
        return std::nullopt;
    if (start && date && *date > *start)
        return std::nullopt;
    const QString key = eventStateKey(*external, start ? *start : *date);
    return key.size() <= 256 ? std::optional<QString>(key) : std::nullopt;
}

EventStateSyncService::EventStateSyncService(CoreDataManager& manager, QObject* parent)
    : SideTrackSyncService(manager, QString::fromLatin1(NotificationNames::EventStatesChanged),
                           CursorField{[](const CDUserProfile& p) { return p.eventStatesCursor(); },
                                       [](CDUserProfile& p, const QString& c) { p.setEventStatesCursor(c); }},
                           parent)
{
}

QCoro::Task<Result<SideTrackSyncService::Page>> EventStateSyncService::pullPage(QString since, int limit,
                                                                                CancellationToken token)
{
    if (!m_client)
        co_return notSignedIn();
    const auto response = co_await replyOf(m_client->pullEventStates(since, limit, token), token);
    if (!response)
        co_return response.error();
    Page page{false, response->nextTimestamp, response->hasMore};
    std::vector<CloudEventStateEntry> entries;
    QStringList identifiers;
    for (const auto& row : response->states) {
        const auto parts = parseEventStateKey(row.eventId);
        const auto changed = BackendDateParser::parseISO8601(row.updatedAt);
        entries.push_back(CloudEventStateEntry{parts.identifier, parts.day, parts.dayOrdinal, row.completed,
                                               row.sortOrder ? std::optional<qint32>(*row.sortOrder) : std::nullopt,
                                               changed ? std::optional<Date>(changed.value()) : std::nullopt});
        identifiers << parts.identifier;
    }
    EventStateRepository repository(manager());
    auto read = repository.eventStateCloudPage(identifiers);
    if (!read)
        co_return read.error(); // nothing applied; the page is pulled again
    EventStateCloudPage index = std::move(read).value();
    const Calendar calendar = Calendar::current();
    for (const auto& entry : entries)
        page.changedRows = repository.applyCloudEventStates(entry, index, calendar) || page.changedRows;
    if (page.changedRows)
        manager().bumpEventStateGeneration();
    co_return page;
}

Result<std::vector<EventStateSyncService::Pending>> EventStateSyncService::collectPending(int* skippedLocalOnly)
{
    EventStateRepository repository(manager());
    const Calendar calendar = Calendar::current();
    int skipped = 0;
    const auto unsendable = repository.unsendableEventStates();
    if (!unsendable)
        return unsendable.error();
    const auto toCommit = repository.eventStatesToCommit();
    if (!toCommit)
        return toCommit.error();
    const auto deletes = repository.pendingEventStateDeletes();
    if (!deletes)
        return deletes.error();
    for (const auto& row : unsendable.value())
        promoteUnsendableSortOrder(*row, calendar);
    std::vector<Pending> pending;
    for (const auto& row : toCommit.value()) {
        if (!row->id())
            continue;
        const bool orderPending = sortOrderSyncOf(*row) == EventSortOrderSync::pending;
        const auto key = cloudKey(*row, calendar);
        if (!key) {
            // The occurrence has no key yet: its order waits as unsendable and its completion
            // stays pending (reported once) until the row has a key, instead of being dropped.
            if (orderPending)
                row->setSortOrderSync(qint16(EventSortOrderSync::unsendable));
            if (row->needsSync() && !m_unkeyed.contains(*row->id())) {
                m_unkeyed.insert(*row->id());
                emit changeWithoutKey(*row->id());
            }
            ++skipped;
            continue;
        }
        m_unkeyed.remove(*row->id());
        const std::optional<bool> completed = row->needsSync() ? std::optional<bool>(row->completedAt().has_value())
                                                               : std::nullopt;
        const std::optional<qint32> order = orderPending ? std::optional<qint32>(row->sortOrder()) : std::nullopt;
        if (!completed && !order)
            continue;
        auto entry = EventStatesCommitRequest::Entry::make(*key, completed, order);
        if (!entry)
            continue;
        pending.push_back(Pending{*row->id(), *entry, false, completed, order, row->lastModified()});
    }
    for (const auto& row : deletes.value()) {
        if (!row->id())
            continue;
        if (const auto key = plainEventStateKey(*row)) {
            pending.push_back(Pending{*row->id(), EventStatesCommitRequest::Entry::completion(*key, false), true, false,
                                      std::nullopt, row->lastModified()});
        } else {
            manager().viewContext().deleteObject(row);
            ++skipped;
        }
    }
    if (skipped > 0)
        manager().save(SaveOrigin::cloud);
    if (skippedLocalOnly)
        *skippedLocalOnly = skipped;
    return pending;
}

std::vector<std::pair<EventStateSyncService::Pending, std::vector<EventStateSyncService::Pending>>>
EventStateSyncService::settle(const std::vector<Pending>& pending)
{
    return settleByKey(pending, [](const Pending& p) { return p.entry.eventId; },
                       [](const Pending& current, const Pending& later) {
                           const auto& a = current.lastModified;
                           const auto& b = later.lastModified;
                           return ((!a || !b || *a == *b) && later.isLocalDeletion) || (a && b && *b > *a);
                       });
}

void EventStateSyncService::acknowledge(const Pending& sent, const Pending& change)
{
    EventStateRepository repository(manager());
    if (change.isLocalDeletion) {
        if (&sent == &change || sent.entry.completed) {
            for (int i = 0; i < 8; ++i) {
                // A removal that cannot be read stays queued; sending it again is harmless.
                const auto rows = repository.pendingEventStateDeletes().valueOr({});
                const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r->id() == change.localId; });
                if (it == rows.end())
                    break;
                manager().viewContext().deleteObject(*it);
            }
        }
        return;
    }
    if (&sent != &change) {
        // A superseded change settles only when what it captured went out unchanged.
        if (change.capturedCompleted && (!sent.entry.completed || *sent.entry.completed != *change.capturedCompleted))
            return;
        if (change.capturedSortOrder && (!sent.entry.sortOrder || *sent.entry.sortOrder != *change.capturedSortOrder))
            return;
    }
    if (change.capturedCompleted)
        repository.acknowledgeEventStateCommit(change.localId, change.capturedCompleted, change.entry.eventId, true);
    if (change.capturedSortOrder)
        repository.acknowledgeEventSortOrders(change.localId, *change.capturedSortOrder, change.entry.eventId, true);
}

QCoro::Task<Result<int>> EventStateSyncService::commitPending(CancellationToken token)
{
    const auto collected = collectPending();
    if (!collected)
        co_return collected.error();
    const auto chosen = settle(collected.value());
    if (chosen.empty())
        co_return 0;
    if (!m_client)
        co_return notSignedIn();
    const std::size_t batchSize = std::size_t(std::max(1, config().commitBatchSize));
    int committed = 0;
    for (std::size_t start = 0; start < chosen.size(); start += batchSize) {
        const std::size_t end = std::min(chosen.size(), start + batchSize);
        EventStatesCommitRequest request;
        for (std::size_t i = start; i < end; ++i)
            request.states.push_back(chosen[i].first.entry);
        const auto reply = co_await replyOf(m_client->commitEventStates(request, token), token);
        if (!reply)
            co_return reply.error();
        for (std::size_t i = start; i < end; ++i) {
            acknowledge(chosen[i].first, chosen[i].first);
            for (const auto& superseded : chosen[i].second)
                acknowledge(chosen[i].first, superseded);
        }
        batchAccepted(int(end - start));
        committed += int(end - start);
    }
    co_return committed;
}

} // namespace tev
