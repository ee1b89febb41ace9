#include "PullTestSupport.h"

#include "BackendClient/BackendDateParser.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Sync/SyncPushListener.h"

#include <QTest>

namespace PushTests {
using namespace tev;
using namespace tev::synctest;

TEST(PushEnvelope, DecodesEachKindAndSortsOutWhatItCannotRead)
{
    const auto decode = [](const char* text) { return decodeSyncPushEnvelope(QByteArray(text)); };
    const auto welcome = decode(R"({"v":1,"kind":"welcome","server_time":"2026-12-17T10:00:00.250Z","extra":[1]})");
    ASSERT_TRUE(welcome && std::holds_alternative<SyncPushWelcome>(*welcome));
    EXPECT_DOUBLE_EQ(std::get<SyncPushWelcome>(*welcome).serverTime.secondsSince2001(),
                     BackendDateParser::parseISO8601(u"2026-12-17T10:00:00Z").value().secondsSince2001() + 0.25);

    const auto invalidation =
        decode(R"({"v":1,"kind":"invalidation","user_id":"u","entity_ids":[],"new_cursor":42,"sender_device_id":null,)"
               R"("emitted_at":"2026-12-17T10:00:00Z"})");
    ASSERT_TRUE(invalidation && std::holds_alternative<SyncPushInvalidation>(*invalidation));
    EXPECT_EQ(std::get<SyncPushInvalidation>(*invalidation).newCursor, 42);
    EXPECT_FALSE(std::get<SyncPushInvalidation>(*invalidation).senderDeviceId);

    struct Case {
        const char* text;
        std::optional<SyncPushEnvelope> expected;
    };
    const QByteArray v2 = R"({"v":2,"kind":"invalidation"})";
    const QByteArray noTime = R"({"v":1,"kind":"welcome"})";
    const Case cases[] = {
        {v2.constData(), SyncPushUnknown{QStringLiteral("invalidation"), v2}},
        {R"({"v":1,"kind":"Welcome"})", SyncPushUnknown{QStringLiteral("Welcome"), R"({"v":1,"kind":"Welcome"})"}},
        {noTime.constData(), SyncPushDecodeFailure{QStringLiteral("welcome"), noTime.size()}},
        {R"({"v":1,"kind":"invalidation","user_id":"u","entity_ids":[],"new_cursor":"4","emitted_at":"2026-12-17T10:00:00Z"})",
         SyncPushDecodeFailure{QStringLiteral("invalidation"), 112}},
        {R"({"v":1,"kind":"control","type":"maintenance"})", SyncPushDecodeFailure{QStringLiteral("control"), 45}},
        {R"({"kind":"welcome"})", std::nullopt},
        {R"({"v":"1","kind":"welcome"})", std::nullopt},
        {R"({"v":1})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.text), c.expected) << c.text;
}

// A listener over the loopback backend with a virtual clock; its sync requests are recorded.
struct PushRig {
    TestSleepClock clock;
    std::vector<SyncPullForce> requests;
    int refreshes = 0;
    bool refreshSucceeds = true;
    NetworkPathStatus network = NetworkPathStatus::online;
    std::unique_ptr<SyncPushListener> listener;

    PushRig(testbackend::TestBackend& server, Device& device, std::function<void(SyncPullForce)> onRequest = {})
    {
        SyncPushListenerDependencies deps;
        BackendClient* client = device.client.get();
        deps.accessToken = [client]() -> QCoro::Task<std::optional<QString>> {
            const auto credentials = client->currentCredentials();
            co_return credentials ? std::optional<QString>(credentials->accessToken) : std::nullopt;
        };
        deps.isFullAccount = [] { return true; };
        deps.networkStatus = [this] { return network; };
        deps.refreshSession = [this]() -> QCoro::Task<bool> {
            ++refreshes;
            co_return refreshSucceeds;
        };
        deps.requestSync = [this, onRequest](SyncPullForce force) {
            requests.push_back(force);
            if (onRequest)
                onRequest(force);
        };
        deps.deviceId = [] { return std::optional<QString>(QStringLiteral("device-b")); };
        deps.baseURL = [&server] { return server.baseURL(); };
        deps.clock = &clock;
        deps.jitter = [] { return 1.0; };
        deps.telemetry = device.telemetry;
        listener = std::make_unique<SyncPushListener>(std::move(deps));
    }

    bool reaches(SyncPushConnectionState state)
    {
        return QTest::qWaitFor([&] { return listener->connectionState() == state; }, 5000);
    }
};

using PushListener = SyncFixture;

TEST_F(PushListener, AnEditOnOneDeviceReachesTheOtherThroughAnInvalidationAndAPull)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto& pull = pullOf(*b);
    int pulls = 0;
    PushRig rig(*server, *b, [&](SyncPullForce force) {
        if (force.forcesPull(cursorOf(*b)))
            [](SyncPullService* pull, int* pulls) -> QCoro::Task<> {
                auto running = pull->runPull(true);
                (void)co_await std::move(running);
                ++*pulls;
            }(&pull, &pulls);
    });
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests[0], SyncPullForce::always());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulls == 1; }, 5000));

    auto todo = addTodo(*a, QStringLiteral("from a"));
    ASSERT_TRUE(a->cycle().ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.requests.size() >= 2; }, 5000));
    EXPECT_EQ(rig.requests.back(), SyncPullForce::unlessCovered(server->cursor(account.userId)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->services->todos().todoRowIncludingDeleted(*todo->id()).value() != nullptr; }, 5000));

    rig.listener->stop();
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::idle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->pushSocketCount(account.userId) == 0; }, 5000));
}

TEST_F(PushListener, RefusedUpgradesBackOffSuspendOrRefreshOnce)
{
    auto b = device(QStringLiteral("b"));
    PushRig rig(*server, *b);

    // Any other refusal: reconnect after 1 s, then 2 s, then 4 s (base doubling).
    server->injectFault(testbackend::Fault::refuseUpgrade(500, 2));
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::reconnecting));
    EXPECT_EQ(rig.listener->currentReconnectDelay(), 2.0);
    rig.clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::reconnecting);
    rig.clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.listener->currentReconnectDelay() == 4.0; }, 5000));
    rig.clock.advance(std::chrono::milliseconds(2000));
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    // The base goes back to 1 s once the welcomed channel has lived to its first ping.
    EXPECT_EQ(rig.listener->currentReconnectDelay(), 4.0);
    rig.clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.listener->currentReconnectDelay() == 1.0; }, 5000));
    rig.listener->stop();

    // 503: suspended for exactly five minutes.
    server->injectFault(testbackend::Fault::refuseUpgrade(503));
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::suspended));
    rig.clock.advance(std::chrono::seconds(299));
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::suspended);
    rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    rig.listener->stop();

    // 403: suspended with no timer.
    server->injectFault(testbackend::Fault::refuseUpgrade(403));
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::suspended));
    EXPECT_FALSE(rig.listener->hasPendingReconnect());
    rig.listener->stop();

    // 401: one session refresh, then straight back.
    server->injectFault(testbackend::Fault::refuseUpgrade(401));
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    EXPECT_EQ(rig.refreshes, 1);
    rig.listener->stop();

    // Every decision leaves a breadcrumb with the state of the moment.
    const auto& telemetry = *b->telemetry;
    const auto scheduled = telemetry.withMessage(QStringLiteral("Scheduling reconnect"));
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].category, QStringLiteral("sync-push"));
    EXPECT_EQ(scheduled[0].data.value(QStringLiteral("delay")).toString(), QStringLiteral("1.00"));
    EXPECT_EQ(scheduled[1].data.value(QStringLiteral("delay")).toString(), QStringLiteral("2.00"));
    EXPECT_EQ(scheduled[0].data.value(QStringLiteral("reason")).toString(), QStringLiteral("receive_error"));
    EXPECT_EQ(scheduled[0].data.value(QStringLiteral("state")).toString(), QStringLiteral("reconnecting"));
    for (const char* message : {"WS upgrade 503 — sync-push disabled or unavailable; suspending 5 min",
                                "WS upgrade 403 — full-account-only endpoint; suspending", "WS upgrade 401"}) {
        const auto found = telemetry.withMessage(QString::fromUtf8(message));
        ASSERT_EQ(found.size(), 1u) << message;
        EXPECT_EQ(found[0].level, CrashLevel::Warning) << message;
    }
    EXPECT_EQ(telemetry.withMessage(QStringLiteral("WS post-401 refresh succeeded — reconnecting")).size(), 1u);
    const auto connecting = telemetry.withMessage(QStringLiteral("Connecting"));
    ASSERT_FALSE(connecting.empty());
    EXPECT_EQ(connecting[0].data.value(QStringLiteral("delay")).toString(), QStringLiteral("1.0"));
    EXPECT_EQ(telemetry.withMessage(QStringLiteral("Welcome received")).size(), 3u);
    EXPECT_EQ(telemetry.withMessage(QStringLiteral("stop() called")).size(), 4u);
}

TEST_F(PushListener, SleepAndOfflineSuspendAndComingBackReconnects)
{
    auto b = device(QStringLiteral("b"));
    PushRig rig(*server, *b);
    rig.network = NetworkPathStatus::offline;
    rig.listener->start();
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::suspended);

    rig.network = NetworkPathStatus::online;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange));
    rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));

    rig.listener->suspendForBackground();
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::suspended);
    // Paused for sleep, the network's return does not reconnect; waking does.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevNetworkStatusDidChange));
    EXPECT_FALSE(rig.listener->hasPendingReconnect());
    rig.listener->resumeForForeground();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    rig.listener->stop();
}

TEST_F(PushListener, AnOversizeMessageBreaksTheChannelAndOnlyAChannelThatStaysUpResetsTheBackoff)
{
    auto b = device(QStringLiteral("b"));
    PushRig rig(*server, *b);
    rig.listener->start();
    ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected));
    // A welcome, then a message far beyond what an envelope needs, again and again: each one
    // breaks the channel, and the base delay keeps doubling across the welcomes.
    const QByteArray oversize(SyncPushListener::maxMessageBytes + 1, 'x');
    double wait = 1.0;
    for (double base : {2.0, 4.0, 8.0}) {
        server->pushRaw(account.userId, oversize);
        ASSERT_TRUE(rig.reaches(SyncPushConnectionState::reconnecting)) << base;
        EXPECT_EQ(rig.listener->currentReconnectDelay(), base);
        rig.clock.advance(std::chrono::milliseconds(qint64(wait * 1000)));
        ASSERT_TRUE(rig.reaches(SyncPushConnectionState::connected)) << base;
        wait = base;
    }
    EXPECT_EQ(rig.requests.size(), 4u); // one forced sync per welcome
    // A message of the largest size taken is read (and dropped as undecodable).
    server->pushRaw(account.userId, QByteArray(SyncPushListener::maxMessageBytes, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !b->telemetry->withMessage(QStringLiteral("Drop message — undecodable envelope")).empty();
    }, 5000));
    EXPECT_EQ(rig.listener->connectionState(), SyncPushConnectionState::connected);
    // Up until its first ping: the base is back to one second.
    rig.clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.listener->currentReconnectDelay() == 1.0; }, 5000));
    rig.listener->stop();
}

} // namespace PushTests
