#include "TevMac/App/AppCoordinatorServicesLinks.h"

#include "Platform/Network/NetworkMonitor.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Account/AppMessageManager.h"
#include "TevMac/Account/SessionMarkers.h"
#include "TevMac/Account/SignOutReason.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Sync/SyncCoordinator.h"
#include "TevMac/Sync/SyncProgress.h"
#include "TevMac/Sync/SyncPullService.h"
#include "TevMac/Sync/SyncServices.h"

namespace tev {

void AppCoordinatorServicesLinks::warmUpCalendar()
{
    if (EventKitManager* calendar = EventKitManager::shared())
        calendar->refreshAuthorizationStatus();
}

bool AppCoordinatorServicesLinks::calendarHasFullAccess() const
{
    const EventKitManager* calendar = EventKitManager::shared();
    return calendar && calendar->authorizationStatus() == CalendarAccess::fullAccess;
}

void AppCoordinatorServicesLinks::startNetworkMonitor()
{
    if (NetworkMonitor* monitor = NetworkMonitor::shared())
        monitor->start();
}

bool AppCoordinatorServicesLinks::isOffline() const
{
    const NetworkMonitor* monitor = NetworkMonitor::shared();
    return monitor && monitor->status() == NetworkPathStatus::offline;
}

void AppCoordinatorServicesLinks::startSyncWatches()
{
    m_services.sync().coordinator().start();
}

QCoro::Task<> AppCoordinatorServicesLinks::syncNow()
{
    auto syncing = m_services.sync().coordinator().syncNow(SyncPullForce::notForced());
    co_await std::move(syncing);
}

void AppCoordinatorServicesLinks::advanceResumeEpoch()
{
    m_services.sync().pull().raiseResumeEpoch();
}

bool AppCoordinatorServicesLinks::pulledCleanlyThisEpoch() const
{
    const SyncPullService& pull = m_services.sync().pull();
    return pull.cleanConclusionEpoch() == pull.resumeEpoch();
}

std::optional<Date> AppCoordinatorServicesLinks::lastCleanPullConclusionAt() const
{
    return m_services.sync().pull().lastCleanPullConclusionAt();
}

std::pair<qint64, qint64> AppCoordinatorServicesLinks::syncProgress() const
{
    const SyncProgress& progress = m_services.sync().progress();
    return {progress.processed(), progress.activity()};
}

QCoro::Task<bool> AppCoordinatorServicesLinks::finishInterruptedSignIn()
{
    auto restoring = m_services.account().restoreSessionAtLaunch();
    co_return co_await std::move(restoring);
}

QCoro::Task<bool> AppCoordinatorServicesLinks::mintAnonymousAccount()
{
    auto minting = m_services.account().performOwedAnonymousSignup();
    const std::optional<Uuid> userId = co_await std::move(minting);
    co_return userId.has_value();
}

bool AppCoordinatorServicesLinks::recoveryRotationPending() const
{
    return m_services.store().defaults().object(PendingRecoveryRotation::defaultsKey).isValid();
}

QCoro::Task<> AppCoordinatorServicesLinks::settlePendingRecoveryRotation()
{
    auto settling = m_services.account().settlePendingRecoveryRotation();
    co_await std::move(settling);
}

QCoro::Task<> AppCoordinatorServicesLinks::signOut()
{
    auto signingOut = m_services.account().signOutAndCommit(SignOutReason::userInitiated);
    co_await std::move(signingOut);
}

void AppCoordinatorServicesLinks::afterFirstPaint(std::function<void()> work)
{
    if (deferUntilFirstPaint)
        deferUntilFirstPaint(std::move(work));
    else
        work();
}

bool AppCoordinatorServicesLinks::startServicesOnce()
{
    return startServices && startServices();
}

bool AppCoordinatorNavContext::isAppLocked() const
{
    return m_links.isAppLocked();
}

bool AppCoordinatorNavContext::hasCompletedOnboarding() const
{
    const auto& profile = m_coordinator.cdUserProfile();
    return profile && profile->hasCompletedOnboarding();
}

bool AppCoordinatorNavContext::isLoadingPostAuthContent() const
{
    return m_coordinator.isLoadingPostAuthContent();
}

void AppCoordinatorNavContext::setSelectedTab(int tab)
{
    m_coordinator.setSelectedTab(tab);
}

QCoro::Task<> AppCoordinatorServicesLinks::refreshAppMessages()
{
    co_await m_services.appMessages().refresh();
}

bool AppCoordinatorServicesLinks::showsAppMessage() const
{
    return m_services.appMessages().showingMessage();
}

} // namespace tev
