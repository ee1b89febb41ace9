// The launch bootstrap: the store-recovery detour, repeated bootstraps, early links, the walls
// a carried-over account sees, the store retry and the holder of session jobs.

#include "tests/App/CoordTestSupport.h"

#include "TevMac/App/ForegroundSessionWork.h"

namespace CoordLaunchTests {
using namespace tev;
using namespace tev::coordtest;

using CoordLaunch = CoordFixture;

TEST_F(CoordLaunch, RecoveryMarkerRunsTheRefillThenOneFullBootstrap)
{
    signIn(QStringLiteral("a@example.com"));
    settings->set(PendingStoreRecoveryMarker::key, QStringLiteral("2025-03-05T09:00:00.000Z"));
    AppCoordinator& c = make();
    c.bootstrap();
    // Nothing of the main path ran yet.
    EXPECT_TRUE(c.isCheckingSession());
    EXPECT_EQ(links.count("warmUpCalendar"), 0);
    EXPECT_EQ(c.launchPassGeneration(), 0);
    ASSERT_TRUE(c.hasLaunchTask());

    ASSERT_TRUE(spinUntil([&] { return c.launchPassFinished(); }));
    EXPECT_EQ(recoveryDecisions, std::vector<QString>{QStringLiteral("none")});
    EXPECT_EQ(links.count("warmUpCalendar"), 1);
    EXPECT_EQ(c.launchPassGeneration(), 1);
    EXPECT_FALSE(c.isCheckingSession());
    EXPECT_FALSE(settings->object(PendingStoreRecoveryMarker::key).isValid());
}

TEST_F(CoordLaunch, TwoBootstrapsSettleInstallOnceAndFinishWithTheSecondFollowUp)
{
    // A copy of another installation with a full account: the first settlement says so.
    const Uuid id = signIn(QStringLiteral("a@example.com"));
    keychain->removeAll(KeychainNamespace::installMarkerService());
    settings->set(QStringLiteral("TevSessionEndedPendingReauth"), id.uuidString());
    AppCoordinator& c = make();
    c.bootstrap();
    c.bootstrap();
    EXPECT_EQ(c.launchPassGeneration(), 2);
    EXPECT_FALSE(c.launchPassFinished());
    ASSERT_TRUE(spinUntil([&] { return c.launchPassFinished(); }));
    spin();

    EXPECT_EQ(links.count("startNetworkMonitor"), 1);
    EXPECT_EQ(links.count("finishInterruptedSignIn"), 2);
    EXPECT_EQ(migrations, QStringList{QStringLiteral("full")}); // settled once
    // The carried-over account sees the encryption-key wall, not the session-ended wall.
    EXPECT_TRUE(c.mekReauthRequested());
    EXPECT_TRUE(c.mekReauthPending());
    EXPECT_FALSE(c.sessionEndedPendingReauth());
    EXPECT_FALSE(settings->object(QStringLiteral("TevSessionEndedPendingReauth")).isValid());
}

TEST_F(CoordLaunch, AnEarlyDeepLinkRunsOnceAfterTheLaunchTaskAndOnlyTheNewestCounts)
{
    signIn(QStringLiteral("a@example.com"));
    AppCoordinator& c = make();
    c.handleDeepLink(QStringLiteral("tev://goals"));
    c.handleDeepLink(QStringLiteral("tev://journal"));
    EXPECT_EQ(c.pendingDeepLink(), QStringLiteral("tev://journal"));
    EXPECT_EQ(c.selectedTab(), 0);

    c.bootstrap();
    EXPECT_FALSE(c.pendingDeepLink().has_value());
    EXPECT_FALSE(c.requestJournalWrite()); // waits for the launch task
    ASSERT_TRUE(spinUntil([&] { return c.requestJournalWrite(); }));
    EXPECT_EQ(c.selectedTab(), 4);
    EXPECT_FALSE(c.requestShowGoals());
}

TEST_F(CoordLaunch, NotOnboardedLaunchLoadsNothingButRunsTheGateCheckOnce)
{
    signIn(QStringLiteral("a@example.com"), false);
    storeCredentials({{QStringLiteral("sub"), Uuid::create().uuidString()}, {QStringLiteral("anon"), false}});
    AppCoordinator& c = make();
    c.bootstrap();
    EXPECT_FALSE(c.isCheckingSession());
    ASSERT_TRUE(spinUntil([&] { return c.launchPassFinished(); }));
    spin();
    EXPECT_EQ(links.count("reloadLockConfiguration"), 0);
    EXPECT_FALSE(c.hasLoadedInitialData());
    EXPECT_EQ(links.count("refreshProfile"), 1);
    EXPECT_EQ(links.count("syncNow"), 0);
    ASSERT_EQ(events.size(), 0u); // analytics switched off here apart from the seam
}

TEST_F(CoordLaunch, OnboardedLaunchLoadsContentAndRunsThePassOwingTheGateCheck)
{
    signIn(QStringLiteral("a@example.com"));
    storeCredentials({{QStringLiteral("sub"), Uuid::create().uuidString()}, {QStringLiteral("anon"), false}});
    AppCoordinator& c = make();
    c.bootstrap();
    ASSERT_TRUE(spinUntil([&] { return links.count("refreshAppMessages") == 1; }));
    EXPECT_TRUE(c.hasLoadedInitialData());
    EXPECT_EQ(links.count("syncNow"), 1);
    // The owed check ran (no parked key: only the report) and is no longer owed.
    EXPECT_EQ(unrecoverableReports, 1);
    EXPECT_FALSE(c.launchRecoveryKeyGateCheck().isOwed);
}

TEST_F(CoordLaunch, RetryingTheStoreStartsServicesOnceAndBootstraps)
{
    AppCoordinator& c = make();
    c.setStoreUnavailable(true);
    c.bootstrap();
    EXPECT_FALSE(c.hasLaunchTask()); // nothing happens while the store is unavailable
    c.retryStoreOpen();
    EXPECT_FALSE(c.storeUnavailable());
    EXPECT_TRUE(c.hasLaunchTask());
    // Under unit tests the lifecycle observers are never started from here.
    EXPECT_EQ(links.count("startServicesOnce"), 0);
    spinUntil([&] { return c.launchPassFinished(); });
}

TEST(CoordForegroundWork, JobsRunSideBySideAndLeaveNoEntryBehind)
{
    ForegroundSessionWork work;
    int ran = 0;
    auto gate = std::make_shared<detail::WakeState>();
    work.start([&ran, gate]() -> QCoro::Task<> {
        co_await detail::WakeAwaiter(gate);
        ++ran;
    });
    work.start([&ran]() -> QCoro::Task<> {
        ++ran;
        co_return;
    });
    EXPECT_EQ(work.runningCount(), 2);
    EXPECT_EQ(ran, 0); // jobs begin on the next turn
    spinUntil([&] { return ran == 1; });
    EXPECT_EQ(work.runningCount(), 1);
    gate->fire();
    spinUntil([&] { return ran == 2; });
    spin(5);
    EXPECT_EQ(work.runningCount(), 0);

    // A job whose holder went away still runs to its end.
    auto late = std::make_unique<ForegroundSessionWork>();
    bool finished = false;
    late->start([&finished]() -> QCoro::Task<> {
        finished = true;
        co_return;
    });
    late.reset();
    spinUntil([&] { return finished; });
    EXPECT_TRUE(finished);
}

// Keychain probes run on the thread pool and may still be running when a test (or a quit)
// takes the services down: the work's handle keeps the encryption manager alive until it ends.
TEST_F(CoordLaunch, DetachedKeychainWorkKeepsTheEncryptionManagerPastTheServices)
{
    std::shared_ptr<EncryptionManager> running = services->encryption().retained();
    const std::weak_ptr<EncryptionManager> watch = running;
    services.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(running->probeMEKPresence(), EncryptionManager::MEKPresence::absent);
    running.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace CoordLaunchTests
