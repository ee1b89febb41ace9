#pragma once

#include "BackendClient/SideTrackRecords.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Sync/SideTrackSyncService.h"

#include <vector>

namespace tev {

class BackendClient;

// Habit check-ins across devices: one check-in per habit and day, sent as the habit's id,
// the day as text and whether it is checked. Uncommitted local changes outlast what the
// backend says about their day.
class HabitCompletionSyncService final : public SideTrackSyncService {
    Q_OBJECT
public:
    struct Pending {
        Uuid localId;
        HabitCompletionsCommitRequest::Entry entry;
        bool isLocalDeletion = false;
        Date createdAt;
    };

    HabitCompletionSyncService(CoreDataManager& manager, QObject* parent = nullptr);
    void setClient(BackendClient* client) { m_client = client; }

    // "YYYY-MM-DD" in the current calendar; none when malformed.
    static std::optional<Date> readCompletionDate(const QString& text);
    static QString dayText(Date day);
    // The dirty check-ins and pending removals, or why the queue could not be read (the cycle
    // then fails and the rows stay marked for the next one).
    Result<std::vector<Pending>> collectPending();
    // One change per habit and day: the later created wins; on a tie, a removal.
    static std::vector<std::pair<Pending, std::vector<Pending>>> settle(const std::vector<Pending>& pending);

protected:
    QCoro::Task<Result<Page>> pullPage(QString since, int limit, CancellationToken token) override;
    QCoro::Task<Result<int>> commitPending(CancellationToken token) override;

private:
    void acknowledge(const Pending& change);
    BackendClient* m_client = nullptr;
};

} // namespace tev
