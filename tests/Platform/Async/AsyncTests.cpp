#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Debouncer.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Async/BlockingWait.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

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
