// The sign-in hand-off, sign-out and the account walls.

#include "TevMac/App/AppCoordinator.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Journal/JournalStore.h"
#include "TevMac/Notes/NotesStore.h"

namespace tev {

namespace {

const QString coordSessionEndedKey = QStringLiteral("TevSessionEndedPendingReauth");

QString coordPasskeyOfferKey(const Uuid& id)
{
    return QStringLiteral("TevPasskeyOfferPending.") + id.uuidString();
}

} // namespace

void AppCoordinator::startSessionJob()
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    m_foregroundSessionWork.start([self]() -> QCoro::Task<> {
        auto alive = self.lock();
        if (!alive || !*alive)
            co_return;
        auto pass = (*alive)->runLaunchSessionPass(false);
        alive.reset();
        co_await std::move(pass);
    });
}

void AppCoordinator::passMissingOnboarding()
{
    if (m_passingMissingOnboarding)
        return;
    m_passingMissingOnboarding = true;
    // After the launch: a fresh install's cleanup resets the profile.
    startOnNextTurn([](std::weak_ptr<AppCoordinator*> self) -> QCoro::Task<> {
        auto launched = living(self)->awaitLaunchTask();
        co_await std::move(launched);
        AppCoordinator* coordinator = living(self);
        if (!coordinator)
            co_return;
        coordinator->m_passingMissingOnboarding = false;
        if (coordinator->m_storeUnavailable || coordinator->m_services.store().storeLoadFailure())
            co_return;
        CoreDataManager& store = coordinator->m_services.store();
        const auto profile = store.userProfile();
        if (!profile || profile->hasCompletedOnboarding())
            co_return;
        profile->setHasCompletedOnboarding(true);
        profile->setUpdatedAt(Clock::current().now());
        store.save(SaveOrigin::local);
        coordinator->setCdUserProfile(profile);
        coordinator->loadAllData();
        coordinator->m_links.reloadLockConfiguration();
        coordinator->bumpProfileRevision();
    });
}

void AppCoordinator::enterPlanner(bool fromOnboarding)
{
    m_analyticsIdentity->refresh();
    clearDeepLinkRequests();
    takeProfileTheme(true);
    loadAllData();
    m_links.reloadLockConfiguration();
    m_links.startSyncWatches();

    if (fromOnboarding) {
        startSessionJob();
        return;
    }
    if (!m_goals.empty() || !m_habits.empty() || !m_todos->empty()) {
        startSessionJob();
        startOnNextTurn([](std::weak_ptr<AppCoordinator*> self) -> QCoro::Task<> {
            auto prompt = living(self)->promptMEKReauthIfMissing();
            co_await std::move(prompt);
        });
        return;
    }
    setIsLoadingPostAuthContent(true);
    setPostAuthContentLoadFailed(false);
    startOnNextTurn([](std::weak_ptr<AppCoordinator*> self) -> QCoro::Task<> {
        auto prompt = living(self)->promptMEKReauthIfMissing();
        const bool raised = co_await std::move(prompt);
        AppCoordinator* coordinator = living(self);
        if (!coordinator)
            co_return;
        if (raised) {
            coordinator->setIsLoadingPostAuthContent(false);
            coordinator->startSessionJob();
            co_return;
        }
        auto load = coordinator->loadPostAuthContent();
        co_await std::move(load);
    });
}

void AppCoordinator::handleSignOut()
{
    m_launchRecoveryKeyGateCheck.isOwed = false;
    setMekReauthPending(false);
    setMekReauthRequested(false);
    setSessionEndedPendingReauth(false);
    setGoals({});
    setHabits({});
    setTodos({});
    if (m_selectedTab != 0)
        setSelectedTab(0);
    clearDeepLinkRequests();
    m_services.notesStore().reload();
    m_services.journal().reload();
    takeProfileTheme(true);
    bumpProfileRevision();
    m_links.clearWidgetProjections();
}

void AppCoordinator::clearDeepLinkRequests()
{
    m_pendingDeepLink.reset();
    setRequestNewTodoModal(false);
    setRequestShowCountdowns(false);
    setRequestShowGoals(false);
    setRequestNewNote(false);
    setRequestOpenNoteId(std::nullopt);
    setRequestJournalWrite(false);
}

void AppCoordinator::requestMEKReauth()
{
    setMekReauthPending(true);
    setMekReauthRequested(true);
}

QCoro::Task<bool> AppCoordinator::promptMEKReauthIfMissing()
{
    if (!profileIsFullAccount() || m_sessionEndedPendingReauth)
        co_return false;
    std::weak_ptr<AppCoordinator*> self = m_self;
    std::shared_ptr<EncryptionManager> encryption = m_services.encryption().retained();
    auto probe = [encryption] { return encryption->probeMEKPresence(); };
    auto probing = runDetached(std::move(probe));
    const auto presence = co_await std::move(probing);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return false;
    if (m_sessionEndedPendingReauth || presence != EncryptionManager::MEKPresence::absent)
        co_return false;
    if (!isRunningUnitTests())
        CrashReporter::shared().addBreadcrumb({CrashLevel::Warning, QStringLiteral("encryption"),
                                               QStringLiteral("MEK missing for a full account — prompting re-auth"), {}});
    requestMEKReauth();
    co_return true;
}

void AppCoordinator::finishMEKReauth()
{
    setMekReauthPending(false);
    m_analyticsIdentity->refresh();
    startSessionJob();
}

QCoro::Task<> AppCoordinator::restoreSessionEndedWall()
{
    auto credentials = hasStoredCredentials();
    const bool stored = co_await std::move(credentials);
    const std::optional<QString> endedFor = defaults().string(coordSessionEndedKey);
    if (!endedFor)
        co_return;
    const auto profile = m_services.store().userProfile();
    const bool full = profile && isFullAccount(*profile, defaults());
    const QString ownId = profile && profile->id() ? profile->id()->uuidString() : QString();
    if (full && !stored && *endedFor == ownId)
        setSessionEndedPendingReauth(true);
    else
        defaults().removeObject(coordSessionEndedKey);
}

void AppCoordinator::finishSessionReauth()
{
    defaults().removeObject(coordSessionEndedKey);
    setSessionEndedPendingReauth(false);
    m_analyticsIdentity->refresh();
    setShowingMEKReauth(false);
    m_links.startSyncWatches();
    startSessionJob();
}

QCoro::Task<> AppCoordinator::signOutFromSessionEndedWall()
{
    defaults().removeObject(coordSessionEndedKey);
    setSessionEndedPendingReauth(false);
    auto signingOut = m_links.signOut();
    co_await std::move(signingOut);
}

void AppCoordinator::offerPasskeyIfPending()
{
    if (m_showingPasskeyOffer || !m_cdUserProfile || !m_cdUserProfile->id())
        return;
    const QString key = coordPasskeyOfferKey(*m_cdUserProfile->id());
    if (!defaults().boolValue(key) || !profileIsFullAccount() || !plannerIsOnScreen())
        return;
    if (m_postAuthContentLoadFailed || m_showingMEKReauth || m_sessionEndedPendingReauth || m_showingRecoveryKeyReminder
        || m_isCelebrationVisible || m_links.showsAppMessage())
        return;
    if (!m_services.encryption().hasMEK())
        return;
    defaults().removeObject(key);
    setShowingPasskeyOffer(true);
}

} // namespace tev
