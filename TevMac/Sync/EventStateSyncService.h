#pragma once

#include "BackendClient/SideTrackRecords.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Sync/SideTrackSyncService.h"

#include <QSet>

#include <vector>

namespace tev {

class BackendClient;
class CDEventState;

// What a key of the event-state track names.
struct EventStateKeyParts {
    QString identifier;
    std::optional<Date> day;       // UTC midnight
    std::optional<int> dayOrdinal; // later days of a multi-day occurrence
    bool operator==(const EventStateKeyParts&) const = default;
};
// Never fails: a text that is no key reads as the whole text with no day.
EventStateKeyParts parseEventStateKey(const QString& key);
// The key of a deletion: only the plain key of the occurrence's first day is tried.
std::optional<QString> plainEventStateKey(const CDEventState& row);

// Completion and order of calendar-event occurrences across devices, each named by its key.
class EventStateSyncService final : public SideTrackSyncService {
    Q_OBJECT
public:
    struct Pending {
        Uuid localId;
        EventStatesCommitRequest::Entry entry;
        bool isLocalDeletion = false;
        std::optional<bool> capturedCompleted;
        std::optional<qint32> capturedSortOrder;
        std::optional<Date> lastModified;
    };

    EventStateSyncService(CoreDataManager& manager, QObject* parent = nullptr);
    void setClient(BackendClient* client) { m_client = client; }

    // The states to send, or why the queue could not be read (the cycle then fails and the
    // rows stay marked for the next one).
    Result<std::vector<Pending>> collectPending(int* skippedLocalOnly = nullptr);
    // One change per key: a later change wins when it is later, or a deletion on a tie.
    static std::vector<std::pair<Pending, std::vector<Pending>>> settle(const std::vector<Pending>& pending);
    // Rows whose completion could not be sent because they have no key; they stay pending.
    const QSet<Uuid>& unkeyedChanges() const { return m_unkeyed; }

signals:
    // A completion change waits because its occurrence has no key (reported once per row).
    void changeWithoutKey(const Uuid& rowId);

protected:
    QCoro::Task<Result<Page>> pullPage(QString since, int limit, CancellationToken token) override;
    QCoro::Task<Result<int>> commitPending(CancellationToken token) override;

private:
    void acknowledge(const Pending& sent, const Pending& change);
    BackendClient* m_client = nullptr;
    QSet<Uuid> m_unkeyed;
};

} // namespace tev
