#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Foundation/Result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tev {

class CoreDataManager;
class SyncSessionSource;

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

    SideTrackSyncService(CoreDataManager& manager, QString notification, QObject* parent = nullptr);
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
    virtual QString storedCursor() = 0;
    virtual void storeCursor(const QString& cursor) = 0;
    // Collects, settles and sends the pending changes in batches; each accepted batch is
    // acknowledged and saved, then `batchAccepted` is called. The number of entries sent.
    virtual QCoro::Task<Result<int>> commitPending(CancellationToken token) = 0;

    void batchAccepted(int size);
    CoreDataManager& manager() const { return m_manager; }
    static Error errorOf(const class BackendError& error);

private:
    QCoro::Task<Result<void>> run(CancellationToken token);
    QCoro::Task<Result<void>> pull(CancellationToken token, quint64 generation);

    CoreDataManager& m_manager;
    QString m_notification;
    SyncSessionSource* m_session = nullptr;
    Config m_config;
    std::optional<SharedTask<Result<void>>> m_current;
    quint64 m_appliedGeneration = 0;
    quint64 m_generation = 0;
};

} // namespace tev
