#include "TevMac/App/MacServicesLifecycleTarget.h"

#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppCoordinatorServicesLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataModels.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Sync/SyncCoordinator.h"
#include "TevMac/Sync/SyncPushListener.h"
#include "TevMac/Sync/SyncServices.h"

namespace tev {

bool MacServicesLifecycleTarget::storeUnavailable() const
{
    return m_services.store().storeLoadFailure().has_value();
}

bool MacServicesLifecycleTarget::onboardingComplete() const
{
    if (storeUnavailable())
        return false;
    const auto profile = m_services.store().cachedUserProfile();
    return profile && profile->hasCompletedOnboarding();
}

std::optional<Uuid> MacServicesLifecycleTarget::profileId() const
{
    if (storeUnavailable())
        return std::nullopt;
    const auto profile = m_services.store().cachedUserProfile();
    return profile ? profile->id() : std::nullopt;
}

bool MacServicesLifecycleTarget::profileIsFullAccount() const
{
    if (storeUnavailable())
        return false;
    const auto profile = m_services.store().cachedUserProfile();
    return profile && !profile->email().value_or(QString()).trimmed().isEmpty();
}

qint64 MacServicesLifecycleTarget::localStoreGeneration() const
{
    return m_services.store().localStoreGeneration();
}

void MacServicesLifecycleTarget::bootstrap()
{
    if (bootstrapHook)
        bootstrapHook();
}

void MacServicesLifecycleTarget::reloadContent()
{
    if (reloadContentHook)
        reloadContentHook();
}

void MacServicesLifecycleTarget::refreshForClockChange(bool processingPendingChanges)
{
    Q_UNUSED(processingPendingChanges); // the coordinator always processes them
    if (storeUnavailable())
        return;
    m_services.coordinator().refreshForClockChange();
}

void MacServicesLifecycleTarget::markProfileForSync()
{
    if (storeUnavailable())
        return;
    if (const auto profile = m_services.store().userProfile()) {
        profile->setProfileNeedsSync(true);
        m_services.store().save(SaveOrigin::local);
    }
}

void MacServicesLifecycleTarget::saveStore()
{
    if (!storeUnavailable())
        m_services.store().save(SaveOrigin::local);
}

std::optional<bool> MacServicesLifecycleTarget::noteNeedsSync(const Uuid& id) const
{
    if (storeUnavailable())
        return std::nullopt;
    const auto row = m_services.notes().noteRowIncludingDeleted(id).valueOr(nullptr);
    if (!row)
        return std::nullopt; // none or unread: not known
    return row->needsSync();
}

void MacServicesLifecycleTarget::scheduleWidgetUpdate()
{
    emit m_services.widgetsNeedRefresh();
}

void MacServicesLifecycleTarget::resetInterfaceAfterSignOut()
{
    if (resetInterfaceHook)
        resetInterfaceHook();
}

void MacServicesLifecycleTarget::applyProfileTheme()
{
    m_services.coordinator().applyProfileTheme();
}

void MacServicesLifecycleTarget::handleSignOut()
{
    m_services.coordinator().handleSignOut();
}

QCoro::Task<> MacServicesLifecycleTarget::runActivationSessionPass()
{
    AppCoordinator& coordinator = m_services.coordinator();
    auto prompt = coordinator.promptMEKReauthIfMissing();
    co_await std::move(prompt);
    auto pass = coordinator.runLaunchSessionPass(false);
    co_await std::move(pass);
}

QCoro::Task<> MacServicesLifecycleTarget::recheckMEKReauthPending()
{
    auto recheck = m_services.coordinator().recheckMEKReauth();
    co_await std::move(recheck);
}

void MacServicesLifecycleTarget::recordWarmOpen()
{
    m_services.coordinator().appSession().recordOpen(AppSession::Launch::warm);
}

void MacServicesLifecycleTarget::suspendPushListener()
{
    if (SyncPushListener* push = m_services.sync().pushListener())
        push->suspendForBackground();
}

void MacServicesLifecycleTarget::resumePushListener()
{
    if (SyncPushListener* push = m_services.sync().pushListener())
        push->resumeForForeground();
}

void MacServicesLifecycleTarget::pauseSync()
{
    m_services.sync().coordinator().pauseForPlatform();
}

QCoro::Task<> MacServicesLifecycleTarget::syncNow()
{
    auto syncing = m_services.coordinatorLinks().syncNow();
    co_await std::move(syncing);
}

void MacServicesLifecycleTarget::advanceResumeEpoch()
{
    m_services.coordinatorLinks().advanceResumeEpoch();
}

} // namespace tev
