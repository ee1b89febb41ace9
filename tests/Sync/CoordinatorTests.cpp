#include "Platform/Async/BlockingWait.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Sync/SyncCoordinator.h"

#include <QCoro/QCoroSignal>
#include <QTest>
#include <gtest/gtest.h>

namespace CoordinatorTests {
using namespace tev;
using Track = SyncCoordinator::Track;

TEST(SyncPullForceRules, MergeAndForce)
{
    const auto u = SyncPullForce::unlessCovered;
    EXPECT_EQ(u(10).merged(u(7)), u(10));
    EXPECT_EQ(u(7).merged(SyncPullForce::always()), SyncPullForce::always());
    EXPECT_EQ(SyncPullForce::always().merged(u(7)), SyncPullForce::always());
    EXPECT_EQ(u(7).merged(SyncPullForce::notForced()), u(7));
    EXPECT_EQ(SyncPullForce::notForced().merged(u(7)), u(7));
    EXPECT_FALSE(u(10).forcesPull(10));
    EXPECT_TRUE(u(10).forcesPull(9));
    EXPECT_TRUE(SyncPullForce::always().forcesPull(1000));
    EXPECT_FALSE(SyncPullForce::notForced().forcesPull(-1));
}

// Fake tracks that record each run; a track can hold until released, or run a hook.
struct FakeTracks {
    TestSleepClock clock;
    std::vector<Track> runs;
    std::vector<bool> pullForces;
    std::function<void(Track)> during;
    // Replaces the pull when set.
    std::function<QCoro::Task<Result<void>>(CancellationToken)> pullOverride;
    bool wantsRetry = false;
    bool offline = false;
    quint64 eventGeneration = 0;
    int afterDrains = 0;
    std::unique_ptr<SyncCoordinator> coordinator;

    QCoro::Task<Result<void>> run(Track track)
    {
        runs.push_back(track);
        if (during)
            during(track);
        co_return Result<void>();
    }

    FakeTracks()
    {
        SyncTrackExecutors e;
        e.pull = [this](bool force, CancellationToken token) {
            pullForces.push_back(force);
            if (pullOverride)
                return pullOverride(std::move(token));
            return run(Track::pull);
        };
        e.commit = [this](CancellationToken) -> QCoro::Task<Result<SyncCommitService::CycleResult>> {
            auto ran = run(Track::commit);
            (void)co_await std::move(ran);
            co_return SyncCommitService::CycleResult{false, wantsRetry};
        };
        e.habitCompletions = [this](CancellationToken) { return run(Track::habitCompletions); };
        e.eventStates = [this](CancellationToken) { return run(Track::eventStates); };
        e.isOffline = [this] { return offline; };
        e.isOnline = [this] { return !offline; };
        e.localSyncCursor = [] { return qint64(5); };
        e.eventStatesChangeGeneration = [this] { return eventGeneration; };
        e.afterProductiveDrain = [this] { ++afterDrains; };
        coordinator = std::make_unique<SyncCoordinator>(std::move(e), &clock);
        coordinator->start();
    }

    void sync(SyncPullForce force = SyncPullForce::notForced()) { blockingWait(coordinator->syncNow(force)); }
};

TEST(Coordinator, RequestsDuringADrainAddLapsForTheTracksAlreadyStarted)
{
    struct Case {
        Track requestDuring;
        std::vector<Track> secondLap;
    };
    const std::vector<Case> cases = {
        {Track::pull, {Track::pull, Track::commit}},
        {Track::commit, {Track::pull, Track::commit}},
        {Track::eventStates, {Track::pull, Track::commit, Track::habitCompletions, Track::eventStates}},
    };
    for (const auto& c : cases) {
        FakeTracks f;
        bool asked = false;
        f.during = [&](Track t) {
            if (t == c.requestDuring && !asked) {
                asked = true;
                f.coordinator->noteLocalChange();
            }
        };
        f.sync();
        ASSERT_EQ(f.coordinator->lastLapCount(), 2);
        const std::vector<Track> second(f.runs.begin() + 4, f.runs.end());
        EXPECT_EQ(second, c.secondLap);
        EXPECT_EQ(f.afterDrains, 0); // nothing changed
    }
}

TEST(Coordinator, ForcesFoldIntoTheLapThatPullsNextAndRetryLapsAreCapped)
{
    FakeTracks f;
    bool asked = false;
    f.during = [&](Track t) {
        if (t == Track::commit && !asked) {
            asked = true;
            f.coordinator->enqueue(SyncPullForce::unlessCovered(9)); // the local cursor is 5
        }
    };
    f.sync(SyncPullForce::unlessCovered(5));
    EXPECT_EQ(f.pullForces, (std::vector<bool>{false, true}));

    FakeTracks retry;
    retry.wantsRetry = true;
    retry.eventGeneration = 0;
    retry.during = [&](Track t) {
        if (t == Track::eventStates)
            ++retry.eventGeneration;
    };
    retry.sync();
    EXPECT_EQ(retry.coordinator->lastLapCount(), 4);
    EXPECT_EQ(retry.afterDrains, 1);
}

TEST(Coordinator, DebouncesLocalChangesAndDropsRequestsOfflineOrStopped)
{
    FakeTracks f;
    for (int i = 0; i < 10; ++i) {
        f.coordinator->noteLocalChange();
        f.clock.advance(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(f.runs.empty());
    f.clock.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.coordinator->drainCount() == 1; }, 5000));
    EXPECT_EQ(f.runs.size(), 4u);

    f.offline = true;
    f.coordinator->noteLocalChange();
    f.sync(SyncPullForce::always()); // also cancels the pending debounce
    f.clock.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.coordinator->drainCount(), 1);

    f.offline = false;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.coordinator->drainCount() == 2; }, 5000));
    EXPECT_EQ(f.pullForces.back(), true);

    blockingWait(f.coordinator->shutDown());
    f.sync();
    EXPECT_EQ(f.coordinator->drainCount(), 2);
}

TEST(Coordinator, ShutDownCancelsTheDrainBetweenTracksAndWaitsForIt)
{
    FakeTracks f;
    bool released = false;
    // A pull that waits for the clock, so the shut-down arrives while it runs.
    f.during = [&](Track t) {
        if (t == Track::pull && !released) {
            released = true;
            [](SyncCoordinator* c) -> QCoro::Task<> {
                auto stopping = c->shutDown();
                co_await std::move(stopping);
            }(f.coordinator.get());
        }
    };
    f.sync();
    EXPECT_EQ(f.runs, std::vector<Track>{Track::pull});
    EXPECT_FALSE(f.coordinator->isSyncing());
    // The shut-down resumes once the drain has ended, then stops the watches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.coordinator->isWatching(); }, 5000));
}

// A pull stuck on a server that never answers and deaf to cancellation: it ends only when
// released. Each call holds its own wake.
struct StuckPulls {
    std::vector<std::shared_ptr<detail::WakeState>> held;
    QCoro::Task<Result<void>> pull()
    {
        auto wake = std::make_shared<detail::WakeState>();
        held.push_back(wake);
        co_await detail::WakeAwaiter(wake);
        co_return Result<void>();
    }
    void releaseAll()
    {
        for (const auto& wake : held)
            wake->fire();
    }
};

TEST(Coordinator, DrainsEndingBackToBackReleaseEveryWaiterOnce)
{
    // A waiter on the first drain, a platform pause, a second drain on the same stuck server
    // and a shut-down waiting on it: both drains then end in the same turn of the loop.
    FakeTracks f;
    StuckPulls stuck;
    f.pullOverride = [&](CancellationToken) { return stuck.pull(); };
    f.coordinator->requestSync(SyncPullForce::always());
    ASSERT_EQ(stuck.held.size(), 1u);
    bool joinedFirst = false;
    [](SyncCoordinator* c, bool* done) -> QCoro::Task<> {
        auto waiting = c->syncNow(SyncPullForce::notForced());
        co_await std::move(waiting);
        *done = true;
    }(f.coordinator.get(), &joinedFirst);
    f.coordinator->pauseForPlatform();
    f.coordinator->requestSync(SyncPullForce::always());
    ASSERT_EQ(stuck.held.size(), 2u);
    bool stopped = false;
    [](SyncCoordinator* c, bool* done) -> QCoro::Task<> {
        auto stopping = c->shutDown();
        co_await std::move(stopping);
        *done = true;
    }(f.coordinator.get(), &stopped);
    QCoreApplication::processEvents();
    EXPECT_FALSE(joinedFirst);
    EXPECT_FALSE(stopped);

    stuck.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return joinedFirst && stopped; }, 5000));
    // Late queued resumptions, if any, land here: nothing may touch a finished waiter.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.coordinator->drainCount(), 2);
    EXPECT_FALSE(f.coordinator->isSyncing());
    EXPECT_FALSE(f.coordinator->isWatching());
}

TEST(Coordinator, ShutDownCancelsAPullThatHonoursTheToken)
{
    // The pull ends when the drain's token is cancelled, so the shut-down does not wait for
    // the server.
    FakeTracks f;
    f.pullOverride = [&](CancellationToken token) -> QCoro::Task<Result<void>> {
        auto wake = std::make_shared<detail::WakeState>();
        const auto callback = token.onCancel([wake] { wake->fire(); });
        co_await detail::WakeAwaiter(wake);
        token.removeCallback(callback);
        co_return Error{QStringLiteral("cancelled"), QString()};
    };
    f.coordinator->requestSync(SyncPullForce::always());
    ASSERT_TRUE(f.coordinator->isSyncing());
    blockingWait(f.coordinator->shutDown());
    EXPECT_FALSE(f.coordinator->isSyncing());
    EXPECT_FALSE(f.coordinator->isWatching());
    EXPECT_EQ(f.coordinator->drainCount(), 1);
    EXPECT_EQ(f.runs, std::vector<Track>{}); // no track after the cancelled pull
}

} // namespace CoordinatorTests
