#include "Platform/Async/BlockingWait.h"
#include "TevMac/Account/SessionInstallLock.h"
#include "TevMac/Account/SessionResult.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace SessionInstallLockTests {
using namespace tev;

// A body that holds the lock until its gate opens.
struct Gate {
    bool open = false;
    QCoro::Task<> wait()
    {
        while (!open) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(0);
            co_await qCoro(timer).waitForTimeout();
        }
    }
};

TEST(SessionInstallLock, WaitersRunOneAfterAnotherInCallOrder)
{
    SessionInstallLock lock;
    Gate gate;
    QStringList log;
    auto holder = lock.withLock([&]() -> QCoro::Task<int> {
        log << "holder start";
        co_await gate.wait();
        log << "holder end";
        co_return 0;
    });
    std::vector<QCoro::Task<int>> waiters;
    for (int i = 1; i <= 3; ++i)
        waiters.push_back(lock.withLock([&log, i]() -> QCoro::Task<int> {
            log << QStringLiteral("waiter %1").arg(i);
            co_return i;
        }));
    EXPECT_EQ(lock.waitingCount(), 3);
    gate.open = true;
    blockingWait(std::move(holder));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(blockingWait(std::move(waiters[i])), i + 1);
    EXPECT_EQ(log, QStringList({"holder start", "holder end", "waiter 1", "waiter 2", "waiter 3"}));
    EXPECT_FALSE(lock.isHeld());
}

TEST(SessionInstallLock, AFailingBodyReleasesTheLockAndItsCallerGetsTheError)
{
    SessionInstallLock lock;
    auto failing = lock.withLock([]() -> QCoro::Task<SessionResult<void>> {
        co_return BackendError::invalidRequest(QStringLiteral("body failed"));
    });
    SessionResult<void> result = blockingWait(std::move(failing));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.backendError()->reason(), QStringLiteral("body failed"));
    EXPECT_FALSE(lock.isHeld());

    // Free again: the next body runs at once, before withLock returns.
    bool ran = false;
    auto next = lock.withLock([&]() -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    EXPECT_TRUE(ran);
    blockingWait(std::move(next));
}

} // namespace SessionInstallLockTests
