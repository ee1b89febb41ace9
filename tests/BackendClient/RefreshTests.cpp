#include "BackendTestSupport.h"

#include "Platform/Async/Wake.h"

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

namespace {

BackendCredentials credentials(const QString& access, const QString& refresh)
{
    return BackendCredentials{access, refresh, Date::now().addingSeconds(3600), std::nullopt};
}

// A refresh handler the test completes by hand.
struct ManualRefresh {
    int calls = 0;
    std::shared_ptr<detail::WakeState> release = std::make_shared<detail::WakeState>();
    BackendClient::RefreshOutcome outcome = AnyError::cancellation();
    bool sawCancellation = false;

    BackendClient::RefreshHandler handler()
    {
        return [this](BackendCredentials, CancellationToken token) -> QCoro::Task<BackendClient::RefreshOutcome> {
            ++calls;
            auto wake = release;
            co_await detail::WakeAwaiter(wake);
            sawCancellation = token.isCancelled();
            co_return outcome;
        };
    }
};

QCoro::Task<std::vector<BackendResult<BackendCredentials>>> refreshTogether(BackendClient& client, int count,
                                                                            std::function<void()> meanwhile)
{
    std::vector<QCoro::Task<BackendResult<BackendCredentials>>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(client.refreshIfPossible());
    meanwhile();
    std::vector<BackendResult<BackendCredentials>> results;
    for (auto& task : tasks) {
        // A named result: GCC 12 mishandles a co_await inside a call's arguments.
        BackendResult<BackendCredentials> result = co_await std::move(task);
        results.push_back(std::move(result));
    }
    co_return results;
}

} // namespace

class Refresh : public BackendFixture { };

TEST_F(Refresh, TenConcurrentUnauthorizedAnswersShareOneRefresh)
{
    signIn();
    int refreshes = 0;
    installRefreshHandler(&refreshes);
    for (int i = 0; i < 10; ++i)
        server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401));
    // The refresh answers late, so on a slow machine too all ten 401s come while it runs.
    server->injectFault(Fault::delay(QStringLiteral("/auth/refresh"), 1500));
    auto all = [](BackendClient& c) -> QCoro::Task<int> {
        std::vector<QCoro::Task<BackendResult<SyncPullResponse>>> pulls;
        for (int i = 0; i < 10; ++i)
            pulls.push_back(c.pullSync(0, 10));
        int ok = 0;
        for (auto& pull : pulls) {
            BackendResult<SyncPullResponse> page = co_await std::move(pull);
            ok += page.ok() ? 1 : 0;
        }
        co_return ok;
    };
    EXPECT_EQ(run(all(*client)), 10);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/refresh")), 1);
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/pull")), 20);
    const QByteArray bearer = "Bearer " + client->currentCredentials()->accessToken.toLatin1();
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/pull"))->header("Authorization"), bearer);

    // A 401 for the old token after that refresh ended starts a second one.
    server->injectFault(Fault::respond(QStringLiteral("/sync/pull"), 401));
    EXPECT_TRUE(run(client->pullSync(0, 10)));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(Refresh, SessionChangesWhileTheHandlerRunsDecideWhatWaitersGet)
{
    struct Case {
        const char* name;
        std::optional<BackendCredentials> setMeanwhile;
        BackendError::Case waitersFail; // when the expected outcome is a failure
        bool waitersSucceed;
        QString installedAccess;
        bool cancelled;
    };
    const auto old = credentials(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
    const auto fresh = credentials(QStringLiteral("new-access"), QStringLiteral("new-refresh"));
    const auto other = credentials(QStringLiteral("other-access"), QStringLiteral("other-refresh"));
    const std::vector<Case> cases{
        {"signed out", std::nullopt, BackendError::Case::unauthorized, false, QString(), true},
        {"another session", other, BackendError::Case::unauthorized, true, QStringLiteral("other-access"), true},
        {"the same session again", old, BackendError::Case::unauthorized, true, QStringLiteral("new-access"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client = std::make_unique<BackendClient>(configuration());
        telemetry->breadcrumbs.clear();
        ManualRefresh manual;
        manual.outcome = fresh;
        int terminalCalls = 0;
        client->setOnTerminalAuthFailure([&](const AnyError&, const QString&) { ++terminalCalls; });
        client->setRefreshHandler(manual.handler());
        client->setCredentials(old);
        auto results = run(refreshTogether(*client, 3, [&] {
            client->setCredentials(c.setMeanwhile);
            manual.release->fire();
        }));
        EXPECT_EQ(manual.calls, 1);
        EXPECT_EQ(manual.sawCancellation, c.cancelled);
        EXPECT_EQ(terminalCalls, 0);
        for (const auto& result : results) {
            ASSERT_EQ(result.ok(), c.waitersSucceed);
            if (result) {
                EXPECT_EQ(result.value().accessToken, c.installedAccess);
            } else {
                EXPECT_EQ(result.error().kind(), c.waitersFail);
            }
        }
        EXPECT_EQ(client->currentCredentials() ? client->currentCredentials()->accessToken : QString(),
                  c.installedAccess);
        const auto dropped = telemetry->withMessage(
            QStringLiteral("refreshIfPossible: session changed during refresh → result dropped"));
        EXPECT_EQ(dropped.size(), c.setMeanwhile && c.cancelled ? 1u : 0u);
        if (!dropped.empty()) {
            EXPECT_EQ(dropped[0].data.value(QStringLiteral("outcome")), QStringLiteral("success"));
        }
    }
}

TEST_F(Refresh, TerminalFailureReachesTheHandlerOnceAndTransientOnesLeaveTheSession)
{
    const auto old = credentials(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
    struct Case {
        const char* name;
        AnyError failure;
        BackendError::Case classified;
        int terminalCalls;
    };
    const std::vector<Case> cases{
        {"expired refresh token", AnyError::backend(BackendError::plain(BackendError::Case::refreshTokenExpired)),
         BackendError::Case::refreshFailed, 1},
        {"timed out", AnyError::backend(BackendError::transport({NetworkError::timedOut, QStringLiteral("timed out")})),
         BackendError::Case::refreshUnavailable, 0},
        {"wrapped terminal failure",
         AnyError::backend(BackendError::refreshUnavailable(
             AnyError::backend(BackendError::plain(BackendError::Case::invalidCredentials)))),
         BackendError::Case::refreshFailed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client = std::make_unique<BackendClient>(configuration());
        ManualRefresh manual;
        manual.outcome = c.failure;
        std::vector<QString> terminalTokens;
        client->setOnTerminalAuthFailure([&](const AnyError& error, const QString& token) {
            terminalTokens.push_back(token);
            EXPECT_EQ(error.origin(), c.failure.origin()) << "the handler's error as it was thrown";
        });
        client->setRefreshHandler(manual.handler());
        client->setCredentials(old);
        auto results = run(refreshTogether(*client, 4, [&] { manual.release->fire(); }));
        for (const auto& result : results) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), c.classified);
        }
        EXPECT_EQ(static_cast<int>(terminalTokens.size()), c.terminalCalls);
        if (!terminalTokens.empty()) {
            EXPECT_EQ(terminalTokens[0], QStringLiteral("old-access"));
        }
        EXPECT_EQ(client->currentCredentials(), old);
    }
}

TEST_F(Refresh, WithoutAHandlerOrWhileSigningOutThereIsNoRefresh)
{
    client->setCredentials(credentials(QStringLiteral("a"), QStringLiteral("r")));
    auto none = run(client->refreshNow());
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().is(BackendError::Case::unauthorized));
    const auto crumbs = telemetry->withMessage(
        QStringLiteral("refreshIfPossible: no-handler / no-credentials path → throw unauthorized"));
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_EQ(crumbs[0].data.value(QStringLiteral("hasHandler")), QStringLiteral("0"));
    EXPECT_EQ(crumbs[0].data.value(QStringLiteral("hasCredentials")), QStringLiteral("1"));

    ManualRefresh manual;
    client->setRefreshHandler(manual.handler());
    client->setCredentials(std::nullopt);
    EXPECT_TRUE(run(client->refreshNow()).error().is(BackendError::Case::unauthorized));
    EXPECT_EQ(manual.calls, 0);
    EXPECT_EQ(telemetry->withMessage(QStringLiteral("refreshIfPossible: short-circuit during sign-out")).size(), 1u);
}

TEST_F(Refresh, SeedingInstallsStoredCredentialsOnlyBeforeAnySessionWasSet)
{
    const auto stored = credentials(QStringLiteral("stored"), QStringLiteral("r1"));
    EXPECT_TRUE(client->seedCredentialsIfUnset(stored));
    EXPECT_FALSE(client->seedCredentialsIfUnset(credentials(QStringLiteral("later"), QStringLiteral("r2"))));

    auto fresh = std::make_unique<BackendClient>(configuration());
    fresh->setCredentials(std::nullopt);
    EXPECT_FALSE(fresh->seedCredentialsIfUnset(stored)) << "a sign-out counts as a session set";
    EXPECT_FALSE(fresh->currentCredentials());
}

TEST_F(Refresh, TheRefreshCallRotatesTokensAndASpentTokenIsAReplay)
{
    const auto session = signIn();
    installRefreshHandler();
    auto refreshed = run(client->refreshNow());
    ASSERT_TRUE(refreshed);
    EXPECT_NE(refreshed->refreshToken, session.refreshToken);
    EXPECT_FALSE(refreshed->refreshToken.isEmpty());
    EXPECT_EQ(refreshed->accessToken, client->currentCredentials()->accessToken);
    EXPECT_FALSE(refreshed->accessToken.isEmpty());
    const auto request = server->lastRequest(QStringLiteral("/auth/refresh"));
    EXPECT_EQ(request->header("Authorization"), "Bearer " + session.refreshToken.toLatin1());
    EXPECT_FALSE(request->header("Content-Type"));
    EXPECT_TRUE(request->body.isEmpty());
    EXPECT_TRUE(refreshed->accessTokenLocalExpiresAt.has_value());

    auto replay = run(client->refreshSession(session.refreshToken));
    ASSERT_FALSE(replay);
    EXPECT_TRUE(replay.error().is(BackendError::Case::sessionReplayDetected));
    EXPECT_EQ(telemetry->security.size(), 1u);
}

TEST_F(Refresh, ALostRefreshAnswerIsNotSentAgain)
{
    const auto session = signIn();
    installRefreshHandler();
    int terminalCalls = 0;
    client->setOnTerminalAuthFailure([&](const AnyError&, const QString&) { ++terminalCalls; });
    server->injectFault(Fault::loseAnswer(QStringLiteral("/auth/refresh")));
    auto outcome = run(client->refreshNow());
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is(BackendError::Case::refreshUnavailable));
    EXPECT_EQ(server->requestCount(QStringLiteral("/auth/refresh")), 1) << "a second send would be taken for a replay";
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(terminalCalls, 0);
    EXPECT_TRUE(telemetry->security.empty());
}
