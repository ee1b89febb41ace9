// The system-service layer: the test-host marker, the one-instance hand-over over a local
// socket, and the time-zone watch.

#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/ProcessEnvironment.h"
#include "Platform/Lifecycle/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace LifecycleLayerTests {
using namespace tev;

struct MarkerCase {
    const char* name;
    QByteArray environment;
    bool marked;
};

TEST(TestHostMarker, CountsOnlyAWholeEntryName)
{
    const QByteArray marker("XCTestConfigurationFilePath=");
    const std::vector<MarkerCase> cases {
        {"first entry", marker + "/tmp/x" + '\0' + "HOME=/root" + '\0', true},
        {"later entry", QByteArray("HOME=/root") + '\0' + marker + '\0', true},
        {"inside a value", QByteArray("NOTE=") + marker + '\0', false},
        {"name with a prefix", QByteArray("MY") + marker + '\0', false},
        {"name without equals", QByteArray("XCTestConfigurationFilePath") + '\0', false},
        {"shorter than the marker", QByteArray("XCTest"), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasTestHostMarker(c.environment), c.marked) << c.name;
}

TEST(TestHostMarker, ReadsAnotherProcessEnvironment)
{
    // The test runner marks this process; a process that does not exist is no test host.
    EXPECT_TRUE(isTestHost(::getpid()));
    EXPECT_FALSE(isTestHost(0));
    EXPECT_FALSE(isTestHost(std::numeric_limits<pid_t>::max()));
}

struct SingleInstanceTest : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("instance")); }

    // Runs the hand-over on another thread while this one serves the listener's events.
    SingleInstance::HandOver handOverFromThread(const QString& message, std::function<bool(const SingleInstance::Peer&)> vet)
    {
        std::optional<SingleInstance::HandOver> result;
        std::thread client([&] { result = SingleInstance::handOver(path(), message, std::chrono::seconds(5), vet); });
        const QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.join();
        return *result;
    }
};

TEST_F(SingleInstanceTest, RunningCopyTakesTheLineOfASecondLaunch)
{
    SingleInstanceServer server(path());
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);

    std::optional<SingleInstance::Peer> seen;
    const auto result = handOverFromThread(QStringLiteral("open tev://day/2026-12-17"), [&](const SingleInstance::Peer& peer) {
        seen = peer;
        return true;
    });
    EXPECT_EQ(result, SingleInstance::HandOver::handedOver);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->uid, ::getuid());
    EXPECT_EQ(seen->pid, ::getpid());
    QDeadlineTimer deadline(5000);
    while (received.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("open tev://day/2026-12-17"));
}

TEST_F(SingleInstanceTest, APeerThatMayNotBeHandedToLetsStartUpGoOn)
{
    SingleInstanceServer server(path());
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(handOverFromThread(QStringLiteral("reopen"), [](const SingleInstance::Peer&) { return false; }),
              SingleInstance::HandOver::skipped);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
    // The default vetting refuses this process: it is its own peer and a test host.
    EXPECT_EQ(handOverFromThread(QStringLiteral("reopen"), {}), SingleInstance::HandOver::skipped);
}

TEST_F(SingleInstanceTest, NobodyListeningOrAStaleSocketMeansNoRunningCopy)
{
    EXPECT_EQ(SingleInstance::handOver(path(), QStringLiteral("reopen"), std::chrono::milliseconds(500)),
              SingleInstance::HandOver::noRunningCopy);

    // A socket file left by a copy that crashed: bound once, never listened on again.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path());
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path()));

    EXPECT_EQ(SingleInstance::handOver(path(), QStringLiteral("reopen"), std::chrono::milliseconds(500)),
              SingleInstance::HandOver::noRunningCopy);
    SingleInstanceServer server(path());
    EXPECT_TRUE(server.listen());
}

TEST_F(SingleInstanceTest, ASecondListenerIsRefusedWhileTheFirstRuns)
{
    SingleInstanceServer first(path());
    ASSERT_TRUE(first.listen());
    SingleInstanceServer second(path());
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(first.isListening());
}

TEST(ClockChangeWatcherTest, AReplacedZoneFileIsAZoneChangeAndTheSameContentIsNot)
{
    QTemporaryDir folder;
    const QString localtime = folder.filePath(QStringLiteral("localtime"));
    const auto write = [&](const QString& target, const QByteArray& content) {
        QFile::remove(localtime);
        QFile file(folder.filePath(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_TRUE(QFile::link(folder.filePath(target), localtime));
    };
    write(QStringLiteral("Berlin"), "zone one");
    ClockChangeWatcher watcher({localtime, false, false});
    QSignalSpy changed(&watcher, &ClockChangeWatcher::timeZoneDidChange);
    const auto settle = [] {
        QDeadlineTimer deadline(1500);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    write(QStringLiteral("Berlin"), "zone one"); // replaced by the same link
    settle();
    EXPECT_EQ(changed.size(), 0);

    write(QStringLiteral("Tokyo"), "zone two");
    QDeadlineTimer deadline(5000);
    while (changed.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(changed.size(), 1);
}

} // namespace LifecycleLayerTests
