#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Debouncer.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Async/Wake.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <thread>

using namespace tev;
using namespace std::chrono_literals;

namespace {

// Lets queued resumptions run.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QCoro::Task<> sleepThenRecord(TestSleepClock* clock, SleepClock::Duration d, QString name, QStringList* order,
                              CancellationToken token = {})
{
    // Tasks and lambdas are named locals, never temporaries inside co_await: GCC 12 can
    // destroy such temporaries twice.
    auto sleeping = clock->sleep(d, token);
    const bool slept = co_await std::move(sleeping);
    order->append(name + (slept ? "" : ":cancelled"));
}

// A bare coroutine that starts at once and whose frame the test destroys itself.
struct Waiter {
    struct promise_type {
        Waiter get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

Waiter waitThen(std::shared_ptr<detail::WakeState> wake, std::function<void()> then)
{
    co_await detail::WakeAwaiter(std::move(wake));
    then();
}

} // namespace

TEST(TestSleepClock, AdvancingWakesDueSleepersEarliestFirst)
{
    TestSleepClock clock;
    QStringList order;
    CancellationToken cancelMe;
    sleepThenRecord(&clock, 3s, "three", &order);
    sleepThenRecord(&clock, 1s, "one", &order);
    sleepThenRecord(&clock, 2s, "two", &order);
    sleepThenRecord(&clock, 2s, "cancelled", &order, cancelMe);
    EXPECT_EQ(clock.sleeperCount(), 4);

    clock.advance(1500ms);
    drainEvents();
    EXPECT_EQ(order, (QStringList{"one"}));

    cancelMe.cancel();
    drainEvents();
    EXPECT_EQ(order, (QStringList{"one", "cancelled:cancelled"}));

    clock.advance(10s);
    drainEvents();
    EXPECT_EQ(order, (QStringList{"one", "cancelled:cancelled", "two", "three"}));
    EXPECT_EQ(clock.sleeperCount(), 0);
    EXPECT_EQ(clock.now(), 11500ms);
}

TEST(SystemSleepClock, SleepsAndHonoursCancellation)
{
    SystemSleepClock clock;
    EXPECT_TRUE(blockingWait(clock.sleep(5ms)));
    CancellationToken token;
    token.cancel();
    EXPECT_FALSE(blockingWait(clock.sleep(1h, token)));

    CancellationToken later;
    QTimer::singleShot(0, [later] { later.cancel(); });
    EXPECT_FALSE(blockingWait(clock.sleep(1h, later))); // woken by the cancel, not the hour
}

TEST(SharedTask, JoinersShareOneRunAndItsResult)
{
    TestSleepClock clock;
    int runs = 0;
    SharedTaskSlot<int> slot;
    auto work = [&](CancellationToken token) -> QCoro::Task<int> {
        ++runs;
        auto sleeping = clock.sleep(1s, token);
        co_await std::move(sleeping);
        co_return 42;
    };
    auto first = slot.run(work);
    auto second = slot.run(work); // joins the running one
    EXPECT_TRUE(slot.isRunning());
    EXPECT_EQ(runs, 1);

    clock.advance(1s);
    const auto a = blockingWait(std::move(first));
    const auto b = blockingWait(std::move(second));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, 42);
    EXPECT_EQ(*b, 42);
    EXPECT_FALSE(slot.isRunning());

    // A finished task is not joined: the next caller starts a new run.
    auto third = slot.run(work);
    clock.advance(1s);
    EXPECT_EQ(*blockingWait(std::move(third)), 42);
    EXPECT_EQ(runs, 2);
}

TEST(SharedTask, EveryJoinerGetsTheWholeValue)
{
    // A value that moving empties: every joiner must still see it whole.
    TestSleepClock clock;
    SharedTaskSlot<QString> slot;
    auto work = [&](CancellationToken token) -> QCoro::Task<QString> {
        auto sleeping = clock.sleep(1s, token);
        co_await std::move(sleeping);
        co_return QStringLiteral("session");
    };
    auto first = slot.run(work);
    auto second = slot.run(work);
    auto third = slot.run(work);
    clock.advance(1s);
    for (auto* task : {&first, &second, &third}) {
        const auto outcome = blockingWait(std::move(*task));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(*outcome, QStringLiteral("session"));
    }
}

TEST(SharedTask, CancellingSettlesEveryJoinerAsCancelled)
{
    TestSleepClock clock;
    bool workSawCancel = false;
    auto task = SharedTask<int>::start([&](CancellationToken token) -> QCoro::Task<int> {
        auto sleeping = clock.sleep(1h, token);
        const bool slept = co_await std::move(sleeping);
        workSawCancel = !slept;
        co_return 1;
    });
    auto joiner = task.join();
    task.cancel();

    const auto outcome = blockingWait(std::move(joiner));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code, "cancelled");
    EXPECT_FALSE(blockingWait(task.join()).ok()); // late joiners too
    drainEvents();
    EXPECT_TRUE(workSawCancel);
}

TEST(SharedTask, VoidWork)
{
    bool ran = false;
    auto task = SharedTask<void>::start([&](CancellationToken) -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    EXPECT_TRUE(blockingWait(task.join()).ok());
    EXPECT_TRUE(ran);
}

TEST(AsyncMutex, WaitersGetTheLockInArrivalOrder)
{
    AsyncMutex mutex;
    QStringList order;
    auto holder = mutex.tryLock();
    ASSERT_TRUE(holder);

    auto waiter = [](AsyncMutex* m, QString name, QStringList* out) -> QCoro::Task<> {
        auto locking = m->lock();
        auto guard = co_await std::move(locking);
        out->append(name);
    };
    for (const char* name : {"a", "b", "c"})
        waiter(&mutex, name, &order);
    EXPECT_EQ(mutex.waiterCount(), 3);
    EXPECT_FALSE(mutex.tryLock()); // nobody barges past the queue

    holder->unlock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(mutex.isLocked());
}

TEST(RunDetached, WorkRunsOnThePoolAndResumesOnTheCaller)
{
    QThread* caller = QThread::currentThread();
    auto task = [](QThread* callerThread) -> QCoro::Task<bool> {
        QThread* workedOn = nullptr;
        auto work = [&workedOn] {
            workedOn = QThread::currentThread();
            return 6 * 7;
        };
        auto detached = runDetached(std::move(work));
        const int value = co_await std::move(detached);
        co_return value == 42 && workedOn != callerThread && QThread::currentThread() == callerThread;
    };
    EXPECT_TRUE(blockingWait(task(caller)));
}

TEST(Debouncer, RunsOnceAfterQuietAndCanBeFlushedOrCancelled)
{
    TestSleepClock clock;
    int runs = 0;
    Debouncer debouncer(500ms, [&] { ++runs; }, clock);

    debouncer.schedule();
    clock.advance(400ms);
    drainEvents();
    debouncer.schedule(); // restarts the wait
    clock.advance(400ms);
    drainEvents();
    EXPECT_EQ(runs, 0);
    clock.advance(100ms);
    drainEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending());

    debouncer.schedule();
    debouncer.flush();
    EXPECT_EQ(runs, 2);
    clock.advance(1s);
    drainEvents();
    EXPECT_EQ(runs, 2); // the flushed run is not repeated

    debouncer.schedule();
    debouncer.cancel();
    clock.advance(1s);
    drainEvents();
    EXPECT_EQ(runs, 2);
}

TEST(Wake, WakeUpsFromAnotherThreadResumeOnTheWaitersThreadInFiringOrder)
{
    constexpr int count = 200;
    std::vector<std::shared_ptr<detail::WakeState>> wakes;
    std::vector<Waiter> waiters;
    std::vector<int> resumed;
    bool offThread = false;
    const auto home = std::this_thread::get_id();
    for (int i = 0; i < count; ++i) {
        wakes.push_back(std::make_shared<detail::WakeState>());
        waiters.push_back(waitThen(wakes.back(), [&, i] {
            offThread = offThread || std::this_thread::get_id() != home;
            resumed.push_back(i);
        }));
    }
    std::vector<int> firing(count);
    std::iota(firing.begin(), firing.end(), 0);
    std::shuffle(firing.begin(), firing.end(), std::mt19937(7));
    std::thread([&] {
        for (int i : firing) {
            wakes[std::size_t(i)]->fire();
            wakes[std::size_t(i)]->fire();
        }
    }).join();
    EXPECT_TRUE(resumed.empty()) << "never resumed inside fire()";
    drainEvents();
    EXPECT_FALSE(offThread);
    EXPECT_EQ(resumed, firing);
    for (auto& waiter : waiters)
        waiter.handle.destroy();
}

TEST(Wake, AGoneWaiterIsSkippedAndANestedLoopStillResumesTheRest)
{
    // A waiter destroyed after its wake-up fired, before it was delivered, is not resumed.
    auto gone = std::make_shared<detail::WakeState>();
    bool goneResumed = false;
    Waiter doomed = waitThen(gone, [&] { goneResumed = true; });
    gone->fire();
    doomed.handle.destroy();

    // The first waiter runs a nested event loop that waits for the second, whose wake-up
    // fired in the same burst.
    auto first = std::make_shared<detail::WakeState>();
    auto second = std::make_shared<detail::WakeState>();
    bool secondResumed = false;
    bool sawSecond = false;
    Waiter a = waitThen(first, [&] {
        for (int i = 0; i < 1000 && !secondResumed; ++i)
            QCoreApplication::processEvents();
        sawSecond = secondResumed;
    });
    Waiter b = waitThen(second, [&] { secondResumed = true; });
    first->fire();
    second->fire();
    drainEvents();
    EXPECT_FALSE(goneResumed);
    EXPECT_TRUE(sawSecond);
    a.handle.destroy();
    b.handle.destroy();
}
