#include "TevMac/Sync/SyncCoordinator.h"

#include "Platform/Async/Wake.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"

#include <QPointer>

#include <utility>

namespace tev {

SyncPullForce SyncPullForce::merged(const SyncPullForce& incoming) const
{
    if (value == Case::always || incoming.value == Case::always)
        return always();
    if (value == Case::notForced)
        return incoming;
    if (incoming.value == Case::unlessCovered)
        return unlessCovered(std::max(provenCursor, incoming.provenCursor));
    return *this;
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

namespace sync_coordinator {

const QSet<SyncCoordinator::Track>& allTracks()
{
    static const QSet<SyncCoordinator::Track> all{SyncCoordinator::Track::pull, SyncCoordinator::Track::commit,
                                                  SyncCoordinator::Track::habitCompletions,
                                                  SyncCoordinator::Track::eventStates};
    return all;
}

QCoro::Task<> debounced(QPointer<SyncCoordinator> self, SleepClock* clock, CancellationToken token)
{
    auto sleeping = clock->sleep(SleepClock::Duration(qint64(SyncCoordinator::debounceSeconds * 1000)), token);
    if (!co_await std::move(sleeping) || !self)
        co_return;
    auto syncing = self->syncNow(SyncPullForce::notForced());
    co_await std::move(syncing);
}

QCoro::Task<> fallbackLoop(QPointer<SyncCoordinator> self, SleepClock* clock, CancellationToken token,
                           std::function<bool()> due)
{
    while (!token.isCancelled()) {
        auto sleeping = clock->sleep(SleepClock::Duration(qint64(SyncCoordinator::fallbackSeconds * 1000)), token);
        if (!co_await std::move(sleeping) || !self)
            co_return;
        if (due && due()) {
            auto syncing = self->syncNow(SyncPullForce::always());
            co_await std::move(syncing);
        }
    }
}

} // namespace sync_coordinator

SyncCoordinator::SyncCoordinator(SyncTrackExecutors executors, SleepClock* clock, QObject* parent)
    : QObject(parent), m_executors(std::move(executors)), m_clock(clock)
{
}

SyncCoordinator::~SyncCoordinator()
{
    if (m_active)
        m_active->token.cancel();
    // Waiters resume, find the coordinator gone and return.
    const auto waiters = std::exchange(m_drainWaiters, {});
    for (const auto& wakes : waiters)
        for (const auto& wake : wakes)
            wake->fire();
    if (m_debounce)
        m_debounce->cancel();
    if (m_fallback)
        m_fallback->cancel();
    if (m_networkObservation)
        NotificationCenter::defaultCenter().removeObserver(*m_networkObservation);
}

void SyncCoordinator::setWatching(bool watching)
{
    if (m_watching == watching)
        return;
    m_watching = watching;
    emit isWatchingChanged();
}

void SyncCoordinator::start()
{
    if (!m_networkObservation)
        startNetworkWatch();
    if (!m_fallback)
        restartPeriodicFallback();
}

void SyncCoordinator::startNetworkWatch()
{
    m_networkObservation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange), this, [this](const Notification&) {
            if (m_executors.isOnline && m_executors.isOnline())
                requestSync(SyncPullForce::always());
        });
    setWatching(true);
}

void SyncCoordinator::restartPeriodicFallback()
{
    if (m_fallback)
        m_fallback->cancel();
    m_fallback = CancellationToken();
    sync_coordinator::fallbackLoop(QPointer<SyncCoordinator>(this), &clock(), *m_fallback, m_executors.pushNeedsFallback);
    setWatching(true);
}

QCoro::Task<> SyncCoordinator::shutDown()
{
    std::optional<Active> taken = std::move(m_active);
    m_active.reset();
    if (m_debounce)
        m_debounce->cancel();
    m_debounce.reset();
    m_pendingForce = SyncPullForce::notForced();
    if (taken) {
        emit isSyncingChanged();
        taken->token.cancel();
        auto waiting = waitForDrain(taken->id);
        co_await std::move(waiting);
    }
    if (m_fallback)
        m_fallback->cancel();
    m_fallback.reset();
    if (m_networkObservation)
        NotificationCenter::defaultCenter().removeObserver(*m_networkObservation);
    m_networkObservation.reset();
    setWatching(false);
}

void SyncCoordinator::pauseForPlatform()
{
    if (!m_debounce && !m_active)
        return;
    if (m_debounce)
        m_debounce->cancel();
    m_debounce.reset();
    if (m_active) {
        m_active->token.cancel();
        m_active.reset();
        emit isSyncingChanged();
    }
}

void SyncCoordinator::requestSync(SyncPullForce force)
{
    [](QPointer<SyncCoordinator> self, SyncPullForce f) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto running = self->syncNow(f);
        co_await std::move(running);
    }(QPointer<SyncCoordinator>(this), force);
}

void SyncCoordinator::noteLocalChange()
{
    if (!m_watching)
        return;
    if (m_active) {
        enqueue(SyncPullForce::notForced());
        return;
    }
    if (m_debounce)
        m_debounce->cancel();
    m_debounce = CancellationToken();
    sync_coordinator::debounced(QPointer<SyncCoordinator>(this), &clock(), *m_debounce);
}

void SyncCoordinator::enqueue(SyncPullForce force)
{
    for (Track track : sync_coordinator::allTracks())
        if (!m_lapRemaining.contains(track))
            m_trackDirty.insert(track);
    if (force.value == SyncPullForce::Case::notForced)
        return;
    if (m_lapRemaining.contains(Track::pull))
        m_currentLapForce = m_currentLapForce.merged(force);
    else
        m_pendingForce = m_pendingForce.merged(force);
}

QCoro::Task<> SyncCoordinator::waitForDrain(quint64 id)
{
    // One wake per waiter, owned by the waiter and fired once by the drain's end: however
    // many drains end back to back, nothing resumes a waiter that is already gone.
    if (!m_running.contains(id))
        co_return;
    auto wake = std::make_shared<detail::WakeState>();
    m_drainWaiters[id].push_back(wake);
    co_await detail::WakeAwaiter(wake);
}

void SyncCoordinator::finishDrain(quint64 id)
{
    m_running.remove(id);
    const auto wakes = m_drainWaiters.take(id);
    for (const auto& wake : wakes)
        wake->fire();
}

QCoro::Task<> SyncCoordinator::syncNow(SyncPullForce force)
{
    if (m_debounce)
        m_debounce->cancel();
    m_debounce.reset();
    if (!m_watching)
        co_return; // no session: nothing to sync until started again
    if (m_executors.isOffline && m_executors.isOffline())
        co_return; // dropped: the network's return asks again
    if (m_active) {
        enqueue(force);
        auto waiting = waitForDrain(m_active->id);
        co_await std::move(waiting);
        co_return;
    }
    m_trackDirty.clear();
    m_lapRemaining = sync_coordinator::allTracks();
    m_currentLapForce = force;
    const quint64 id = ++m_nextDrain;
    m_active = Active{id, CancellationToken()};
    m_running.insert(id);
    emit isSyncingChanged();
    auto draining = drain(id, m_active->token);
    co_await std::move(draining);
}

quint64 SyncCoordinator::generations() const
{
    quint64 sum = 0;
    for (const auto& generation : {m_executors.pullChangeGeneration, m_executors.habitCompletionsChangeGeneration,
                                   m_executors.eventStatesChangeGeneration})
        sum += generation ? generation() : 0;
    return sum;
}

QCoro::Task<> SyncCoordinator::drain(quint64 id, CancellationToken token)
{
    QPointer<SyncCoordinator> self(this);
    const quint64 before = generations();
    int laps = 0;
    int retryLaps = 0;
    bool committedAny = false;
    bool failed = false;
    bool retryAsked = false;
    while (!token.isCancelled()) {
        if (laps > 0) {
            m_lapRemaining = retryAsked ? sync_coordinator::allTracks() : m_trackDirty;
            m_trackDirty.clear();
            m_currentLapForce = SyncPullForce::notForced();
        }
        if (m_pendingForce.value != SyncPullForce::Case::notForced) {
            m_currentLapForce = m_currentLapForce.merged(m_pendingForce);
            m_pendingForce = SyncPullForce::notForced();
            m_lapRemaining.insert(Track::pull);
        }
        if (m_lapRemaining.contains(Track::pull))
            m_lapRemaining.insert(Track::commit);
        ++laps;
        retryAsked = false;
        if (m_lapRemaining.remove(Track::pull) && m_executors.pull) {
            const qint64 cursor = m_executors.localSyncCursor ? m_executors.localSyncCursor() : 0;
            const bool force = m_currentLapForce.forcesPull(cursor);
            m_currentLapForce = SyncPullForce::notForced();
            auto pulling = m_executors.pull(force, token);
            const Result<void> pulled = co_await std::move(pulling);
            failed = failed || !pulled.ok();
        }
        if (!self || token.isCancelled())
            break;
        if (m_lapRemaining.remove(Track::commit) && m_executors.commit) {
            auto committing = m_executors.commit(token);
            const auto outcome = co_await std::move(committing);
            if (!outcome) {
                failed = true;
            } else {
                if (outcome->wantsRetryLap && retryLaps < maxRetryLaps) {
                    retryAsked = true;
                    ++retryLaps;
                }
                committedAny = committedAny || outcome->committedAny;
            }
        }
        if (!self || token.isCancelled())
            break;
        if (m_lapRemaining.remove(Track::habitCompletions) && m_executors.habitCompletions) {
            auto running = m_executors.habitCompletions(token);
            failed = !(co_await std::move(running)).ok() || failed;
        }
        if (!self || token.isCancelled())
            break;
        if (m_lapRemaining.remove(Track::eventStates) && m_executors.eventStates) {
            auto running = m_executors.eventStates(token);
            failed = !(co_await std::move(running)).ok() || failed;
        }
        if (!self || (!retryAsked && m_trackDirty.isEmpty()))
            break;
    }
    if (!self)
        co_return;
    finishDrain(id);
    m_lastLaps = laps;
    ++m_drains;
    if (!token.isCancelled()) {
        if (m_lastDrainFailed != failed) {
            m_lastDrainFailed = failed;
            emit lastDrainFailedChanged();
        }
        if ((committedAny || generations() != before) && m_executors.afterProductiveDrain)
            m_executors.afterProductiveDrain();
    }
    if (m_active && m_active->id == id) {
        m_active.reset();
        m_lapRemaining.clear();
        emit isSyncingChanged();
        if (!m_trackDirty.isEmpty()) {
            // Requests that came after the last look are served by a debounced follow-up.
            m_trackDirty.clear();
            noteLocalChange();
        }
    }
    emit drainEnded();
}

} // namespace tev
