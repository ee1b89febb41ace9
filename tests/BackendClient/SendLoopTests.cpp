#include "BackendTestSupport.h"

#include <QLoggingCategory>

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

namespace {
BackendRequest pullRequest(std::optional<BackendRetryPolicy> policy = std::nullopt)
{
    BackendRequest::Fields fields;
    fields.path = QStringLiteral("/sync/pull");
    fields.queryItems
        = {{QStringLiteral("since"), QStringLiteral("0")}, {QStringLiteral("limit"), QStringLiteral("10")}};
    fields.retryPolicy = policy;
    return BackendRequest(std::move(fields));
}
} // namespace

class SendLoop : public BackendFixture { };

TEST_F(SendLoop, SucceedsAgainstTheLoopbackBackendOverTls)
{
    signIn();
    auto page = run(client->pullSync(0, 500));
    ASSERT_TRUE(page) << page.error().caseName().toStdString();
    EXPECT_TRUE(page->entities.isEmpty());
    EXPECT_FALSE(page->hasMore);
    const auto request = server->lastRequest(QStringLiteral("/sync/pull"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->query, QStringLiteral("since=0&limit=500"));
}

TEST_F(SendLoop, RetriesTransientFailuresWithDoublingWaitsThenGivesUp)
{
    signIn();
    struct Case {
        const char* name;
        Fault fault;
        BackendRetryPolicy policy;
        std::vector<quint64> waits;
        int attempts;
    };
    const quint64 s = 1'000'000'000;
    const std::vector<Case> cases{
        {"dropped connection, default policy",
         Fault::drop(QStringLiteral("/sync/pull")),
         BackendRetryPolicy::defaultPolicy(),
         {1 * s, 2 * s},
         3},
        {"503, five attempts",
         Fault::respond(QStringLiteral("/sync/pull"), 503),
         {5, 3.0, 10.0},
         {3 * s, 6 * s, 10 * s, 10 * s},
         5},
        {"first wait above the cap",
         Fault::respond(QStringLiteral("/sync/pull"), 500),
         {3, 20.0, 10.0},
         {20 * s, 10 * s},
         3},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        waits.clear();
        server->clearRequests();
        c.fault.remaining = 10;
        server->injectFault(c.fault);
        auto outcome = run(client->sendRaw(pullRequest(c.policy)));
        server->clearFaults();
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.error().isRetryable());
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(static_cast<int>(telemetry->withMessage(QStringLiteral("GET /sync/pull")).size()), c.attempts);
        telemetry->breadcrumbs.clear();
    }
}

TEST_F(SendLoop, TimeOutIsRetriedAsTimedOutNotCancellation)
{
    signIn();
    server->injectFault(Fault::delay(QStringLiteral("/sync/pull"), 1500, 3));
    BackendRequest::Fields fields = pullRequest().fields();
    fields.timeout = 0.2;
    auto outcome = run(client->sendRaw(BackendRequest(fields)));
    ASSERT_FALSE(outcome);
    ASSERT_TRUE(outcome.error().is(BackendError::Case::transport));
    EXPECT_EQ(outcome.error().networkError()->code, NetworkError::timedOut);
    EXPECT_EQ(waits.size(), 2u);
    ASSERT_EQ(telemetry->captured.size(), 1u);
}

TEST_F(SendLoop, A503IsRetriedUntilItSucceedsButA429FailsAtOnce)
{
    signIn();
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 503));
    EXPECT_TRUE(run(client->pullSync(0, 10)));
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 2);

    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 429, R"({"error":{"message":"Slow down."}})"));
    auto limited = run(client->pullSync(0, 10));
    ASSERT_FALSE(limited);
    EXPECT_TRUE(limited.error().is(BackendError::Case::serverError));
    EXPECT_EQ(limited.error().statusCode(), 429);
    EXPECT_EQ(limited.error().localizedDescription(), QStringLiteral("Slow down."));
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 3);
}

TEST_F(SendLoop, CancellingDuringABackoffWaitEndsQuietly)
{
    signIn();
    CancellationToken token;
    onSleep = [&] { token.cancel(); };
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 503, {}, {}));
    auto outcome = run(client->sendRaw(pullRequest(), token));
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is(BackendError::Case::cancelled));
    EXPECT_FALSE(outcome.error().localizedDescription());
    EXPECT_TRUE(telemetry->captured.empty());

    CancellationToken already;
    already.cancel();
    const int before = server->requestCount();
    EXPECT_TRUE(run(client->sendRaw(pullRequest(), already)).error().is(BackendError::Case::cancelled));
    EXPECT_EQ(server->requestCount(), before);
}

TEST_F(SendLoop, OneRefreshAfterUnauthorizedEvenWithoutRetries)
{
    signIn();
    int refreshes = 0;
    installRefreshHandler(&refreshes);
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401));
    auto outcome = run(client->sendRaw(pullRequest(BackendRetryPolicy::noRetry())));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(waits.empty()) << "the repeat after a refresh does not wait";
    const auto attempts = telemetry->withMessage(QStringLiteral("GET /sync/pull"));
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[0].data.value(QStringLiteral("attempt")), QStringLiteral("1"));
    EXPECT_EQ(attempts[1].data.value(QStringLiteral("attempt")), QStringLiteral("2"));
    EXPECT_EQ(attempts[1].data.value(QStringLiteral("auth")), QStringLiteral("1"));
    const auto answered = telemetry->withMessage(QStringLiteral("GET /sync/pull → 200"));
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].data.value(QStringLiteral("status")), QStringLiteral("200"));
    EXPECT_TRUE(answered[0].data.contains(QStringLiteral("duration_ms")));

    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401, {}, {}));
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401, {}, {}));
    auto twice = run(client->sendRaw(pullRequest()));
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().is(BackendError::Case::unauthorized));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(SendLoop, UnauthorizedAnswersMapByCodeAndAuthorisation)
{
    struct Case {
        const char* body;
        bool requiresAuth;
        BackendError::Case expected;
        bool captured;
    };
    const std::vector<Case> cases{
        {R"({"error":{"code":"invalid_credentials"}})", false, BackendError::Case::invalidCredentials, false},
        {"", false, BackendError::Case::clientError, true},
        {R"({"error":{"code":"refresh_token_expired"}})", false, BackendError::Case::refreshTokenExpired, true},
        {R"({"error":{"code":"whatever"}})", false, BackendError::Case::unauthorized, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        telemetry->captured.clear();
        server->injectFault(Fault::respond(QStringLiteral("/auth/signin"), 401, QByteArray(c.body)));
        auto outcome = run(client->signIn(QStringLiteral("ada@example.com"), QByteArray("key")));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind(), c.expected);
        EXPECT_EQ(telemetry->captured.size(), c.captured ? 1u : 0u);
    }
    auto noCode = run(client->signIn(QStringLiteral("nobody@example.com"), QByteArray("key")));
    ASSERT_FALSE(noCode);
    EXPECT_EQ(noCode.error().localizedDescription(), QStringLiteral("Incorrect email or password."));
}

TEST_F(SendLoop, ReplayedSessionIsASecurityEventAndNotRefreshed)
{
    signIn();
    int refreshes = 0;
    installRefreshHandler(&refreshes);
    server->injectFault(
        Fault::respond(QStringLiteral("/sync/pull"), 401, R"({"error":{"code":"session_revoked_replay_detected"}})"));
    auto outcome = run(client->pullSync(0, 10));
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is(BackendError::Case::sessionReplayDetected));
    EXPECT_EQ(telemetry->security.size(), 1u);
    EXPECT_EQ(telemetry->captured.size(), 1u);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(SendLoop, BestEffortAndExpectedCodesAreNotReported)
{
    signIn();
    const QByteArray notFound = R"({"error":{"code":"not_found"}})";
    BackendRequest::Fields fields = pullRequest().fields();
    fields.isBestEffort = true;
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 404, notFound));
    EXPECT_FALSE(run(client->sendRaw(BackendRequest(fields))));
    EXPECT_TRUE(telemetry->captured.empty());

    fields.isBestEffort = false;
    fields.expectedErrorCodes = {QStringLiteral("not_found")};
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 404, notFound));
    EXPECT_FALSE(run(client->sendRaw(BackendRequest(fields))));
    EXPECT_TRUE(telemetry->captured.empty());

    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 404, R"({"error":{"code":"gone"}})"));
    EXPECT_FALSE(run(client->sendRaw(BackendRequest(fields))));
    EXPECT_EQ(telemetry->captured.size(), 1u);

    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 409));
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 403));
    EXPECT_TRUE(run(client->sendRaw(pullRequest())).error().is(BackendError::Case::syncConflict));
    EXPECT_TRUE(run(client->sendRaw(pullRequest())).error().is(BackendError::Case::forbidden));
    EXPECT_EQ(telemetry->captured.size(), 1u) << "403 and 409 are expected outcomes";
}

TEST_F(SendLoop, ReportedErrorsNameTheRouteNotTheIdentifier)
{
    signIn();
    const Uuid id = Uuid::create();
    auto outcome = run(client->fetchEntityVersions(id));
    ASSERT_TRUE(outcome);
    server->injectFault(Fault::respond(QStringLiteral("/sync/versions/"), 404,
                                       QStringLiteral(R"({"error":{"message":"No entity %1 at /sync/versions/%1"}})")
                                           .arg(id.lowercaseString())
                                           .toUtf8()));
    auto missing = run(client->fetchEntityVersions(id));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().localizedDescription()->contains(id.lowercaseString())) << "the caller keeps the id";
    ASSERT_EQ(telemetry->captured.size(), 1u);
    EXPECT_EQ(telemetry->captured[0].envelope()->message, QStringLiteral("No entity :id at /sync/versions/:id"));
    for (const auto& crumb : telemetry->breadcrumbs)
        EXPECT_FALSE(crumb.message.contains(id.lowercaseString())) << crumb.message.toStdString();
}

TEST_F(SendLoop, EmptySuccessBodyFailsDecodingButNotAPlainSend)
{
    signIn();
    server->injectFault(Fault::respond(QStringLiteral("/app-messages"), 200));
    auto decoded = run(client->fetchAppMessages());
    ASSERT_FALSE(decoded);
    EXPECT_TRUE(decoded.error().is(BackendError::Case::decoding));
    EXPECT_EQ(telemetry->captured.size(), 1u);

    server->injectFault(Fault::respond(QStringLiteral("/user/account"), 200, "not json"));
    EXPECT_TRUE(run(client->deleteAccount()));
}

TEST_F(SendLoop, RefreshesAheadOfExpiryWithinSixtySeconds)
{
    int refreshes = 0;
    installRefreshHandler(&refreshes);
    for (const auto& [lifetime, expectRefresh] : {std::pair{59.0, true}, std::pair{61.0, false}}) {
        SCOPED_TRACE(lifetime);
        refreshes = 0;
        auto session = server->createAccount(QStringLiteral("u%1@example.com").arg(lifetime), QByteArray("k"));
        auto credentials = credentialsFromTokens(session.accessToken, session.refreshToken, Date::now()).value();
        credentials.accessTokenLocalExpiresAt = Date::now().addingSeconds(lifetime);
        client->setCredentials(credentials);
        EXPECT_TRUE(run(client->pullSync(0, 10)));
        EXPECT_EQ(refreshes, expectRefresh ? 1 : 0);
    }
}

TEST_F(SendLoop, DefaultHeadersGiveWayToTheRequestsOwn)
{
    signIn();
    client->setDefaultExtraHeaders({{QStringLiteral("X-Device-Id"), QStringLiteral("A")},
                                    {QStringLiteral("X-TEV-Platform"), QStringLiteral("mac")}});
    BackendRequest::Fields fields = pullRequest().fields();
    fields.extraHeaders = {{QStringLiteral("X-Device-Id"), QStringLiteral("B")}};
    ASSERT_TRUE(run(client->sendRaw(BackendRequest(fields))));
    const auto request = server->lastRequest();
    int deviceHeaders = 0;
    for (const auto& [name, value] : request->headers)
        if (name.compare("X-Device-Id", Qt::CaseInsensitive) == 0)
            ++deviceHeaders;
    EXPECT_EQ(deviceHeaders, 1);
    EXPECT_EQ(request->header("X-Device-Id"), QByteArray("B"));
    EXPECT_EQ(request->header("X-TEV-Platform"), QByteArray("mac"));
}

TEST_F(SendLoop, CredentialsNeverReachLogsOrReports)
{
    const auto session = signIn();
    QStringList logged;
    static QStringList* sink = nullptr;
    sink = &logged;
    QLoggingCategory::setFilterRules(QStringLiteral("tev.backend.debug=true"));
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->append(message); });
    installRefreshHandler();
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401));
    server->injectFault(
        Fault::respond(QStringLiteral("/user/profile"), 400, R"({"error":{"code":"boom","message":"failed"}})"));
    EXPECT_TRUE(run(client->pullSync(0, 10)));
    EXPECT_FALSE(run(client->fetchUserProfile()));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const QString current = client->currentCredentials()->accessToken;
    QStringList secrets{session.accessToken, session.refreshToken, current, client->currentCredentials()->refreshToken};
    QStringList reported = logged;
    for (const auto& crumb : telemetry->breadcrumbs) {
        reported << crumb.message;
        for (const auto& value : crumb.data)
            reported << value;
    }
    for (const auto& error : telemetry->captured)
        reported << error.localizedDescription().value_or(QString());
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("Authorization: <redacted>")));
    for (const QString& line : reported)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret.left(40))) << line.toStdString();
}
