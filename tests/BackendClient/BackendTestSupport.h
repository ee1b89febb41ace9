#pragma once

#include "BackendClient/AuthRecords.h"
#include "BackendClient/BackendClient.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Network/NetworkSession.h"
#include "TestBackend.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Readable failure output for JSON comparisons.
inline void PrintTo(const QJsonObject& object, std::ostream* out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

namespace tev::testing {

struct Breadcrumb {
    QString category;
    QString message;
    BackendTelemetry::Data data;
};

// Keeps everything the client reports.
class RecordingTelemetry final : public BackendTelemetry {
public:
    void recordBreadcrumb(const QString& category, const QString& message, const Data& data) override
    {
        breadcrumbs.push_back({category, message, data});
    }
    void captureError(const BackendError& error) override { captured.push_back(error); }
    void captureSecurityEvent(const BackendError& error, BackendSecurityCategory) override
    {
        security.push_back(error);
    }

    std::vector<Breadcrumb> withMessage(const QString& message) const
    {
        std::vector<Breadcrumb> found;
        for (const auto& b : breadcrumbs)
            if (b.message == message)
                found.push_back(b);
        return found;
    }

    std::vector<Breadcrumb> breadcrumbs;
    std::vector<BackendError> captured;
    std::vector<BackendError> security;
};

inline QJsonObject golden(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// One process-wide authority: made once, trusted by this test process only.
inline const testbackend::TestCertificateAuthority& testAuthority()
{
    static const testbackend::TestCertificateAuthority authority = [] {
        auto created = testbackend::TestCertificateAuthority::create();
        created.trustInThisProcess();
        return created;
    }();
    return authority;
}

// A push socket as the application opens it, keeping what arrives.
struct PushSocket {
    QWebSocket socket;
    QList<QJsonObject> messages;
    bool failed = false;

    PushSocket(const QUrl& base, const QString& accessToken, const QByteArray& deviceId)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &socket,
                         [this] { failed = true; });
        QUrl url = base;
        url.setScheme(QStringLiteral("wss"));
        url.setPath(QStringLiteral("/sync/push"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
        request.setRawHeader("X-Device-Id", deviceId);
        socket.open(request);
    }
};

// A client talking to a fresh loopback backend. Waits are recorded, never slept; jitter
// is 1 so the recorded waits are the policy's own.
class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<testbackend::TestBackend>(testAuthority(), backendOptions());
        ASSERT_TRUE(server->listen());
        client = std::make_unique<BackendClient>(configuration());
    }

    virtual testbackend::TestBackend::Options backendOptions() { return {}; }

    BackendClient::Configuration configuration()
    {
        BackendClient::Configuration c;
        c.baseURL = server->baseURL();
        c.session = &network;
        c.clientVersion = QStringLiteral("1.4.2+87");
        c.clientPlatform = QStringLiteral("ios");
        c.telemetry = telemetry;
        c.sleeper = [this](quint64 nanoseconds, CancellationToken token) -> QCoro::Task<bool> {
            waits.push_back(nanoseconds);
            if (onSleep)
                onSleep();
            co_return !token.isCancelled();
        };
        c.jitter = [] { return 1.0; };
        return c;
    }

    template <class T>
    T run(QCoro::Task<T>&& task)
    {
        return blockingWait(std::move(task));
    }

    // A signed-in account whose session the client holds.
    testbackend::TestBackend::Session signIn(const QString& email = QStringLiteral("ada@example.com"))
    {
        auto session = server->createAccount(email, QByteArray("auth-key-bytes"));
        client->setCredentials(credentialsFromTokens(session.accessToken, session.refreshToken, Date::now()).value());
        return session;
    }

    // The refresh handler the account session installs: the refresh call, then new
    // credentials from the answer.
    void installRefreshHandler(int* calls = nullptr)
    {
        client->setRefreshHandler([this, calls](BackendCredentials starting,
                                                CancellationToken) -> QCoro::Task<BackendClient::RefreshOutcome> {
            if (calls)
                ++*calls;
            auto refreshing = client->refreshSession(starting.refreshToken);
            BackendResult<AuthSessionResponse> answer = co_await std::move(refreshing);
            if (!answer)
                co_return AnyError::backend(answer.error());
            auto credentials = credentialsFromTokens(answer->accessToken, answer->refreshToken, Date::now());
            if (!credentials)
                co_return AnyError::other(credentials.error());
            co_return credentials.value();
        });
    }

    NetworkSession network;
    std::shared_ptr<RecordingTelemetry> telemetry = std::make_shared<RecordingTelemetry>();
    std::vector<quint64> waits;
    std::function<void()> onSleep;
    std::unique_ptr<testbackend::TestBackend> server;
    std::unique_ptr<BackendClient> client;
};

} // namespace tev::testing
