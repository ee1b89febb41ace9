// Signing in, the account walls, sign-out, the post-sign-in load on virtual clocks and the
// session pass's owed sign-up and widget drain.

#include "tests/App/CoordTestSupport.h"

#include "TevMac/Store/TodoStore.h"

#include <QSignalSpy>

namespace CoordAccountTests {
using namespace tev;
using namespace tev::coordtest;
using namespace std::chrono_literals;

struct CoordAccount : CoordFixture {
    void addTodo()
    {
        Todo todo;
        todo.id = Uuid::create();
        todo.title = QStringLiteral("Call");
        todo.dueDate = clock.now();
        todo.createdAt = todo.lastModified = clock.now();
        services->todos().insertTodo(todo);
    }
    void fullCredentials(const Uuid& id)
    {
        storeCredentials({{QStringLiteral("sub"), id.uuidString()}, {QStringLiteral("anon"), false}});
    }
    // Moves both clocks on in gate ticks.
    void tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            clock.advance(0.2);
            sleeps.advance(200ms);
            spin(3);
        }
    }
};

TEST_F(CoordAccount, SigningInWithContentOnThisMacStartsTheSessionJobWithoutTheGate)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    fullCredentials(id);
    storeKey();
    addTodo();
    AppCoordinator& c = make();
    c.setIsCheckingSession(false);
    QSignalSpy gate(&c, &AppCoordinator::isLoadingPostAuthContentChanged);
    c.enterPlanner(false);
    ASSERT_TRUE(spinUntil([&] { return links.count("syncNow") == 1; }));
    EXPECT_EQ(gate.count(), 0);
    EXPECT_FALSE(c.mekReauthRequested()); // the key is here
    EXPECT_EQ(links.count("startSyncWatches"), 1);
}

TEST_F(CoordAccount, AnEmptyMacMissingTheKeyDropsTheGateForTheKeyWall)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    fullCredentials(id);
    AppCoordinator& c = make();
    c.enterPlanner(false);
    EXPECT_TRUE(c.isLoadingPostAuthContent()); // at once
    ASSERT_TRUE(spinUntil([&] { return c.mekReauthRequested(); }));
    EXPECT_FALSE(c.isLoadingPostAuthContent());
    EXPECT_TRUE(c.mekReauthPending());
    ASSERT_TRUE(spinUntil([&] { return links.count("syncNow") == 1; }));
    EXPECT_FALSE(c.contentLoadInFlight());
    EXPECT_FALSE(c.postAuthContentLoadFailed());
}

TEST_F(CoordAccount, EnteringFromTheWelcomeFlowNeverShowsTheGateNorProbes)
{
    signIn(QStringLiteral("a@example.com"));
    AppCoordinator& c = make();
    QSignalSpy gate(&c, &AppCoordinator::isLoadingPostAuthContentChanged);
    c.enterPlanner(true);
    spin();
    // A full account without its key here: a probe would have asked for the key wall.
    EXPECT_EQ(gate.count(), 0);
    EXPECT_FALSE(c.mekReauthRequested());
}

TEST_F(CoordAccount, SessionEndedWallAtLaunchAndWhatItHides)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    const QString key = QStringLiteral("TevSessionEndedPendingReauth");
    AppCoordinator& c = make();

    // Another account's id, or credentials present: stale, removed.
    settings->set(key, Uuid::create().uuidString());
    blockingWait(c.restoreSessionEndedWall());
    EXPECT_FALSE(c.sessionEndedPendingReauth());
    EXPECT_FALSE(settings->object(key).isValid());
    fullCredentials(id);
    settings->set(key, id.uuidString());
    blockingWait(c.restoreSessionEndedWall());
    EXPECT_FALSE(c.sessionEndedPendingReauth());
    EXPECT_FALSE(settings->object(key).isValid());

    // Its own id, a full account, no credentials: the wall comes back.
    services->account().credentialsStore().clear();
    settings->set(key, id.uuidString());
    blockingWait(c.restoreSessionEndedWall());
    ASSERT_TRUE(c.sessionEndedPendingReauth());

    // Behind it neither the key wall nor the recovery-key reminder is raised.
    EXPECT_FALSE(blockingWait(c.promptMEKReauthIfMissing()));
    ASSERT_TRUE(services->encryption().stashRecoveryKey(QStringLiteral("ABCD-EFGH"), QStringLiteral("a@example.com")));
    c.checkRecoveryKeyGate();
    EXPECT_FALSE(c.showingRecoveryKeyReminder());

    c.finishSessionReauth();
    EXPECT_FALSE(c.sessionEndedPendingReauth());
    EXPECT_FALSE(settings->object(key).isValid());
    c.checkRecoveryKeyGate();
    EXPECT_TRUE(c.showingRecoveryKeyReminder());
}

TEST_F(CoordAccount, AnInconclusiveProbeNeverRaisesTheKeyWall)
{
    signIn(QStringLiteral("a@example.com"));
    AppCoordinator& c = make();
    keychain->scriptStatus(InMemoryKeychainStore::Operation::exists, KeychainStatusCode::interactionNotAllowed);
    EXPECT_FALSE(blockingWait(c.promptMEKReauthIfMissing()));
    EXPECT_FALSE(c.mekReauthRequested());
    EXPECT_TRUE(blockingWait(c.promptMEKReauthIfMissing())); // absent
}

TEST_F(CoordAccount, PasskeyOfferShowsOnceAndOnlyWithNothingElseUp)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    const QString key = QStringLiteral("TevPasskeyOfferPending.") + id.uuidString();
    settings->set(key, true);
    AppCoordinator& c = make();
    c.setIsCheckingSession(false);

    const std::vector<std::pair<const char*, std::function<void(bool)>>> blockers{
        {"celebration", [&](bool on) { c.setIsCelebrationVisible(on); }},
        {"key wall", [&](bool on) { c.setShowingMEKReauth(on); }},
        {"reminder", [&](bool on) { c.setShowingRecoveryKeyReminder(on); }},
        {"failed gate", [&](bool on) { c.setPostAuthContentLoadFailed(on); }},
        {"in-app message", [&](bool on) { links.appMessage = on; }},
        {"app lock", [&](bool on) { links.locked = on; }},
        {"no key", [&](bool) {}},
    };
    for (const auto& [name, set] : blockers) {
        SCOPED_TRACE(name);
        set(true);
        c.offerPasskeyIfPending();
        EXPECT_FALSE(c.showingPasskeyOffer());
        set(false);
    }
    storeKey();
    c.offerPasskeyIfPending();
    EXPECT_TRUE(c.showingPasskeyOffer());
    EXPECT_FALSE(settings->object(key).isValid());
    c.setShowingPasskeyOffer(false);
    c.offerPasskeyIfPending();
    EXPECT_FALSE(c.showingPasskeyOffer());
}

TEST_F(CoordAccount, SignOutEmptiesThePlannerAndClearsEveryRequest)
{
    signIn(QStringLiteral("a@example.com"));
    addTodo();
    AppCoordinator& c = make();
    c.setIsCheckingSession(false);
    c.loadAllData();
    c.handleDeepLink(QStringLiteral("tev://journal"));
    c.requestMEKReauth();
    c.setSessionEndedPendingReauth(true);
    ASSERT_EQ(c.selectedTab(), 4);

    c.handleSignOut();
    EXPECT_EQ(c.selectedTab(), 0);
    EXPECT_TRUE(c.todos().empty());
    EXPECT_FALSE(c.requestJournalWrite());
    EXPECT_FALSE(c.mekReauthPending() || c.mekReauthRequested() || c.sessionEndedPendingReauth());
    EXPECT_EQ(links.count("clearWidgetProjections"), 1);
    EXPECT_TRUE(c.hasLoadedInitialData());
}

TEST_F(CoordAccount, PostSignInLoad)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    fullCredentials(id);
    storeKey();

    struct Case {
        const char* name;
        bool offline;
        bool withCredentials;
        // What the sync request does (null: returns at once).
        std::function<QCoro::Task<>()> sync;
        int ticks;
        bool fails;
    };
    const Date before = clock.now().addingSeconds(-60);
    const std::vector<Case> cases{
        {"offline at the start", true, true, nullptr, 0, true},
        {"a clean pull from before the load", false, true,
         [&]() -> QCoro::Task<> { links.lastCleanPull = before; co_return; }, 0, true},
        {"a clean pull during the load", false, true,
         [&]() -> QCoro::Task<> { links.lastCleanPull = clock.now(); co_return; }, 0, false},
        {"no credentials: only completed", false, false, nullptr, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        links.offline = k.offline;
        links.onSync = k.sync;
        if (!k.withCredentials)
            services->account().credentialsStore().clear();
        make();
        links.calls.clear();
        auto load = coordinator->loadPostAuthContent();
        spinUntil([&] { return !coordinator->contentLoadInFlight(); });
        EXPECT_FALSE(coordinator->contentLoadInFlight());
        EXPECT_EQ(coordinator->postAuthContentLoadFailed(), k.fails) << links.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(coordinator->isLoadingPostAuthContent(), k.fails);
        if (!k.fails) {
            EXPECT_EQ(links.count("scheduleWidgetUpdate"), 2); // the settle's reload, then the gate's one
        }
        coordinator.reset();
        fullCredentials(id);
    }
}

TEST_F(CoordAccount, PostSignInLoadWaitsWhileSyncMovesAndFailsAfterA25SecondStall)
{
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    fullCredentials(id);
    storeKey();
    auto release = std::make_shared<detail::WakeState>();
    links.onSync = [release]() -> QCoro::Task<> { co_await detail::WakeAwaiter(release); };
    AppCoordinator& c = make();
    auto load = c.loadPostAuthContent();
    spin();
    // A sync that moves every ten seconds keeps the gate waiting a whole minute.
    for (int i = 0; i < 6; ++i) {
        tick(50);
        links.progress.first += 1;
    }
    EXPECT_TRUE(c.contentLoadInFlight());
    // Then it stalls: 25.0 s still waits, the tick at 25.2 s fails the load.
    tick(125);
    EXPECT_TRUE(c.contentLoadInFlight());
    tick(1);
    EXPECT_TRUE(spinUntil([&] { return !c.contentLoadInFlight(); }));
    EXPECT_TRUE(c.postAuthContentLoadFailed());
    EXPECT_TRUE(c.isLoadingPostAuthContent());

    // The retry clears the failure before anything else; a second call while it runs returns.
    auto retry = c.loadPostAuthContent();
    EXPECT_FALSE(c.postAuthContentLoadFailed());
    auto second = c.loadPostAuthContent();
    links.lastCleanPull = clock.now();
    release->fire();
    EXPECT_TRUE(spinUntil([&] { return !c.isLoadingPostAuthContent(); }));
    EXPECT_FALSE(c.postAuthContentLoadFailed());

    // Cancel lowers both flags before the sign-out.
    c.setIsLoadingPostAuthContent(true);
    c.setPostAuthContentLoadFailed(true);
    blockingWait(c.cancelPostAuthContentLoad());
    EXPECT_FALSE(c.isLoadingPostAuthContent() || c.postAuthContentLoadFailed());
    EXPECT_EQ(links.count("signOut"), 1);
}

TEST_F(CoordAccount, SessionPassAppliesWidgetMutationsWithOneReload)
{
    AppCoordinator& c = make();
    links.widgetMutations = 1;
    blockingWait(c.runLaunchSessionPass(false));
    EXPECT_EQ(links.count("drainWidgetMutations"), 1);
    EXPECT_EQ(links.count("scheduleWidgetUpdate"), 1);
    EXPECT_TRUE(c.hasLoadedInitialData());

    links.calls.clear();
    blockingWait(c.runLaunchSessionPass(false));
    EXPECT_EQ(links.count("scheduleWidgetUpdate"), 0);
}

TEST_F(CoordAccount, OwedSignUpTriesThreeTimesOneAndTwoSecondsApartThenStaysOwed)
{
    settings->set(QStringLiteral("TevNeedsAnonymousSignup"), true);
    links.mintFailures = -1;
    AppCoordinator& c = make();
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        auto awaited17 = c.runLaunchSessionPass(false);
        co_await std::move(awaited17);
        done = true;
    };
    auto pass = run();
    spin();
    EXPECT_EQ(links.count("mint"), 1);
    sleeps.advance(999ms);
    spin();
    EXPECT_EQ(links.count("mint"), 1);
    sleeps.advance(1ms);
    spinUntil([&] { return links.count("mint") == 2; });
    sleeps.advance(2s);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(links.count("mint"), 3);
    EXPECT_TRUE(settings->boolValue(QStringLiteral("TevNeedsAnonymousSignup")));
    EXPECT_EQ(links.count("syncNow"), 0); // no credentials: the pass ends there

    // With credentials stored the owed flag is dropped without minting.
    fullCredentials(Uuid::create());
    links.calls.clear();
    blockingWait(c.runLaunchSessionPass(false));
    EXPECT_EQ(links.count("mint"), 0);
    EXPECT_FALSE(settings->object(QStringLiteral("TevNeedsAnonymousSignup")).isValid());
}

} // namespace CoordAccountTests
