#include "Platform/Async/BlockingWait.h"
#include "Platform/Network/NetworkSession.h"
#include "TestBackend.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tev;
using testbackend::Fault;
using testbackend::TestBackend;

namespace {

const testbackend::TestCertificateAuthority& networkTestAuthority()
{
    static const auto authority = [] {
        auto created = testbackend::TestCertificateAuthority::create();
        created.trustInThisProcess();
        return created;
    }();
    return authority;
}

class NetworkSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<TestBackend>(networkTestAuthority());
        ASSERT_TRUE(server->listen());
    }

    HttpRequest request(const QString& path, double timeout = 10)
    {
        HttpRequest r;
        r.method = "POST";
        r.url = server->baseURL().resolved(QUrl(path));
        r.body = QByteArray("{}");
        r.timeoutSeconds = timeout;
        return r;
    }

    HttpOutcome send(HttpRequest r, CancellationToken token = {})
    {
        return blockingWait(session.send(std::move(r), token));
    }

    NetworkSession session;
    std::unique_ptr<TestBackend> server;
};

int errorCode(const HttpOutcome& outcome)
{
    const auto* error = std::get_if<NetworkError>(&outcome);
    return error ? error->code : 0;
}

} // namespace

TEST_F(NetworkSessionTest, KeepsNoCookies)
{
    server->injectFault(
        Fault::respond(QStringLiteral("/feedback"), 200, "{}", {{"Set-Cookie", "session=abc; Path=/"}}));
    const auto first = send(request(QStringLiteral("/feedback")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(first));
    EXPECT_EQ(std::get<HttpResponse>(first).header("set-cookie"), QByteArray("session=abc; Path=/"));
    send(request(QStringLiteral("/feedback")));
    EXPECT_FALSE(server->lastRequest()->header("Cookie"));
}

TEST_F(NetworkSessionTest, TimeOutAndCancellationAreToldApart)
{
    server->injectFault(Fault::delay(QStringLiteral("/feedback"), 2000));
    EXPECT_EQ(errorCode(send(request(QStringLiteral("/feedback"), 0.1))), NetworkError::timedOut);

    CancellationToken token;
    server->injectFault(Fault::delay(QStringLiteral("/feedback"), 2000));
    auto sending = session.send(request(QStringLiteral("/feedback")), token);
    token.cancel();
    EXPECT_EQ(errorCode(blockingWait(std::move(sending))), NetworkError::cancelled);

    CancellationToken already;
    already.cancel();
    const int before = server->requestCount();
    EXPECT_EQ(errorCode(send(request(QStringLiteral("/feedback")), already)), NetworkError::cancelled);
    EXPECT_EQ(server->requestCount(), before);
}

TEST_F(NetworkSessionTest, ARequestOutlivedByItsSessionEndsAsCancelled)
{
    server->injectFault(Fault::delay(QStringLiteral("/feedback"), 2000));
    auto gone = std::make_unique<NetworkSession>();
    HttpRequest r = request(QStringLiteral("/feedback"));
    auto sending = gone->send(std::move(r), {});
    QTimer::singleShot(50, [&gone] { gone.reset(); });
    EXPECT_EQ(errorCode(blockingWait(std::move(sending))), NetworkError::cancelled);
}

TEST_F(NetworkSessionTest, ARequestThatMustGoOnceIsNotResentAfterABrokenConnection)
{
    HttpRequest once = request(QStringLiteral("/auth/refresh"));
    once.body.reset();
    once.transportMayResend = false;
    server->injectFault(Fault::loseAnswer(QStringLiteral("/auth/refresh"), 5));
    EXPECT_EQ(errorCode(send(once)), NetworkError::networkConnectionLost);
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/refresh")), 1);
    EXPECT_EQ(server->lastRequest()->header("Content-Length"), QByteArray("0"));

    // A connection refused is reported as such.
    HttpRequest nowhere = request(QStringLiteral("/x"));
    nowhere.url.setPort(1);
    EXPECT_EQ(errorCode(send(nowhere)), NetworkError::cannotConnectToHost);
}

TEST_F(NetworkSessionTest, ABodyIsCountedAgainstItsLimitWhileItArrives)
{
    constexpr qint64 limit = 64 * 1024;
    struct Case {
        const char* name;
        Fault fault;
        int expected; // 0: the answer is taken
    };
    const std::vector<Case> cases = {
        {"exactly the limit", Fault::respond(QStringLiteral("/feedback"), 200, QByteArray(limit, 'a')), 0},
        {"one byte over, length announced", Fault::respond(QStringLiteral("/feedback"), 200, QByteArray(limit + 1, 'a')),
         NetworkError::dataLengthExceedsMaximum},
        {"an error answer over the limit", Fault::respond(QStringLiteral("/feedback"), 503, QByteArray(limit * 4, 'a')),
         NetworkError::dataLengthExceedsMaximum},
        {"a chunked body that never ends", Fault::endlessBody(QStringLiteral("/feedback"), "{"),
         NetworkError::dataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->injectFault(c.fault);
        HttpRequest r = request(QStringLiteral("/feedback"));
        r.maxResponseBytes = limit;
        const HttpOutcome outcome = send(r);
        EXPECT_EQ(errorCode(outcome), c.expected);
        if (c.expected == 0) {
            ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
            EXPECT_EQ(std::get<HttpResponse>(outcome).body.size(), limit);
        }
    }
    // Without a limit the whole answer comes back.
    server->injectFault(Fault::respond(QStringLiteral("/feedback"), 200, QByteArray(limit * 4, 'a')));
    const HttpOutcome whole = send(request(QStringLiteral("/feedback")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(whole));
    EXPECT_EQ(std::get<HttpResponse>(whole).body.size(), limit * 4);
}

TEST(SharedNetworkSession, RemovesTheLegacyCacheFolderWhenCreated)
{
    const QString legacy = NetworkSession::legacyCacheFolder();
    ASSERT_TRUE(QDir().mkpath(legacy));
    QFile stale(QDir(legacy).filePath(QStringLiteral("entry")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    NetworkSession& shared = sharedNetworkSession();
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(&shared, &sharedNetworkSession());
}

TEST_F(NetworkSessionTest, ABurstSpreadsOverTheLanesAndEveryAnswerFindsItsRequest)
{
    ASSERT_GT(session.laneCount(), 1);
    const int burst = session.laneCount() * 2 + 1;
    std::vector<QCoro::Task<HttpOutcome>> sending;
    for (int i = 0; i < burst; ++i) {
        const QString path = QStringLiteral("/burst/%1").arg(i);
        server->injectFault(Fault::respond(path, 200, QByteArray::number(i)));
        sending.push_back(session.send(request(path)));
    }
    // One at a time they would queue on one lane's connections; a burst takes every lane.
    const QList<int> spread = session.requestsInFlightPerLane();
    EXPECT_EQ(*std::min_element(spread.begin(), spread.end()), 2);
    EXPECT_EQ(*std::max_element(spread.begin(), spread.end()), 3);

    // One more is cancelled while the lanes' first connections are still being set up: it
    // ends at once and the others are not held up by it.
    CancellationToken token;
    auto cancelled = session.send(request(QStringLiteral("/feedback")), token);
    token.cancel();
    EXPECT_EQ(errorCode(blockingWait(std::move(cancelled))), NetworkError::cancelled);
    for (int i = 0; i < burst; ++i) {
        SCOPED_TRACE(i);
        const HttpOutcome outcome = blockingWait(std::move(sending[std::size_t(i)]));
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
        EXPECT_EQ(std::get<HttpResponse>(outcome).body, QByteArray::number(i));
    }
    EXPECT_EQ(session.requestsInFlightPerLane(), QList<int>(session.laneCount(), 0));

    // Calls one after another all take the first lane (and its kept-alive connections).
    for (int i = 0; i < 3; ++i) {
        auto one = session.send(request(QStringLiteral("/feedback")));
        EXPECT_EQ(session.requestsInFlightPerLane().first(), 1);
        (void)blockingWait(std::move(one));
    }
}
