// The launch session pass, the post-sign-in content load and the recovery-key gate.

#include "TevMac/App/AppCoordinator.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"

#include "Platform/Telemetry/CrashReporter.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/App/AppCoordinatorLinks.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"

namespace tev {

namespace {

const QString passNeedsAnonymousSignupKey = QStringLiteral("TevNeedsAnonymousSignup");

} // namespace

QCoro::Task<bool> AppCoordinator::hasStoredCredentials()
{
    co_return std::holds_alternative<BackendCredentialsStore::Present>(m_services.account().credentialsStore().load());
}

QCoro::Task<> AppCoordinator::runLaunchSessionPass(bool owesGateCheck, std::function<void()> onSessionReady,
                                                   CancellationToken token)
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    auto gone = [&self] {
        auto alive = self.lock();
        return !alive || !*alive;
    };
    if (owesGateCheck)
        m_launchRecoveryKeyGateCheck.isOwed = true;
    m_links.advanceResumeEpoch();

    auto waiting = awaitLaunchTask();
    co_await std::move(waiting);
    if (gone())
        co_return;

    const int applied = m_links.drainWidgetMutations();
    const bool changed = m_services.todos().refreshRepeatWindow();
    if (applied > 0 || changed)
        reloadContent();

    if (defaults().boolValue(passNeedsAnonymousSignupKey)) {
        auto owed = retryOwedAnonymousSignup();
        co_await std::move(owed);
        if (gone())
            co_return;
    }

    auto credentials = hasStoredCredentials();
    const bool stored = co_await std::move(credentials);
    if (gone())
        co_return;
    if (!stored) {
        if (!token.isCancelled() && m_launchRecoveryKeyGateCheck.isOwed) {
            m_launchRecoveryKeyGateCheck.isOwed = false;
            checkRecoveryKeyGate();
        }
        co_return;
    }

    if (m_links.recoveryRotationPending()) {
        auto settling = m_links.settlePendingRecoveryRotation();
        co_await std::move(settling);
        if (gone())
            co_return;
    }

    // The sync request and the profile refresh run side by side; the pass waits for both.
    const SharedTask<void> profile = SharedTask<void>::start([this](CancellationToken) { return m_links.refreshProfile(); });
    auto syncing = m_links.syncNow();
    co_await std::move(syncing);
    if (gone())
        co_return;
    if (!token.isCancelled() && onSessionReady)
        onSessionReady();
    auto awaited3 = profile.join();
    (void)co_await std::move(awaited3);
    if (gone() || token.isCancelled())
        co_return;

    if (m_launchRecoveryKeyGateCheck.isOwed) {
        m_launchRecoveryKeyGateCheck.isOwed = false;
        checkRecoveryKeyGate();
    }
    auto photo = m_links.syncPendingProfilePhoto();
    co_await std::move(photo);
    if (gone())
        co_return;
    auto onboarding = m_links.submitPendingOnboarding();
    co_await std::move(onboarding);
    if (gone())
        co_return;
    auto messages = m_links.refreshAppMessages();
    co_await std::move(messages);
    if (gone())
        co_return;
    takeProfileTheme(false);
    settleContentAfterSessionPass();
}

void AppCoordinator::settleContentAfterSessionPass()
{
    EncryptionManager& encryption = m_services.encryption();
    const bool keyMissing = !encryption.hasMEK() && encryption.probeMEKPresence() == EncryptionManager::MEKPresence::absent;
    if (m_links.pulledCleanlyThisEpoch() || keyMissing) {
        m_services.notes().purgeTrashedNotes(30);
        m_services.notes().purgeTrashedFolders(30);
    }
    CoreDataManager& store = m_services.store();
    m_services.todos().refreshRepeatWindow();
    store.viewContext().processPendingChanges();
    if (!m_loadedContentGeneration || *m_loadedContentGeneration != store.localContentGeneration()) {
        reloadContent();
    } else {
        m_links.scheduleWidgetUpdate();
        refreshRepeatRuns();
    }
}

QCoro::Task<> AppCoordinator::retryOwedAnonymousSignup()
{
    std::weak_ptr<AppCoordinator*> self = m_self;
    SleepClock& clock = sleepClock();
    for (int attempt = 1;; ++attempt) {
        auto credentials = hasStoredCredentials();
        const bool stored = co_await std::move(credentials);
        if (auto alive = self.lock(); !alive || !*alive)
            co_return;
        if (stored) {
            defaults().removeObject(passNeedsAnonymousSignupKey);
            co_return;
        }
        auto minting = m_links.mintAnonymousAccount();
        const bool minted = co_await std::move(minting);
        if (auto alive = self.lock(); !alive || !*alive)
            co_return;
        if (minted)
            co_return;
        if (attempt == 3) {
            defaults().set(passNeedsAnonymousSignupKey, true);
            co_return;
        }
        auto sleeping = clock.sleep(std::chrono::seconds(attempt));
        co_await std::move(sleeping);
        if (auto alive = self.lock(); !alive || !*alive)
            co_return;
    }
}

void AppCoordinator::checkRecoveryKeyGate()
{
    const auto profile = m_services.store().userProfile();
    if (!profile || !profile->hasCompletedOnboarding() || !profile->email())
        return;
    if (profile->hasSeenRecoveryKey() || m_sessionEndedPendingReauth)
        return;
    const std::optional<QString> parked = m_services.encryption().stashedRecoveryKey(*profile->email());
    if (parked && !parked->isEmpty()) {
        setShowingRecoveryKeyReminder(true);
        return;
    }
    if (m_options.recoveryKeyUnrecoverable) {
        m_options.recoveryKeyUnrecoverable();
    } else if (!isRunningUnitTests()) {
        CrashEvent event;
        event.level = CrashLevel::Warning;
        event.message = QStringLiteral(
            "Recovery key unrecoverable — user has account but no temp key + hasSeenRecoveryKey is false");
        event.fingerprint = {QStringLiteral("recovery-key-unrecoverable")};
        CrashReporter::shared().capture(event);
    }
}

QCoro::Task<> AppCoordinator::loadPostAuthContent()
{
    if (m_contentLoadInFlight)
        co_return;
    m_contentLoadInFlight = true;
    setPostAuthContentLoadFailed(false);
    setIsLoadingPostAuthContent(true);
    if (m_links.isOffline()) {
        setPostAuthContentLoadFailed(true);
        m_contentLoadInFlight = false;
        co_return;
    }

    std::weak_ptr<AppCoordinator*> self = m_self;
    const Date startedAt = Clock::current().now();
    MainQueue<std::optional<PostAuthGate::Event>> merged;
    // The gate job: the session pass, telling the load when its sync request returned.
    m_foregroundSessionWork.start([self, merged]() mutable -> QCoro::Task<> {
        auto alive = self.lock();
        if (!alive || !*alive) {
            merged.push(PostAuthGate::Event::completed);
            co_return;
        }
        auto pass = (*alive)->runLaunchSessionPass(false, [merged]() mutable { merged.push(PostAuthGate::Event::contentReady); });
        alive.reset();
        co_await std::move(pass);
        merged.push(PostAuthGate::Event::completed);
    });

    const auto [processed, activity] = m_links.syncProgress();
    PostAuthGate::Motion motion{processed, activity, startedAt};
    CancellationToken ticking;
    PostAuthGate::tick(PostAuthGate::tickInterval, merged, sleepClock(), ticking);

    PostAuthGate::Verdict verdict = PostAuthGate::Verdict::waiting;
    while (verdict == PostAuthGate::Verdict::waiting) {
        auto next = merged.next();
        const std::optional<std::optional<PostAuthGate::Event>> element = co_await std::move(next);
        if (auto alive = self.lock(); !alive || !*alive) {
            ticking.cancel();
            co_return;
        }
        PostAuthGate::Facts facts;
        std::tie(facts.processed, facts.activity) = m_links.syncProgress();
        facts.lastCleanPullConclusionAt = m_links.lastCleanPullConclusionAt();
        facts.offline = m_links.isOffline();
        verdict = PostAuthGate::judge(!element.has_value(), element ? *element : std::nullopt, facts, startedAt,
                                      Clock::current().now(), motion);
    }
    ticking.cancel();
    merged.finish();
    if (verdict == PostAuthGate::Verdict::succeeded) {
        reloadContent();
        setIsLoadingPostAuthContent(false);
    } else {
        setPostAuthContentLoadFailed(true);
    }
    m_contentLoadInFlight = false;
}

QCoro::Task<> AppCoordinator::cancelPostAuthContentLoad()
{
    setIsLoadingPostAuthContent(false);
    setPostAuthContentLoadFailed(false);
    auto signingOut = m_links.signOut();
    co_await std::move(signingOut);
}

} // namespace tev
