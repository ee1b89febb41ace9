#include "BackendTestSupport.h"

#include "BackendClient/Sha256Hex.h"
#include "Platform/Crypto/Digest.h"

#include <QTest>
#include <QThread>

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

namespace {

// Qt's complaints about objects used from the wrong thread, while a test runs.
QStringList threadWarnings;
QtMessageHandler previousHandler = nullptr;

void keepThreadWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("thread"), Qt::CaseInsensitive))
        threadWarnings.append(message);
    previousHandler(type, context, message);
}

} // namespace

// A backend whose HTTP connections are served on two threads of their own.
class ServerThreads : public BackendFixture {
protected:
    testbackend::TestBackend::Options backendOptions() override
    {
        testbackend::TestBackend::Options options;
        options.serverThreads = 2;
        return options;
    }
    void SetUp() override
    {
        threadWarnings.clear();
        previousHandler = qInstallMessageHandler(keepThreadWarnings);
        BackendFixture::SetUp();
        session = signIn();
    }
    void TearDown() override
    {
        server.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_EQ(threadWarnings, QStringList());
    }

    // Uploads and commits `count` to-dos, each with a blob of its own.
    std::vector<std::pair<Uuid, QByteArray>> seed(int count)
    {
        std::vector<std::pair<Uuid, QByteArray>> blobs;
        std::vector<QCoro::Task<BackendResult<SyncUploadResponse>>> uploads;
        SyncCommitRequest commit {Uuid::create(), {}};
        for (int i = 0; i < count; ++i) {
            const Uuid id = Uuid::create();
            const QByteArray blob = QByteArray(40 + i, char('a' + i % 26)) + id.uuidString().toLatin1();
            blobs.emplace_back(id, blob);
            uploads.push_back(client->uploadSyncBlob(blob, SyncEntityKind::Case::todo, id, 1,
                                                     sha256Hex(Sha256::hash(blob))));
            commit.entities.push_back(SyncCommitRequest::Entity::live(
                {SyncEntityKind::Case::todo, id, 1, 0, blob.size(), JSONValue()}));
        }
        for (auto& upload : uploads)
            EXPECT_TRUE(run(std::move(upload)));
        EXPECT_TRUE(run(client->commitSync(std::move(commit))));
        return blobs;
    }

    testbackend::TestBackend::Session session;
};

TEST_F(ServerThreads, AnswerABurstOfDownloadsEachWithItsOwnBlobBesideThePushChannel)
{
    PushSocket other(server->baseURL(), server->issueSession(session.userId).accessToken, "device-B");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.messages.size() == 1; }, 10000));
    int pushedOnBackendThread = 0;
    QObject::connect(server.get(), &testbackend::TestBackend::pushed, server.get(), [&] {
        pushedOnBackendThread += QThread::currentThread() == server->thread();
    });

    const auto blobs = seed(24);
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/upload")), 24);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.messages.size() == 2; }, 10000));
    EXPECT_EQ(other.messages[1].value(QStringLiteral("kind")).toString(), QStringLiteral("invalidation"));
    EXPECT_EQ(other.messages[1].value(QStringLiteral("entity_ids")).toArray().size(), 24);
    EXPECT_EQ(pushedOnBackendThread, 1);

    for (int round = 0; round < 3; ++round) {
        std::vector<QCoro::Task<BackendResult<QByteArray>>> downloads;
        for (const auto& [id, blob] : blobs)
            downloads.push_back(client->downloadSyncBlob(id, 1));
        for (std::size_t i = 0; i < blobs.size(); ++i) {
            auto downloaded = run(std::move(downloads[i]));
            ASSERT_TRUE(downloaded) << downloaded.error().caseName().toStdString();
            EXPECT_EQ(downloaded.value(), blobs[i].second) << "round " << round << ", blob " << i;
        }
    }
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 0);
    EXPECT_EQ(server->requests().size(), 1 + 24 + 1 + 3 * 24) << "the upgrade, uploads, commit and downloads";
    EXPECT_EQ(server->pushSocketCount(session.userId), 1);
}

TEST_F(ServerThreads, FaultsStillApplyAndTheirLaterWorkRunsBesideTheSocket)
{
    const auto blobs = seed(2);
    const Uuid id = blobs[0].first;

    server->injectFault(Fault::respond(QStringLiteral("/sync/download/"), 200, "canned"));
    EXPECT_EQ(run(client->downloadSyncBlob(id, 1)).value(), QByteArray("canned"));

    // The delayed answer is written by a timer on the socket's own thread.
    server->injectFault(Fault::delay(QStringLiteral("/sync/download/"), 30, 2));
    auto late = client->downloadSyncBlob(id, 1);
    auto alsoLate = client->downloadSyncBlob(blobs[1].first, 1);
    EXPECT_EQ(run(std::move(late)).value(), blobs[0].second);
    EXPECT_EQ(run(std::move(alsoLate)).value(), blobs[1].second);

    // A stalled request is reported on the backend's thread and ends with the backend.
    QString stalledPath;
    bool onBackendThread = false;
    QObject::connect(server.get(), &testbackend::TestBackend::stalled, server.get(), [&](const QString& path) {
        stalledPath = path;
        onBackendThread = QThread::currentThread() == server->thread();
    });
    server->injectFault(Fault::stall(QStringLiteral("/sync/download/")));
    auto stalled = client->downloadSyncBlob(id, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stalledPath.isEmpty(); }, 10000));
    EXPECT_TRUE(stalledPath.startsWith(QStringLiteral("/sync/download/")));
    EXPECT_TRUE(onBackendThread);
    server.reset();
    EXPECT_FALSE(run(std::move(stalled)));
}
