// The launch guard's steps over a real socket folder and store folder: the socket first, then
// the store's own lock, which catches a copy on the same store with another runtime folder.

#include "Platform/Lifecycle/SingleInstance.h"
#include "TevMac/App/MacLaunchGuardRule.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace LaunchGuardTests {
using namespace tev;
using SingleInstance::HandOver;
using Kind = MacLaunchGuardRule::Launch::Kind;
using namespace std::chrono_literals;

TEST(LaunchGuardSteps, ACopyOnTheSameStoreIsFoundWhateverItsRuntimeFolder)
{
    QTemporaryDir runA, runB, store;
    const QString socketA = runA.filePath(QStringLiteral("tev.instance"));
    const QString socketB = runB.filePath(QStringLiteral("tev.instance"));
    QStringList tried;
    const auto nobody = [&](const QString& path) {
        tried << path;
        return HandOver::noRunningCopy;
    };

    MacLaunchGuardRule::Launch first = MacLaunchGuardRule::guardLaunch(socketA, store.path(), nobody, 300ms);
    ASSERT_EQ(first.kind, Kind::start);
    ASSERT_TRUE(first.server);
    EXPECT_TRUE(first.server->isListening());
    EXPECT_TRUE(first.server->holdsLock());
    EXPECT_EQ(tried, QStringList {socketA});

    // Nobody listens in the second launch's runtime folder; the store's lock names the first.
    tried.clear();
    const auto firstAnswers = [&](const QString& path) {
        tried << path;
        return path == socketA ? HandOver::handedOver : HandOver::noRunningCopy;
    };
    EXPECT_EQ(MacLaunchGuardRule::guardLaunch(socketB, store.path(), firstAnswers, 300ms).kind, Kind::handedOver);
    EXPECT_EQ(tried, (QStringList {socketB, socketA}));
    EXPECT_FALSE(QFileInfo::exists(socketB)) << "the second launch never listened";

    // A first copy that cannot be handed to: the launch refuses rather than opening the store twice.
    MacLaunchGuardRule::Launch refused = MacLaunchGuardRule::guardLaunch(socketB, store.path(), nobody, 300ms);
    EXPECT_EQ(refused.kind, Kind::refused);
    EXPECT_FALSE(refused.server);

    // Once the first copy ended, a launch is the running copy.
    first.server.reset();
    MacLaunchGuardRule::Launch later = MacLaunchGuardRule::guardLaunch(socketB, store.path(), nobody, 300ms);
    ASSERT_EQ(later.kind, Kind::start);
    EXPECT_TRUE(later.server->isListening());
    EXPECT_TRUE(later.server->holdsLock());
}

TEST(LaunchGuardSteps, AListenerThatMayNotBeHandedToKeepsItsPathAndTheStoreIsStillLocked)
{
    QTemporaryDir run, store;
    const QString socket = run.filePath(QStringLiteral("tev.instance"));
    QFile(socket).open(QIODevice::WriteOnly); // stands for the other listener's socket
    MacLaunchGuardRule::Launch launch = MacLaunchGuardRule::guardLaunch(
        socket, store.path(), [](const QString&) { return HandOver::skipped; }, 300ms);
    ASSERT_EQ(launch.kind, Kind::start);
    ASSERT_TRUE(launch.server);
    EXPECT_FALSE(launch.server->isListening());
    EXPECT_TRUE(launch.server->holdsLock());
    EXPECT_TRUE(QFileInfo(socket).isFile()) << "the other listener's path is left alone";
    EXPECT_EQ(MacLaunchGuardRule::guardLaunch(QString(), store.path(), [](const QString&) { return HandOver::noRunningCopy; }, 300ms).kind,
              Kind::refused);
}

} // namespace LaunchGuardTests
