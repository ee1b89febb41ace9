#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "BackendClient/BackendError.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace tev {

class Calendar;
class CDUserProfile;
class CoreDataManager;
class SyncSessionSource;

// The day a side-track record names as "YYYY-MM-DD", at its midnight in `calendar`; none for any
// other text or a day that does not exist (30 February would roll over).
std::optional<Date> readSideTrackDay(QStringView text, const Calendar& calendar);

// One change per key, walking the list in order: a later change takes its key's place when
// `replaces(current, later)` says so; the others of the key are kept as superseded.
template <class Pending, class KeyOf, class Replaces>
std::vector<std::pair<Pending, std::vector<Pending>>> settleByKey(const std::vector<Pending>& pending, KeyOf keyOf,
                                                                  Replaces replaces)
{
    std::vector<std::pair<Pending, std::vector<Pending>>> chosen;
    QHash<QString, std::size_t> at;
    for (const auto& change : pending) {
        const QString key = keyOf(change);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, chosen.size());
            chosen.push_back({change, {}});
            continue;
        }
        auto& [current, superseded] = chosen[*it];
        if (replaces(current, change)) {
            superseded.push_back(current);
            current = change;
        } else {
            superseded.push_back(change);
        }
    }
    return chosen;
}

// One of the two small sync tracks that exchange state per occurrence as plain records (event
// states, habit check-ins): one run at a time, which pulls pages after the track's cursor,
// commits pending local changes in batches and pulls once more when it committed something.
class SideTrackSyncService : public QObject {
    Q_OBJECT
public:
    static inline const QString initialCursor = QStringLiteral("1970-01-01T00:00:00.000Z");
    struct Config {
        int pullPageSize = 500;
        int commitBatchSize = 500;
    };

    // The track's cursor, a text field of the profile.
    struct CursorField {
        std::function<std::optional<QString>(const CDUserProfile&)> read;
        std::function<void(CDUserProfile&, const QString&)> write;
    };

    SideTrackSyncService(CoreDataManager& manager, QString notification, CursorField cursor, QObject* parent = nullptr);
    ~SideTrackSyncService() override;

    void setSession(SyncSessionSource* session) { m_session = session; }
    void setConfig(Config config) { m_config = config; }
    const Config& config() const { return m_config; }

    // Runs the track once or joins the run in progress.
    QCoro::Task<Result<void>> syncIfNeeded();
    QCoro::Task<> cancel();
    quint64 appliedChangeGeneration() const { return m_appliedGeneration; }

protected:
    struct Page {
        bool changedRows = false;
        std::optional<QString> nextTimestamp;
        bool hasMore = false;
    };
    // Requests one page after `since` and applies its rows (no save).
    virtual QCoro::Task<Result<Page>> pullPage(QString since, int limit, CancellationToken token) = 0;
    // Collects, settles and sends the pending changes in batches; each accepted batch is
    // acknowledged and saved, then `batchAccepted` is called. The number of entries sent.
    virtual QCoro::Task<Result<int>> commitPending(CancellationToken token) = 0;

    void batchAccepted(int size);
    CoreDataManager& manager() const { return m_manager; }
    static Error errorOf(const BackendError& error);
    static Error notSignedIn();
    // The reply of a backend call the track awaits, or why there is none: the run was cancelled
    // or the call failed.
    template <class T>
    static QCoro::Task<Result<T>> replyOf(QCoro::Task<BackendResult<T>> call, CancellationToken token)
    {
        BackendResult<T> reply = co_await std::move(call);
        if (token.isCancelled())
            co_return cancelledError();
        if (!reply)
            co_return errorOf(reply.error());
        co_return std::move(reply).value();
    }

private:
    QCoro::Task<Result<void>> run(CancellationToken token);
    QCoro::Task<Result<void>> pull(CancellationToken token, quint64 generation);
    QString storedCursor() const;
    void storeCursor(const QString& cursor);

    CoreDataManager& m_manager;
    QString m_notification;
    CursorField m_cursor;
    SyncSessionSource* m_session = nullptr;
    Config m_config;
    std::optional<SharedTask<Result<void>>> m_current;
    quint64 m_appliedGeneration = 0;
    quint64 m_generation = 0;
};

} // namespace tev
