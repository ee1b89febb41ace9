// The single-instance guard under pressure: the folder that holds the socket, connections
// that never speak, a socket file that vanished, and the lock on the store's folder.

#include "Platform/Lifecycle/HandOverLine.h"
#include "Platform/Lifecycle/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace SingleInstanceGuardTests {
using namespace tev;

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Serves events until `done` holds or a few seconds passed.
template <class Done>
bool serveUntil(Done done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Sets environment entries for one test and puts them back.
struct Environment {
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    void set(const char* name, std::optional<QByteArray> value)
    {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? qputenv(it->first.constData(), *it->second) : qunsetenv(it->first.constData());
    }
};

TEST(SingleInstanceFolder, OnlyAFolderOfOurOwnClosedToOthersIsUsed)
{
    QTemporaryDir root;
    const QString made = root.filePath(QStringLiteral("made"));
    EXPECT_EQ(SingleInstance::ownFolder(made), made);
    EXPECT_EQ(modeOf(made), 0700u);

    const QString open = root.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(SingleInstance::ownFolder(open), open) << "ours: tightened";
    EXPECT_EQ(modeOf(open), 0700u);

    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(made, link));
    EXPECT_EQ(SingleInstance::ownFolder(link), QString()) << "a link, even to a folder of ours";

    const QString file = root.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(SingleInstance::ownFolder(file), QString());

    if (::geteuid() == 0) {
        const QString foreign = root.filePath(QStringLiteral("foreign"));
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstance::ownFolder(foreign), QString()) << "another user's folder";
        EXPECT_NE(modeOf(foreign), 0u);
    }
}

TEST(SingleInstanceFolder, WithoutARuntimeFolderAFallbackSomebodyElseTookIsPassedOver)
{
    QTemporaryDir root;
    const QString temp = root.filePath(QStringLiteral("tmp"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(temp));
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", std::nullopt);
    environment.set("TMPDIR", QFile::encodeName(temp));
    environment.set("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString name = QStringLiteral("tev.test-%1").arg(::getuid());

    EXPECT_EQ(SingleInstance::socketPath(QStringLiteral("tev.test")), temp + QLatin1Char('/') + name + QStringLiteral("/instance"));

    // Somebody made the shared name first (here a link to a folder they control).
    QDir(temp + QLatin1Char('/') + name).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("theirs"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("theirs")), temp + QLatin1Char('/') + name));
    const QString path = SingleInstance::socketPath(QStringLiteral("tev.test"));
    EXPECT_EQ(path, cache + QLatin1Char('/') + name + QStringLiteral("/instance"));
    EXPECT_EQ(modeOf(cache + QLatin1Char('/') + name), 0700u);
}

struct ServerFixture : ::testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("instance")); }

    // A hand-over from another thread while this one serves the listener.
    SingleInstance::HandOver handOver(const QString& message)
    {
        std::optional<SingleInstance::HandOver> result;
        std::thread client([&] {
            result = SingleInstance::handOver(path(), message, std::chrono::seconds(5), [](const SingleInstance::Peer&) { return true; });
        });
        serveUntil([&] { return result.has_value(); });
        client.join();
        return *result;
    }
};

TEST_F(ServerFixture, SilentConnectionsAreCappedAndClosedAndTheCopyStillListens)
{
    SingleInstanceServer server(path());
    server.setIdleTimeout(std::chrono::milliseconds(200));
    ASSERT_TRUE(server.listen());
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 3 * SingleInstanceServer::maxConnections; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(path());
    }
    int most = 0;
    serveUntil([&] {
        most = std::max(most, server.openConnections());
        return std::all_of(silent.begin(), silent.end(), [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
    });
    EXPECT_LE(most, SingleInstanceServer::maxConnections);
    for (const auto& s : silent)
        EXPECT_EQ(s->state(), QLocalSocket::UnconnectedState) << "a silent connection stays open";
    EXPECT_TRUE(serveUntil([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(server.isListening());

    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(handOver(QStringLiteral("reopen")), SingleInstance::HandOver::handedOver);
    EXPECT_TRUE(serveUntil([&] { return !received.isEmpty(); }));
}

TEST_F(ServerFixture, ASocketFileThatWentIsMadeAgainOnTheNextCheck)
{
    SingleInstanceServer server(path());
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_TRUE(server.checkListening());
    EXPECT_TRUE(QFileInfo::exists(path()));
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(handOver(QStringLiteral("reopen")), SingleInstance::HandOver::handedOver);
    EXPECT_TRUE(serveUntil([&] { return !received.isEmpty(); }));
}

// The hand-over a launch makes before its application object exists: the running copy hears
// the line; nobody listening, or a listener that may not be handed to, lets the launch start.
TEST_F(ServerFixture, DirectHandOverReachesTheListenerOrLetsTheLaunchStart)
{
    const auto direct = [&](const QString& message, bool allowed) {
        std::optional<SingleInstance::HandOver> result;
        std::thread client([&] {
            result = SingleInstance::handOverDirect(path(), message, std::chrono::seconds(5),
                                                    [allowed](const SingleInstance::Peer& peer) {
                                                        return allowed && peer.uid == ::getuid();
                                                    });
        });
        serveUntil([&] { return result.has_value(); });
        client.join();
        return *result;
    };
    EXPECT_EQ(direct(QStringLiteral("reopen"), true), SingleInstance::HandOver::noRunningCopy);

    SingleInstanceServer server(path());
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    EXPECT_EQ(direct(QStringLiteral("open tev://day\nsecond line"), true), SingleInstance::HandOver::handedOver);
    ASSERT_TRUE(serveUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("open tev://day second line"));

    EXPECT_EQ(direct(QStringLiteral("reopen"), false), SingleInstance::HandOver::skipped);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1);
}

TEST_F(ServerFixture, TheLaunchersHandOverSendsOnlyToAnotherProcessOfThisUser)
{
    SingleInstanceServer server(path());
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &SingleInstanceServer::messageReceived);
    const auto send = [&](const std::function<bool(pid_t, uid_t)>& vet) {
        std::optional<HandOverLine::Result> result;
        std::thread client([&] { result = HandOverLine::send(QFile::encodeName(path()).toStdString(), "reopen", 5000, vet); });
        serveUntil([&] { return result.has_value(); });
        client.join();
        return *result;
    };
    // By default the listener in this very process is not handed to.
    EXPECT_EQ(send({}), HandOverLine::Result::skipped);
    EXPECT_EQ(send([](pid_t pid, uid_t uid) { return pid == ::getpid() && uid == ::getuid(); }), HandOverLine::Result::handedOver);
    ASSERT_TRUE(serveUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("reopen"));
    EXPECT_EQ(HandOverLine::send(std::string(200, 'x'), "reopen", 5000), HandOverLine::Result::noRunningCopy)
        << "a path too long for a socket address";
}

TEST(HandOverLineTest, TheRuntimeSocketIsNamedOnlyInAFolder)
{
    QTemporaryDir root;
    const std::string folder = QFile::encodeName(root.path()).toStdString();
    EXPECT_EQ(HandOverLine::runtimeSocketPath(folder.c_str(), "tev.test"), folder + "/tev.test.instance");
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string plain = QFile::encodeName(file.fileName()).toStdString();
    const std::string missing = folder + "/missing";
    for (const char* none : {static_cast<const char*>(nullptr), "", plain.c_str(), missing.c_str()})
        EXPECT_EQ(HandOverLine::runtimeSocketPath(none, "tev.test"), std::string()) << (none ? none : "(unset)");
}

TEST(SingleInstanceLockTest, OneHolderPerFolderWhichRecordsWhereItListens)
{
    QTemporaryDir store;
    using Take = SingleInstanceLock::Take;
    Take taken = Take::failed;
    auto first = SingleInstanceLock::take(store.path(), &taken);
    ASSERT_TRUE(first);
    EXPECT_EQ(taken, Take::taken);
    EXPECT_EQ(SingleInstanceLock::recordedSocketPath(store.path()), QString());
    first->recordSocketPath(QStringLiteral("/run/user/1000/tev.instance"));
    EXPECT_EQ(SingleInstanceLock::recordedSocketPath(store.path()), QStringLiteral("/run/user/1000/tev.instance"));

    EXPECT_FALSE(SingleInstanceLock::take(store.path(), &taken));
    EXPECT_EQ(taken, Take::heldElsewhere);

    first.reset(); // the holder ended
    EXPECT_TRUE(SingleInstanceLock::take(store.path(), &taken));
    EXPECT_EQ(taken, Take::taken);
}

TEST(SingleInstanceLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    QTemporaryDir store;
    const QString target = store.filePath(QStringLiteral("elsewhere"));
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, store.filePath(QLatin1String(SingleInstanceLock::fileName))));
    SingleInstanceLock::Take taken = SingleInstanceLock::Take::taken;
    EXPECT_FALSE(SingleInstanceLock::take(store.path(), &taken));
    EXPECT_EQ(taken, SingleInstanceLock::Take::failed);
    EXPECT_EQ(SingleInstanceLock::recordedSocketPath(store.path()), QString());
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

} // namespace SingleInstanceGuardTests
