#pragma once

#include "Platform/Async/Debouncer.h"
#include "Platform/Foundation/Result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tev {

// How hard a requested sync pulls: only when the carried cursor is ahead of ours, only when
// the pull itself finds reason, or always. Later cases win when requests merge.
struct SyncPullForce {
    enum class Case { unlessCovered, notForced, always };
    Case value = Case::notForced;
    qint64 provenCursor = 0; // unlessCovered only

    static SyncPullForce always() { return {Case::always, 0}; }
    static SyncPullForce notForced() { return {Case::notForced, 0}; }
    static SyncPullForce unlessCovered(qint64 cursor) { return {Case::unlessCovered, cursor}; }
    SyncPullForce merged(const SyncPullForce& other) const;
    // Whether the pull track runs forced, given the local cursor.
    bool forcesPull(qint64 localCursor) const;
    bool operator==(const SyncPullForce&) const = default;
};

// The closures the coordinator runs for its tracks.
struct SyncTrackExecutors {
    std::function<QCoro::Task<Result<void>>(bool force)> pull;
    std::function<QCoro::Task<Result<void>>()> commit;
    std::function<QCoro::Task<Result<void>>()> habitCompletions;
    std::function<QCoro::Task<Result<void>>()> eventStates;
    std::function<bool()> isOffline;
    std::function<qint64()> localSyncCursor;
    std::function<quint64()> pullChangeGeneration;
    std::function<quint64()> habitCompletionsChangeGeneration;
    std::function<quint64()> eventStatesChangeGeneration;
    std::function<void()> afterProductiveDrain;
};

// The one entry for sync requests: queues the tracks, runs one drain at a time (commit, then
// pull, then the side tracks, again while a lap changed something or new requests came),
// and debounces local changes. Its state is plain Q_PROPERTYs for the app coordinator.
class SyncCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY isStartedChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    static constexpr int maxLaps = 4;

    explicit SyncCoordinator(SyncTrackExecutors executors, SleepClock& clock = defaultSleepClock(),
                             QObject* parent = nullptr);
    ~SyncCoordinator() override;

    bool isSyncing() const { return m_syncing; }
    bool isStarted() const { return m_started; }
    QString lastError() const { return m_lastError; }
    int drainCount() const { return m_drains; }

    void start();
    void stop();
    // Queues every track and drains, or joins the drain that runs. Offline: nothing.
    QCoro::Task<> syncNow(SyncPullForce force);
    void requestSync(SyncPullForce force); // fire and forget
    // A local save left rows to send: a sync half a second after the last one.
    void noteLocalChange();
    // Cancels the running drain at its next track.
    void pauseForPlatform() { ++m_drainGeneration; }

signals:
    void isSyncingChanged();
    void isStartedChanged();
    void lastErrorChanged();
    void drained();

private:
    QCoro::Task<> drain();
    void setSyncing(bool value);
    void setLastError(const QString& error);
    quint64 changeGenerations() const;

    SyncTrackExecutors m_executors;
    std::unique_ptr<Debouncer> m_debounce;
    bool m_started = false;
    bool m_syncing = false;
    bool m_queued = false;
    std::optional<SyncPullForce> m_pendingForce;
    quint64 m_drainGeneration = 0;
    int m_drains = 0;
    QString m_lastError;
};

} // namespace tev
