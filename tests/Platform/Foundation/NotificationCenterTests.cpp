#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace tev;

TEST(NotificationCenter, MainThreadPostsReachMatchingObserversAtOnceInOrder)
{
    NotificationCenter center;
    QStringList calls;
    int sender = 0;
    int other = 0;
    center.addObserver(NotificationNames::ThemeChanged, nullptr, [&](const Notification& n) {
        calls << "any:" + n.userInfo.value("theme").toString();
    });
    center.addObserver(NotificationNames::ThemeChanged, nullptr, [&](const Notification&) { calls << "fromSender"; }, &sender);
    center.addObserver(NotificationNames::SyncEntitiesChanged, nullptr, [&](const Notification&) { calls << "sync"; });

    center.post(NotificationNames::ThemeChanged, &other, {{"theme", "paper"}});
    EXPECT_EQ(calls, (QStringList{"any:paper"}));
    center.post(NotificationNames::ThemeChanged, &sender);
    EXPECT_EQ(calls, (QStringList{"any:paper", "any:", "fromSender"}));
}

TEST(NotificationCenter, PostsFromOtherThreadsAreDeliveredOnTheMainThread)
{
    NotificationCenter center;
    std::atomic<int> delivered{0};
    QThread* deliveredOn = nullptr;
    center.addObserver("Work", nullptr, [&](const Notification& n) {
        deliveredOn = QThread::currentThread();
        EXPECT_EQ(n.userInfo.value("n").toInt(), 7);
        ++delivered;
    });

    std::thread worker([&] { center.post("Work", nullptr, {{"n", 7}}); });
    worker.join();
    EXPECT_EQ(delivered.load(), 0); // queued, not run on the worker
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.load() == 1; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, ObservationsEndWithTheirContextOrToken)
{
    NotificationCenter center;
    int contextCalls = 0;
    int removedCalls = 0;
    int laterCalls = 0;
    auto* context = new QObject;
    center.addObserver("N", context, [&](const Notification&) { ++contextCalls; });
    NotificationCenter::Token later = 0;
    center.addObserver("N", nullptr, [&](const Notification&) { center.removeObserver(later); ++removedCalls; });
    later = center.addObserver("N", nullptr, [&](const Notification&) { ++laterCalls; });

    center.post("N");
    EXPECT_EQ(contextCalls, 1);
    EXPECT_EQ(removedCalls, 1);
    EXPECT_EQ(laterCalls, 0); // removed by an earlier handler of the same post

    delete context;
    center.post("N");
    EXPECT_EQ(contextCalls, 1);
    EXPECT_EQ(removedCalls, 2);
}
