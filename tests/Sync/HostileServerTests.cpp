#include "PullTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

#include <malloc.h>

namespace HostileServerTests {
using namespace tev;
using namespace tev::synctest;
using testbackend::Fault;

// ---- Memory, as the kernel counts it for this process (server and client alike) ----

qint64 statusKiB(QByteArrayView key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Restarts the high-water mark at the current resident size; false where the kernel refuses.
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// ---- Hostile pages ----

QJsonObject feedRow(qint64 sequence, const QString& kind = QStringLiteral("gadget"), const Uuid& id = Uuid::create(),
                    std::optional<qint64> contentSize = std::nullopt)
{
    QJsonObject row{{QStringLiteral("entity_id"), id.lowercaseString()},
                    {QStringLiteral("entity_type"), kind},
                    {QStringLiteral("version"), 1},
                    {QStringLiteral("sequence"), sequence},
                    {QStringLiteral("structural_metadata"), QJsonObject()},
                    {QStringLiteral("deleted"), false},
                    {QStringLiteral("server_updated_at"), QStringLiteral("2026-12-17T10:00:00Z")}};
    if (contentSize)
        row.insert(QStringLiteral("content_size"), *contentSize);
    return row;
}

QByteArray feedPage(const QList<QJsonObject>& rows, bool hasMore)
{
    QJsonArray entities;
    for (const auto& row : rows)
        entities.append(row);
    return QJsonDocument(QJsonObject{{QStringLiteral("entities"), entities},
                                     {QStringLiteral("hasMore"), hasMore},
                                     {QStringLiteral("nextSequence"), QJsonValue()},
                                     {QStringLiteral("total"), QJsonValue()}})
        .toJson(QJsonDocument::Compact);
}

TEST(PulledBlobLimit, TheAnnouncedSizeWithRoomNeverBeyondTheKindsCeiling)
{
    const auto row = [](SyncEntityKind kind, std::optional<qint64> size) {
        SyncEntityRow r;
        r.entityType = kind;
        r.contentSize = size;
        return r;
    };
    const SyncEntityKind todo(SyncEntityKind::Case::todo), folder(SyncEntityKind::Case::noteFolder);
    const qint64 slack = SyncPullService::blobEnvelopeSlack;
    struct Case {
        SyncEntityRow row;
        qint64 limit;
    };
    const std::vector<Case> cases = {
        {row(todo, 300), 300 + slack},
        {row(todo, std::nullopt), todo.blobCeiling()},
        {row(todo, 0), todo.blobCeiling()},
        {row(todo, -5), todo.blobCeiling()},
        {row(todo, std::numeric_limits<qint64>::max() - 1), todo.blobCeiling()},
        {row(folder, 8192), 8192},
        {row(SyncEntityKind::unknown(QStringLiteral("gadget")), std::nullopt), SyncLimits::maxBlobBytes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncPullService::blobByteLimit(c.row), c.limit)
            << c.row.entityType.rawValue().toStdString() << " " << c.row.contentSize.value_or(-1);
}

class HostileServer : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        a = device(QStringLiteral("a"));
        b = device(QStringLiteral("b"));
        // One real document in the feed, pulled once by b; then an edit b has not sent.
        fromA = *addTodo(*a, QStringLiteral("from a"))->id();
        ASSERT_TRUE(a->cycle().ok());
        ASSERT_TRUE(runPull(*b).ok());
        unsent = addTodo(*b, QStringLiteral("unsent on b"));
    }

    void expectUnsentEditKept()
    {
        auto row = b->services->todos().todoRowIncludingDeleted(*unsent->id()).value();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title(), QStringLiteral("unsent on b"));
        EXPECT_TRUE(row->needsSync());
        EXPECT_FALSE(row->markedAsDeleted());
    }

    // Twenty notes announced at the largest size a note may have, their downloads never
    // answered, and b's pull started over them; its result goes into `outcome`. Returns how
    // many downloads the byte budget lets be on their way at once.
    static constexpr int stalledNotes = 20;
    int pullStalledNotes(std::optional<Result<bool>>& outcome)
    {
        QList<QJsonObject> rows;
        for (int i = 0; i < stalledNotes; ++i)
            rows.append(feedRow(100 + i, QStringLiteral("note"), Uuid::create(),
                                SyncEntityKind(SyncEntityKind::Case::note).blobCeiling()));
        server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 200, feedPage(rows, false)));
        server->injectFault(Fault::stall(QStringLiteral("/sync/download/"), 100));
        server->clearRequests();
        [](SyncPullService* pull, std::optional<Result<bool>>* into) -> QCoro::Task<> {
            auto running = pull->runPull(false);
            *into = co_await std::move(running);
        }(&pullOf(*b), &outcome);
        const qint64 budget = SyncPullService::Config{}.downloadBytesInFlight;
        return int(budget / SyncEntityKind(SyncEntityKind::Case::note).blobCeiling());
    }

    std::unique_ptr<Device> a, b;
    Uuid fromA;
    Row<CDTodo> unsent;
};

TEST_F(HostileServer, EveryHostileAnswerEndsThePullWithBoundedRequestsAndMemory)
{
    constexpr qint64 peakBoundKiB = 256 * 1024; // growth over the resident size at the start
    const int pageLimit = SyncPullService::Config{}.maxPagesPerPull;
    struct Case {
        const char* name;
        std::function<void(testbackend::TestBackend&)> arm;
        QString errorCode;
        QString errorWords; // in the message, when not empty
        int pullRequests;   // exactly; 0: not counted
        bool cursorKept;
    };
    const QByteArray pageStart = R"({"entities":[)";
    const std::vector<Case> cases = {
        {"endless pull answer",
         [&](auto& s) { s.injectFault(Fault::endlessBody(QStringLiteral("/sync/pull"), pageStart, 10)); },
         QStringLiteral("transport"), QStringLiteral("larger"), 1, true},
        {"oversize pull answer with its length announced",
         [](auto& s) {
             s.injectFault(Fault::respond(QStringLiteral("/sync/pull"), 200,
                                          QByteArray(BackendRequest::jsonResponseLimit + 1, ' ')));
         },
         QStringLiteral("transport"), QStringLiteral("larger"), 1, true},
        {"endless blob",
         [](auto& s) { s.injectFault(Fault::endlessBody(QStringLiteral("/sync/download/"), {}, 10)); },
         QStringLiteral("transport"), QStringLiteral("larger"), 0, true},
        {"blob beyond the size its row announces",
         [](auto& s) {
             s.injectFault(Fault::respond(QStringLiteral("/sync/download/"), 200, QByteArray(2 * 1024 * 1024, 'x')));
         },
         QStringLiteral("transport"), QStringLiteral("larger"), 0, true},
        {"the same page again and again",
         [](auto& s) {
             s.injectFault(Fault::generated(QStringLiteral("/sync/pull"),
                                            [row = feedRow(50)](int) { return feedPage({row}, true); }, 100000));
         },
         QStringLiteral("feed_stalled"), {}, 3, false},
        {"sequences going down",
         [](auto& s) {
             s.injectFault(Fault::generated(QStringLiteral("/sync/pull"),
                                            [](int call) { return feedPage({feedRow(1000 - call)}, true); }, 100000));
         },
         QStringLiteral("feed_stalled"), {}, 3, false},
        {"endless new rows",
         [](auto& s) {
             s.injectFault(Fault::generated(QStringLiteral("/sync/pull"),
                                            [](int call) { return feedPage({feedRow(2000 + call)}, true); }, 100000));
         },
         QStringLiteral("pull_page_limit"), {}, pageLimit, false},
        {"a negative sequence",
         [](auto& s) {
             s.injectFault(Fault::respond(QStringLiteral("/sync/pull"), 200, feedPage({feedRow(-10)}, false)));
         },
         QStringLiteral("invalid_cursor"), {}, 1, true},
        {"a sequence at the top of 64 bits",
         [](auto& s) {
             s.injectFault(Fault::respond(QStringLiteral("/sync/pull"), 200,
                                          feedPage({feedRow(std::numeric_limits<qint64>::max())}, false)));
         },
         QStringLiteral("invalid_cursor"), {}, 1, true},
    };
    const bool peakResets = resetPeakMemory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        server->clearRequests();
        const bool blob = QByteArrayView(c.name).contains("blob");
        // The blob cases need a row to fetch: b forgets the version it holds and walks the
        // feed again from its start.
        b->store().userProfile()->setSyncCursor(blob ? 0 : server->cursor(account.userId));
        if (blob)
            b->services->todos().todoRowIncludingDeleted(fromA).value()->setServerVersion(0);
        b->store().save(SaveOrigin::local);
        const qint64 cursorBefore = cursorOf(*b);
        c.arm(*server);
        if (peakResets)
            resetPeakMemory();
        const qint64 before = statusKiB("VmRSS:");
        const auto result = runPull(*b);
        const qint64 peak = statusKiB(peakResets ? "VmHWM:" : "VmRSS:");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.errorCode) << result.error().message.toStdString();
        if (!c.errorWords.isEmpty()) {
            EXPECT_TRUE(result.error().message.contains(c.errorWords)) << result.error().message.toStdString();
        }
        if (c.pullRequests > 0) {
            EXPECT_EQ(requestsUnder(*server, QStringLiteral("/sync/pull")), c.pullRequests);
        }
        if (c.cursorKept) {
            EXPECT_EQ(cursorOf(*b), cursorBefore);
        }
        EXPECT_GE(cursorOf(*b), 0);
        EXPECT_LE(cursorOf(*b), SyncPullService::maxFeedSequence);
        EXPECT_LT(peak - before, peakBoundKiB) << "peak " << peak << " KiB from " << before << " KiB";
        EXPECT_TRUE(pullOf(*b).walkIsPartial());
        expectUnsentEditKept();
    }
    // Each kind of misbehaviour is reported once, however often it comes back.
    for (const char* kind : {"stalled", "page_limit", "invalid_sequence"}) {
        int reports = 0;
        for (const auto& record : b->telemetry->records)
            reports += record.fingerprint == QStringList{QStringLiteral("sync_pull_feed"), QString::fromLatin1(kind)};
        EXPECT_EQ(reports, 1) << kind;
    }
}

TEST_F(HostileServer, AStoredCursorNoPullCouldStartFromIsWalkedAgainFromTheStart)
{
    for (const qint64 stored : {qint64(-10), std::numeric_limits<qint64>::max()}) {
        server->clearRequests();
        b->store().userProfile()->setSyncCursor(stored);
        b->store().save(SaveOrigin::local);
        ASSERT_TRUE(runPull(*b).ok()) << stored;
        const auto request = server->lastRequest(QStringLiteral("/sync/pull"));
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->query.contains(QStringLiteral("since=0"))) << request->query.toStdString();
        EXPECT_EQ(cursorOf(*b), server->cursor(account.userId));
        expectUnsentEditKept();
    }
}

TEST_F(HostileServer, DownloadsInFlightStayWithinTheirByteBudget)
{
    // Of the notes whose downloads are never answered, only as many start as the budget holds.
    auto& pull = pullOf(*b);
    std::optional<Result<bool>> outcome;
    const int fitting = pullStalledNotes(outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsUnder(*server, QStringLiteral("/sync/download/")) >= fitting; }, 5000));
    QTest::qWait(200); // room for any download that should not have started
    EXPECT_EQ(requestsUnder(*server, QStringLiteral("/sync/download/")), fitting);

    blockingWait(pull.cancelCurrentPull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_FALSE(outcome->ok());
    EXPECT_FALSE(pull.isRunning());
    expectUnsentEditKept();
}

TEST_F(HostileServer, DownloadsWaitingForTheBudgetStayStillWhenTheDeviceGoesMidPull)
{
    // A pull holds downloads on their way and more waiting for the byte budget; it is
    // cancelled and the device (services, client, network) is gone before the event loop
    // runs again. The waiters woken by the ending downloads must not start one on the
    // freed client. Freed memory is scribbled over meanwhile, so a touch of it crashes.
    auto& pull = pullOf(*b);
    std::optional<Result<bool>> outcome;
    const int fitting = pullStalledNotes(outcome);
    ASSERT_LT(fitting, stalledNotes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsUnder(*server, QStringLiteral("/sync/download/")) >= fitting; }, 5000));

    mallopt(M_PERTURB, 0xa5);
    blockingWait(pull.cancelCurrentPull()); // settles at once; the body winds down from the event loop
    b.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    QTest::qWait(100); // the woken waiters run
    mallopt(M_PERTURB, 0);
    EXPECT_FALSE(outcome->ok());
    EXPECT_EQ(requestsUnder(*server, QStringLiteral("/sync/download/")), fitting);
}

TEST_F(HostileServer, ShuttingDownTheCoordinatorCancelsAPullTheServerNeverAnswers)
{
    // The request's own time-out is 10 s; the shut-down must not wait for it.
    server->injectFault(Fault::stall(QStringLiteral("/sync/pull"), 100));
    server->clearRequests();
    auto& pull = pullOf(*b);
    auto& coordinator = b->services->sync().coordinator();
    coordinator.start();
    coordinator.requestSync(SyncPullForce::always());
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsUnder(*server, QStringLiteral("/sync/pull")) == 1; }, 5000));
    ASSERT_TRUE(pull.isRunning());
    bool stopped = false;
    [](SyncCoordinator* c, bool* done) -> QCoro::Task<> {
        auto stopping = c->shutDown();
        co_await std::move(stopping);
        *done = true;
    }(&coordinator, &stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped; }, 5000));
    EXPECT_FALSE(pull.isRunning());
    EXPECT_FALSE(coordinator.isSyncing());
    expectUnsentEditKept();
}

} // namespace HostileServerTests
