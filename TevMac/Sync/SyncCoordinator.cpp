#include "TevMac/Sync/SyncCoordinator.h"

#include <QCoro/QCoroSignal>

namespace tev {

SyncPullForce SyncPullForce::merged(const SyncPullForce& other) const
{
    if (value == Case::unlessCovered && other.value == Case::unlessCovered)
        return unlessCovered(std::max(provenCursor, other.provenCursor));
    return int(other.value) > int(value) ? other : *this;
}

bool SyncPullForce::forcesPull(qint64 localCursor) const
{
    switch (value) {
    case Case::always: return true;
    case Case::notForced: return false;
    case Case::unlessCovered: return localCursor < provenCursor;
    }
    return false;
}

SyncCoordinator::SyncCoordinator(SyncTrackExecutors executors, SleepClock& clock, QObject* parent)
    : QObject(parent), m_executors(std::move(executors))
{
    m_debounce = std::make_unique<Debouncer>(
        std::chrono::milliseconds(500), [this] { requestSync(SyncPullForce::notForced()); }, clock);
}

SyncCoordinator::~SyncCoordinator() = default;

void SyncCoordinator::start()
{
    if (m_started)
        return;
    m_started = true;
    emit isStartedChanged();
}

void SyncCoordinator::stop()
{
    m_debounce->cancel();
    ++m_drainGeneration;
    m_pendingForce.reset();
    m_queued = false;
    if (!m_started)
        return;
    m_started = false;
    emit isStartedChanged();
}

void SyncCoordinator::noteLocalChange()
{
    if (m_syncing) {
        m_queued = true;
        return;
    }
    m_debounce->schedule();
}

void SyncCoordinator::requestSync(SyncPullForce force)
{
    [](SyncCoordinator* self, SyncPullForce f) -> QCoro::Task<> {
        auto running = self->syncNow(f);
        co_await std::move(running);
    }(this, force);
}

QCoro::Task<> SyncCoordinator::syncNow(SyncPullForce force)
{
    if (!m_started || (m_executors.isOffline && m_executors.isOffline()))
        co_return;
    m_pendingForce = m_pendingForce ? m_pendingForce->merged(force) : force;
    m_queued = true;
    if (m_syncing) {
        co_await qCoro(this, &SyncCoordinator::drained);
        co_return;
    }
    auto draining = drain();
    co_await std::move(draining);
}

QCoro::Task<> SyncCoordinator::drain()
{
    setSyncing(true);
    const quint64 generation = m_drainGeneration;
    QString error;
    bool productive = false;
    for (int lap = 0; lap < maxLaps && m_queued && generation == m_drainGeneration; ++lap) {
        m_queued = false;
        const quint64 before = changeGenerations();
        if (m_executors.commit) {
            auto committing = m_executors.commit();
            const Result<void> committed = co_await std::move(committing);
            if (!committed)
                error = committed.error().message;
        }
        if (generation != m_drainGeneration)
            break;
        const SyncPullForce force = m_pendingForce.value_or(SyncPullForce::notForced());
        m_pendingForce = SyncPullForce::notForced();
        if (m_executors.pull) {
            const qint64 cursor = m_executors.localSyncCursor ? m_executors.localSyncCursor() : 0;
            auto pulling = m_executors.pull(force.forcesPull(cursor));
            const Result<void> pulled = co_await std::move(pulling);
            if (!pulled)
                error = pulled.error().message;
        }
        for (const auto& track : {m_executors.habitCompletions, m_executors.eventStates}) {
            if (!track || generation != m_drainGeneration)
                continue;
            auto running = track();
            const Result<void> ran = co_await std::move(running);
            if (!ran)
                error = ran.error().message;
        }
        const quint64 after = changeGenerations();
        productive = productive || after != before;
    }
    m_pendingForce.reset();
    ++m_drains;
    if (productive && m_executors.afterProductiveDrain)
        m_executors.afterProductiveDrain();
    setLastError(error);
    setSyncing(false);
    emit drained();
}

quint64 SyncCoordinator::changeGenerations() const
{
    // A lap is productive when any track changed the store.
    quint64 sum = 0;
    for (const auto& generation : {m_executors.pullChangeGeneration, m_executors.habitCompletionsChangeGeneration,
                                   m_executors.eventStatesChangeGeneration})
        sum += generation ? generation() : 0;
    return sum;
}

void SyncCoordinator::setSyncing(bool value)
{
    if (m_syncing == value)
        return;
    m_syncing = value;
    emit isSyncingChanged();
}

void SyncCoordinator::setLastError(const QString& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

} // namespace tev
