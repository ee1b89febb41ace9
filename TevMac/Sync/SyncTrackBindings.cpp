#include "BackendClient/BackendClient.h"
#include "Platform/Foundation/BuildConfiguration.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/NetworkMonitor.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncServices.h"
#include "TevMac/Sync/SyncSessionSource.h"

namespace tev {

namespace track_bindings {

NetworkPathStatus networkStatus()
{
    const NetworkMonitor* monitor = NetworkMonitor::shared();
    return monitor ? monitor->status() : NetworkPathStatus::unknown;
}

// Runs a side track under the drain's token: its cancellation cancels the track's work, so
// the drain's wait ends with it.
QCoro::Task<Result<void>> sideTrackUnder(SideTrackSyncService* side, CancellationToken token)
{
    const auto callback = token.onCancel([side] { (void)side->cancel(); });
    auto running = side->syncIfNeeded();
    Result<void> outcome = co_await std::move(running);
    token.removeCallback(callback);
    co_return outcome;
}

} // namespace track_bindings

SyncTrackExecutors SyncServices::trackBindings(const SyncCommitStores& stores)
{
    SyncTrackExecutors tracks;
    SyncCommitService* commit = m_commit.get();
    SyncPullService* pull = m_pull.get();
    CoreDataManager* manager = &stores.manager;
    TodoStore* todos = &stores.todos;
    tracks.pull = [this, pull, todos](bool force, CancellationToken token) -> QCoro::Task<Result<void>> {
        // A pull also repairs repeating series; with never-synced copies waiting it is forced.
        const bool repairPass = force || todos->hasNeverSyncedRecurrenceCopies();
        const bool hasMEK = m_session && m_session->hasMEK();
        todos->clearRepeatSeriesRepairedForCommit();
        auto running = pull->runPull(repairPass, token);
        Result<bool> started = co_await std::move(running);
        if (!started)
            co_return started.error();
        if (todos->repairRepeatSeries(repairPass && hasMEK && started.value()))
            NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
        co_return Result<void>();
    };
    tracks.commit = [commit](CancellationToken token) -> QCoro::Task<Result<SyncCommitService::CycleResult>> {
        const auto callback = token.onCancel([commit] { (void)commit->cancelInFlightCycle(); });
        auto cycle = commit->commitIfNeeded();
        auto outcome = co_await std::move(cycle);
        token.removeCallback(callback);
        if (!outcome)
            co_return Error{QStringLiteral("commit_failed"), outcome.failure().description()};
        co_return outcome.value();
    };
    tracks.habitCompletions = [side = m_habitCompletions.get()](CancellationToken token) {
        return track_bindings::sideTrackUnder(side, std::move(token));
    };
    tracks.eventStates = [side = m_eventStates.get()](CancellationToken token) {
        return track_bindings::sideTrackUnder(side, std::move(token));
    };
    tracks.isOffline = [] { return track_bindings::networkStatus() == NetworkPathStatus::offline; };
    tracks.isOnline = [] { return track_bindings::networkStatus() == NetworkPathStatus::online; };
    tracks.localSyncCursor = [manager]() -> qint64 {
        const auto profile = manager->userProfile();
        return profile ? profile->syncCursor() : 0;
    };
    tracks.pullChangeGeneration = [pull] { return pull->appliedChangeGeneration(); };
    tracks.habitCompletionsChangeGeneration = [side = m_habitCompletions.get()] { return side->appliedChangeGeneration(); };
    tracks.eventStatesChangeGeneration = [side = m_eventStates.get()] { return side->appliedChangeGeneration(); };
    tracks.pushNeedsFallback = [this] {
        if (!m_push || !m_session || !m_session->hasMEK())
            return false;
        const auto state = m_push->connectionState();
        return state == SyncPushConnectionState::connecting || state == SyncPushConnectionState::reconnecting
            || state == SyncPushConnectionState::suspended;
    };
    tracks.afterProductiveDrain = [this, manager] {
        if (m_afterProductiveDrain)
            m_afterProductiveDrain();
        // A row soft-deleted yet clean was never purged: report it (never under unit tests).
        const QMap<QString, qint64> settled = manager->settledTombstoneCount();
        if (settled.isEmpty())
            return;
        QVariantMap extras;
        for (auto it = settled.begin(); it != settled.end(); ++it)
            extras.insert(QStringLiteral("violations.") + it.key(), it.value());
        CrashReporterCommitTelemetry().event(
            CrashLevel::Error, QStringLiteral("Soft-delete invariant violation (needsSync=false, markedAsDeleted=true) — D4-P0-1 regression"),
            {{QStringLiteral("tev.fingerprint"), QStringLiteral("soft_delete_invariant")}}, extras);
    };
    return tracks;
}

void SyncServices::makePushListener(BackendClient& client)
{
    SyncPushListenerDependencies deps;
    BackendClient* backend = &client;
    CoreDataManager* manager = m_manager;
    UserDefaults* defaults = m_keys.defaults;
    deps.accessToken = [backend]() -> QCoro::Task<std::optional<QString>> {
        const auto credentials = backend->currentCredentials();
        co_return credentials ? std::optional<QString>(credentials->accessToken) : std::nullopt;
    };
    deps.isFullAccount = [manager] {
        const auto profile = manager->userProfile();
        return profile && profile->isSignedIn() && !profile->email().value_or(QString()).isEmpty();
    };
    deps.networkStatus = [] { return track_bindings::networkStatus(); };
    deps.refreshSession = [backend]() -> QCoro::Task<bool> {
        auto refreshing = backend->refreshIfPossible();
        const auto refreshed = co_await std::move(refreshing);
        co_return refreshed.ok();
    };
    deps.requestSync = [coordinator = m_coordinator.get()](SyncPullForce force) { coordinator->requestSync(force); };
    deps.deviceId = [defaults] { return defaults->string(QStringLiteral("appInstallationId")); };
    deps.baseURL = [this] { return m_pushBaseURL ? *m_pushBaseURL : backendBaseURL(); };
    m_push = std::make_unique<SyncPushListener>(std::move(deps));
}

} // namespace tev
