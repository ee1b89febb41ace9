// The launch bootstrap, the store retry and the store-recovery refill pass.

#include "TevMac/App/AppCoordinator.h"

#include "Platform/Foundation/Clock.h"

#include "Platform/Async/RunDetached.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"

namespace tev {

void AppCoordinator::replaceLaunchTask(SharedTask<void> task)
{
    // The previous task is dropped, not cancelled.
    m_launchBootstrapTask = std::move(task);
    ++m_launchTaskSerial;
}

QCoro::Task<> AppCoordinator::awaitLaunchTask()
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    while (true) {
        auto alive = self.lock();
        if (!alive || !*alive || !m_launchBootstrapTask)
            co_return;
        const quint64 serial = m_launchTaskSerial;
        const SharedTask<void> task = *m_launchBootstrapTask;
        alive.reset();
        auto awaited4 = task.join();
        (void)co_await std::move(awaited4);
        alive = self.lock();
        if (!alive || !*alive || m_launchTaskSerial == serial)
            co_return;
    }
}

AppCoordinator* AppCoordinator::living(const std::weak_ptr<AppCoordinator*>& self)
{
    const auto alive = self.lock();
    return alive ? *alive : nullptr;
}

SharedTask<void> AppCoordinator::startOnNextTurn(std::function<QCoro::Task<>(std::weak_ptr<AppCoordinator*>)> body)
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    return SharedTask<void>::start([self, body = std::move(body)](CancellationToken) -> QCoro::Task<> {
        auto turn = nextEventLoopTurn();
        co_await std::move(turn);
        if (!living(self))
            co_return;
        auto running = body(self);
        co_await std::move(running);
    });
}

void AppCoordinator::bootstrap()
{
    if (m_storeUnavailable)
        return;

    if (m_services.store().storeRecoveryMarker().consume()) {
        replaceLaunchTask(startOnNextTurn([](std::weak_ptr<AppCoordinator*> self) -> QCoro::Task<> {
            auto refill = living(self)->runStoreRecoveryRefill();
            co_await std::move(refill);
            if (AppCoordinator* coordinator = living(self))
                coordinator->bootstrap();
        }));
        return;
    }

    m_links.warmUpCalendar();
    m_analyticsIdentity->refresh();
    m_appSession->recordOpen(AppSession::Launch::cold);
    if (!m_networkMonitorStarted) {
        m_networkMonitorStarted = true;
        m_links.startNetworkMonitor();
        if (!isRunningUnitTests())
            CrashReporter::shared().addBreadcrumb({CrashLevel::Info, QStringLiteral("network"),
                                                   QStringLiteral("NetworkMonitor started"), {}});
    }

    const auto profile = m_services.store().userProfile();
    const bool onboarded = profile && profile->hasCompletedOnboarding();
    if (profile)
        m_links.recordLockMirror(*profile);

    const SharedTask<void> launch = startOnNextTurn([](std::weak_ptr<AppCoordinator*> self) {
        return living(self)->launchTask();
    });
    replaceLaunchTask(launch);

    ++m_launchPassGeneration;
    m_launchPassFinished = false;
    const int generation = m_launchPassGeneration;
    startOnNextTurn([launch, onboarded, generation](std::weak_ptr<AppCoordinator*> self) {
        return living(self)->followUpTask(launch, onboarded, generation);
    });

    setCdUserProfile(profile);
    const AppTheme theme = AppTheme::fromIdentifier(profile ? profile->theme().value_or(QStringLiteral("none"))
                                                            : QStringLiteral("none"));
    setCurrentColorScheme(theme.colorScheme());
    setCurrentTheme(theme);

    if (onboarded)
        m_links.reloadLockConfiguration();
    setIsCheckingSession(false);
    replayPendingDeepLink();
    if (onboarded) {
        std::weak_ptr<AppCoordinator*> self = m_self;
        m_foregroundSessionWork.start([self]() -> QCoro::Task<> {
            AppCoordinator* coordinator = living(self);
            if (!coordinator)
                co_return;
            coordinator->loadAllData();
            auto waiting = coordinator->awaitLaunchTask();
            co_await std::move(waiting);
            if (!living(self))
                co_return;
            auto prompt = coordinator->promptMEKReauthIfMissing();
            co_await std::move(prompt);
            if (!living(self))
                co_return;
            auto pass = coordinator->runLaunchSessionPass(true);
            co_await std::move(pass);
        });
    }
}

QCoro::Task<> AppCoordinator::launchTask()
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    InstallContinuitySettler* settler = m_installSettler.get();
    auto once = m_launchOnce.run(InstallContinuity::Decision::steady, [settler] { return settler->settleInstallAtLaunch(); });
    const InstallContinuity::Decision decision = co_await std::move(once);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    if (decision == InstallContinuity::Decision::migratedFull) {
        defaults().removeObject(QStringLiteral("TevSessionEndedPendingReauth"));
        requestMEKReauth();
    }
    auto finishing = m_links.finishInterruptedSignIn();
    const bool finished = co_await std::move(finishing);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    auto wall = restoreSessionEndedWall();
    co_await std::move(wall);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    if (finished) {
        m_launchFinishedInterruptedSignIn = true;
        enterPlanner(false);
        bumpProfileRevision();
    }
}

QCoro::Task<> AppCoordinator::followUpTask(SharedTask<void> launch, bool onboarded, int generation)
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    auto awaited8 = launch.join();
    (void)co_await std::move(awaited8);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    const bool settled = onboarded || m_launchFinishedInterruptedSignIn;
    auto credentials = hasStoredCredentials();
    const bool stored = co_await std::move(credentials);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    if (!settled && stored) {
        auto refresh = m_links.refreshProfile();
        co_await std::move(refresh);
        if (auto alive = self.lock(); !alive || !*alive)
            co_return;
    }
    if (!settled)
        checkRecoveryKeyGate();
    if (m_launchPassGeneration == generation)
        m_launchPassFinished = true;
}

void AppCoordinator::replayPendingDeepLink()
{
    if (!m_pendingDeepLink)
        return;
    const QString link = *std::exchange(m_pendingDeepLink, std::nullopt);
    startOnNextTurn([link](std::weak_ptr<AppCoordinator*> self) -> QCoro::Task<> {
        auto waiting = living(self)->awaitLaunchTask();
        co_await std::move(waiting);
        if (AppCoordinator* coordinator = living(self))
            coordinator->handleDeepLink(link);
    });
}

void AppCoordinator::retryStoreOpen()
{
    takeProfileTheme(true);
    m_links.reloadLockConfiguration();
    if (!isRunningUnitTests())
        m_links.startServicesOnce();
    m_analyticsIdentity->registerPersonProperties();
    setStoreUnavailable(false);
    bootstrap();
}

QCoro::Task<> AppCoordinator::runStoreRecoveryRefill()
{
    using Kind = StoreRecoveryContinuity::Decision::Kind;
    std::weak_ptr<AppCoordinator*> self = m_self;
    const StoreRecoveryContinuity::SessionRead session =
        StoreRecoveryContinuity::readSession(m_services.account().credentialsStore().load());
    // An inconclusive probe decides as "no key": a full account is told by its claims, and
    // without them a key that may be there must not send the account to a clean start.
    std::shared_ptr<EncryptionManager> encryption = m_services.encryption().retained();
    auto probe = [encryption] { return encryption->probeMEKPresence(); };
    auto probing = runDetached(std::move(probe));
    const EncryptionManager::MEKPresence presence = co_await std::move(probing);
    if (auto alive = self.lock(); !alive || !*alive)
        co_return;
    StoreRecoveryContinuity::Decision decision =
        StoreRecoveryContinuity::decide(session, presence == EncryptionManager::MEKPresence::present);
    if (presence == EncryptionManager::MEKPresence::unknown && decision.kind == Kind::startAnonymousClean
        && session.claims && !session.claims->isAnonymous)
        decision = {Kind::none, std::nullopt};
    if (m_options.reportRecoveryDecision)
        m_options.reportRecoveryDecision(decision);
    else
        StoreRecoveryContinuity::report(decision);

    std::optional<Uuid> mirrorOwner;
    if (decision.kind == Kind::refillFullAccount)
        mirrorOwner = decision.userId;
    else if (decision.kind == Kind::startAnonymousClean && session.claims && session.claims->subject)
        mirrorOwner = Uuid::fromString(*session.claims->subject);

    CoreDataManager& store = m_services.store();
    UserDefaults& settings = defaults();
    if (decision.kind == Kind::refillFullAccount && decision.userId) {
        if (auto profile = store.userProfile()) {
            const std::optional<Uuid> previous = profile->id();
            profile->setId(*decision.userId);
            profile->setIsSignedIn(true);
            profile->setHasCompletedOnboarding(true);
            profile->setUpdatedAt(Clock::current().now());
            store.save(SaveOrigin::local);
            settings.set(StoreRecoveryContinuity::refilledFullAccountKey, decision.userId->uuidString().toUpper());
            if (previous != decision.userId)
                m_links.resetProfileForNewOwner(previous, *decision.userId);
        }
    } else if (decision.kind == Kind::startAnonymousClean) {
        m_services.account().credentialsStore().clear();
        auto clear = [encryption] { encryption->clearMEK(); };
        auto clearing = runDetached(std::move(clear));
        co_await std::move(clearing);
        if (auto alive = self.lock(); !alive || !*alive)
            co_return;
        settings.removeObject(QStringLiteral("TevNeedsAnonymousSignup"));
        settings.removeObject(QStringLiteral("TevOnboardingCurrentStep"));
        m_links.clearTourProgress();
        m_links.discardPendingWidgetMutations();
        for (const char* key : {"TevOnboardingCollege", "TevOnboardingCollegeClearOwed", "TevRecoveryKeyHardGatePhase",
                                "TevSessionEndedPendingReauth", "TevStoreRecoveryRefilledFullAccount"})
            settings.removeObject(QString::fromLatin1(key));
    }

    auto profile = store.userProfile();
    if (mirrorOwner && profile && m_links.applyLockMirror(*mirrorOwner, *profile)) {
        store.save(SaveOrigin::local);
        m_links.reloadLockConfiguration();
    }
    takeProfileTheme(true);
}

} // namespace tev
