#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Sync/SyncCommitService.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

namespace detail {
class WakeState;
}

// How hard a requested sync pulls: only when the carried cursor is ahead of ours, only when
// the pull itself finds reason, or always. `always` absorbs everything, `notForced` is
// neutral, and of two cursors the larger wins.
struct SyncPullForce {
    enum class Case { unlessCovered, notForced, always };
    Case value = Case::notForced;
    qint64 provenCursor = 0; // unlessCovered only

    static SyncPullForce always() { return {Case::always, 0}; }
    static SyncPullForce notForced() { return {Case::notForced, 0}; }
    static SyncPullForce unlessCovered(qint64 cursor) { return {Case::unlessCovered, cursor}; }
    SyncPullForce merged(const SyncPullForce& incoming) const;
    // Whether the pull track runs forced, given the local cursor.
    bool forcesPull(qint64 localCursor) const;
    bool operator==(const SyncPullForce&) const = default;
};

// The closures the coordinator runs for its tracks and the facts it reads. Each track runs
// under the drain's token: a shut-down or a platform pause cancels it, and the track ends
// promptly whatever the server does.
struct SyncTrackExecutors {
    std::function<QCoro::Task<Result<void>>(bool force, CancellationToken token)> pull;
    std::function<QCoro::Task<Result<SyncCommitService::CycleResult>>(CancellationToken token)> commit;
    std::function<QCoro::Task<Result<void>>(CancellationToken token)> habitCompletions;
    std::function<QCoro::Task<Result<void>>(CancellationToken token)> eventStates;
    std::function<bool()> isOffline;
    std::function<qint64()> localSyncCursor;
    std::function<quint64()> pullChangeGeneration;
    std::function<quint64()> habitCompletionsChangeGeneration;
    std::function<quint64()> eventStatesChangeGeneration;
    std::function<void()> afterProductiveDrain;
    // For the network watch and the periodic fallback.
    std::function<bool()> isOnline;
    // The push channel is connecting, reconnecting or suspended and the MEK is present.
    std::function<bool()> pushNeedsFallback;
};

// The single door for sync requests. One drain at a time runs the tracks (pull, commit, habit
// check-ins, event states) lap after lap until no track is owed another run; a request during
// a drain is folded into it. Local changes are debounced; the network's return and a slow
// fallback while the push channel is down force a pull. Main thread.
class SyncCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool isWatching READ isWatching NOTIFY isWatchingChanged)
    Q_PROPERTY(bool lastDrainFailed READ lastDrainFailed NOTIFY lastDrainFailedChanged)
public:
    enum class Track { pull, commit, habitCompletions, eventStates };
    static constexpr int maxRetryLaps = 3;
    static constexpr double debounceSeconds = 0.5;
    static constexpr double fallbackSeconds = 300.0;

    explicit SyncCoordinator(SyncTrackExecutors executors, SleepClock* clock = nullptr, QObject* parent = nullptr);
    ~SyncCoordinator() override;

    bool isSyncing() const { return m_active.has_value(); }
    bool isWatching() const { return m_watching; }
    bool lastDrainFailed() const { return m_lastDrainFailed; }
    // Laps of the last drain that ended, for tests.
    int lastLapCount() const { return m_lastLaps; }
    int drainCount() const { return m_drains; }

    // Starts the network watch and the periodic fallback (each only when not running); until
    // then, and after a shut-down, requests are dropped (there is no session to sync).
    void start();
    // Waits for the running drain to end after cancelling it; no watch or fallback afterwards.
    QCoro::Task<> shutDown();
    void startNetworkWatch();
    void restartPeriodicFallback();

    QCoro::Task<> syncNow(SyncPullForce force);
    void requestSync(SyncPullForce force); // starts it and returns at once
    void enqueue(SyncPullForce force);
    void noteLocalChange();
    void pauseForPlatform();

signals:
    void isSyncingChanged();
    void isWatchingChanged();
    void lastDrainFailedChanged();
    void drainEnded();

private:
    struct Active {
        quint64 id = 0;
        CancellationToken token;
    };
    QCoro::Task<> drain(quint64 id, CancellationToken token);
    QCoro::Task<> waitForDrain(quint64 id);
    void finishDrain(quint64 id);
    quint64 generations() const;
    SleepClock& clock() const { return m_clock ? *m_clock : defaultSleepClock(); }
    void setWatching(bool watching);

    SyncTrackExecutors m_executors;
    SleepClock* m_clock;
    std::optional<Active> m_active;
    QSet<quint64> m_running;
    // Who waits for which drain: each waiter owns its wake, which the drain's end fires.
    QHash<quint64, std::vector<std::shared_ptr<detail::WakeState>>> m_drainWaiters;
    quint64 m_nextDrain = 0;
    QSet<Track> m_trackDirty;
    QSet<Track> m_lapRemaining;
    SyncPullForce m_currentLapForce;
    SyncPullForce m_pendingForce;
    std::optional<CancellationToken> m_debounce;
    std::optional<CancellationToken> m_fallback;
    std::optional<quint64> m_networkObservation;
    bool m_watching = false;
    bool m_lastDrainFailed = false;
    int m_lastLaps = 0;
    int m_drains = 0;
};

} // namespace tev
