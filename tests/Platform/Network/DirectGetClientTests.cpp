#include "Platform/Async/BlockingWait.h"
#include "Platform/Network/DirectGetClient.h"
#include "Platform/Network/NetworkSession.h"
#include "TestBackend.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace tev;
using testbackend::Fault;
using testbackend::TestBackend;

namespace {

// A plain HTTP server that answers each request head it reads with the next scripted answer,
// whichever connection it came on.
class ScriptedServer {
public:
    struct Answer {
        QByteArray bytes;
        bool close = false;  // closes the connection after writing
        bool silent = false; // writes nothing and keeps the connection
    };

    ScriptedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] { read(socket); });
                m_sockets.push_back(socket);
            }
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Closes every connection it has, as a server ending idle keep-alive connections.
    void closeAll()
    {
        for (const auto& socket : m_sockets)
            if (socket)
                socket->close();
    }

    std::deque<Answer> script;
    QList<QByteArray> heads;
    int connections = 0;

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& pending = m_buffers[socket];
        pending += socket->readAll();
        qsizetype end;
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            heads.append(pending.left(end));
            pending.remove(0, end + 4);
            if (script.empty())
                return;
            const Answer answer = script.front();
            script.pop_front();
            if (answer.silent)
                continue;
            socket->write(answer.bytes);
            if (answer.close) {
                socket->flush();
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

class DirectGet : public ::testing::Test {
protected:
    HttpRequest get(const QString& path)
    {
        HttpRequest request;
        request.url = server.url(path);
        request.timeoutSeconds = 5;
        return request;
    }

    HttpOutcome run(HttpRequest request, DirectGetClient& on)
    {
        std::optional<HttpOutcome> outcome;
        QEventLoop loop;
        bool inside = true;
        on.send(std::move(request), [&](HttpOutcome result) {
            EXPECT_FALSE(inside) << "answered from within send";
            outcome = std::move(result);
            loop.quit();
        });
        inside = false;
        if (!outcome)
            loop.exec();
        return std::move(*outcome);
    }
    HttpOutcome run(HttpRequest request) { return run(std::move(request), client); }

    static int errorOf(const HttpOutcome& outcome)
    {
        const auto* error = std::get_if<NetworkError>(&outcome);
        return error ? error->code : 0;
    }
    static HttpResponse answerOf(const HttpOutcome& outcome)
    {
        const auto* response = std::get_if<HttpResponse>(&outcome);
        EXPECT_TRUE(response) << "error " << errorOf(outcome);
        return response ? *response : HttpResponse();
    }

    ScriptedServer server;
    DirectGetClient client;
};

} // namespace

TEST_F(DirectGet, TakesOnlyPlainGets)
{
    HttpRequest request = get(QStringLiteral("/a"));
    EXPECT_TRUE(DirectGetClient::takes(request));
    request.method = "POST";
    EXPECT_FALSE(DirectGetClient::takes(request));
    request = get(QStringLiteral("/a"));
    request.body = QByteArray();
    EXPECT_FALSE(DirectGetClient::takes(request));
    request = get(QStringLiteral("/a"));
    request.url = QUrl(QStringLiteral("ftp://127.0.0.1/a"));
    EXPECT_FALSE(DirectGetClient::takes(request));
}

TEST_F(DirectGet, AnswersAreReadByLengthChunksOrCloseAndConnectionsAreKept)
{
    struct Case {
        const char* name;
        QByteArray answer;
        QByteArray body;
        bool close = false;
    };
    const std::vector<Case> cases = {
        {"by length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Kind: length\r\n\r\nhello", "hello"},
        {"empty", "HTTP/1.1 204 No Content\r\n\r\n", ""},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nX-Sum: 1\r\n\r\n", "abcde"},
        {"an error answer", "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", "missing"},
        {"until the connection closes", "HTTP/1.1 200 OK\r\n\r\nto the end", "to the end", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script.push_back({c.answer, c.close});
        const HttpResponse response = answerOf(run(get(QStringLiteral("/doc?v=1"))));
        EXPECT_EQ(response.body, c.body);
    }
    // One connection carried every answer up to the one that ended with it.
    EXPECT_EQ(server.connections, 1);
    ASSERT_EQ(server.heads.size(), qsizetype(cases.size()));
    EXPECT_TRUE(server.heads.first().startsWith("GET /doc?v=1 HTTP/1.1\r\nHost: 127.0.0.1:"));

    server.script.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1"});
    server.script.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2"});
    HttpRequest withHeaders = get(QStringLiteral("/h"));
    withHeaders.headers = {{"Authorization", "Bearer t"}, {"X-Client", "1"}};
    EXPECT_EQ(answerOf(run(withHeaders)).header("content-length"), QByteArray("1"));
    EXPECT_TRUE(server.heads.last().endsWith("\r\nAuthorization: Bearer t\r\nX-Client: 1"));
    EXPECT_EQ(answerOf(run(get(QStringLiteral("/h")))).body, QByteArray("2"));
    EXPECT_EQ(server.connections, 3); // the answer that said "close" was the last on its connection
}

TEST_F(DirectGet, MalformedLargeOrLateAnswersEndWithTheirError)
{
    struct Case {
        const char* name;
        ScriptedServer::Answer answer;
        std::optional<qint64> limit;
        double timeout;
        int expected;
    };
    const std::vector<Case> cases = {
        {"not HTTP", {"SMTP ready\r\n\r\n"}, {}, 5, NetworkError::cannotParseResponse},
        {"a length that is no number", {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n"}, {}, 5,
         NetworkError::cannotParseResponse},
        {"announced over the limit", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n123456789"}, 8, 5,
         NetworkError::dataLengthExceedsMaximum},
        {"chunks over the limit", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n5\r\n67890\r\n"},
         8, 5, NetworkError::dataLengthExceedsMaximum},
        {"broken off", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n1234", true}, {}, 5,
         NetworkError::networkConnectionLost},
        {"never answered", {{}, false, true}, {}, 0.2, NetworkError::timedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script.push_back(c.answer);
        HttpRequest request = get(QStringLiteral("/bad"));
        request.maxResponseBytes = c.limit;
        request.timeoutSeconds = c.timeout;
        EXPECT_EQ(errorOf(run(request)), c.expected);
    }
    // A failed answer takes its connection with it: the next request is served on a new one.
    const int before = server.connections;
    server.script.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    EXPECT_EQ(answerOf(run(get(QStringLiteral("/good")))).body, QByteArray("ok"));
    EXPECT_EQ(server.connections, before + 1);

    // Text that would end the request head early is refused before anything is sent.
    HttpRequest injected = get(QStringLiteral("/h"));
    injected.headers = {{"X-Note", "a\r\nX-Other: b"}};
    EXPECT_EQ(errorOf(run(injected)), NetworkError::badURL);
}

TEST_F(DirectGet, AKeptConnectionTheServerClosedIsReplacedWhenTheRequestMayGoAgain)
{
    server.script.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"});
    EXPECT_EQ(answerOf(run(get(QStringLiteral("/a")))).body, QByteArray("1"));
    // The server ends the kept connection just as the next request goes out on it.
    server.script.push_back({{}, true});
    server.script.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2"});
    EXPECT_EQ(answerOf(run(get(QStringLiteral("/b")))).body, QByteArray("2"));
    EXPECT_EQ(server.connections, 2);

    server.script.push_back({{}, true});
    HttpRequest once = get(QStringLiteral("/c"));
    once.transportMayResend = false;
    EXPECT_EQ(errorOf(run(once)), NetworkError::networkConnectionLost);
}

TEST_F(DirectGet, CancellingEndsTheRequestAndADeadHostFailsEachWaitingRequest)
{
    server.script.push_back({{}, false, true});
    std::optional<HttpOutcome> outcome;
    const quint64 id = client.send(get(QStringLiteral("/slow")), [&](HttpOutcome result) { outcome = std::move(result); });
    QEventLoop loop;
    QTimer::singleShot(50, &loop, [&] {
        client.cancel(id);
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(errorOf(*outcome), NetworkError::cancelled);
    EXPECT_EQ(client.openConnections(), 0);

    // Nothing listens there: every request gets the refusal, none waits for ever.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    int refused = 0;
    int answered = 0;
    QEventLoop all;
    for (int i = 0; i < DirectGetClient::connectionsPerHost + 3; ++i) {
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
        client.send(request, [&](HttpOutcome result) {
            refused += errorOf(result) == NetworkError::cannotConnectToHost ? 1 : 0;
            if (++answered == DirectGetClient::connectionsPerHost + 3)
                all.quit();
        });
    }
    all.exec();
    EXPECT_EQ(refused, DirectGetClient::connectionsPerHost + 3);

    // Requests still on their way when the client goes end as cancelled.
    server.script.push_back({{}, false, true});
    std::optional<HttpOutcome> orphaned;
    {
        DirectGetClient shortLived;
        shortLived.send(get(QStringLiteral("/slow")), [&](HttpOutcome result) { orphaned = std::move(result); });
    }
    ASSERT_TRUE(orphaned);
    EXPECT_EQ(errorOf(*orphaned), NetworkError::cancelled);
}

TEST(DirectGetOverTls, ABurstOfBulkDownloadsIsAnsweredOverTheSessionAndAnUntrustedServerIsRefused)
{
    static const auto trusted = [] {
        auto created = testbackend::TestCertificateAuthority::create();
        created.trustInThisProcess();
        return created;
    }();
    TestBackend backend(trusted);
    ASSERT_TRUE(backend.listen());
    NetworkSession session;
    const auto bulkGet = [](const QUrl& url) {
        HttpRequest request;
        request.url = url;
        request.bulk = true;
        request.timeoutSeconds = 10;
        request.onArrival = [](HttpResponse& response) { response.prepared = std::make_shared<QByteArray>(response.body); };
        return request;
    };
    std::vector<QCoro::Task<HttpOutcome>> sending;
    for (int i = 0; i < 30; ++i) {
        const QString path = QStringLiteral("/burst/%1").arg(i);
        Fault answer = Fault::respond(path, 200, QByteArray::number(i));
        answer.exactPath = true;
        backend.injectFault(answer);
        sending.push_back(session.send(bulkGet(backend.baseURL().resolved(QUrl(path)))));
    }
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const HttpOutcome outcome = blockingWait(std::move(sending[std::size_t(i)]));
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
        const auto& response = std::get<HttpResponse>(outcome);
        EXPECT_EQ(response.body, QByteArray::number(i));
        ASSERT_TRUE(response.prepared);
        EXPECT_EQ(*std::static_pointer_cast<QByteArray>(response.prepared), QByteArray::number(i));
    }
    // The downloads went as GETs over the lanes' own connections.
    EXPECT_EQ(backend.lastRequest()->method, QByteArray("GET"));

    TestBackend stranger(testbackend::TestCertificateAuthority::create());
    ASSERT_TRUE(stranger.listen());
    const HttpOutcome refused = blockingWait(session.send(bulkGet(stranger.baseURL().resolved(QUrl(QStringLiteral("/x"))))));
    const auto* error = std::get_if<NetworkError>(&refused);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NetworkError::secureConnectionFailed);
}
