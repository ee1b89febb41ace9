#include "BackendTestSupport.h"

#include "BackendClient/BackendDateParser.h"
#include "BackendClient/Sha256Hex.h"
#include "Platform/Crypto/Digest.h"

#include <QTest>

using namespace tev;
using namespace tev::testing;
using testbackend::Fault;

class PushChannel : public BackendFixture { };

TEST_F(PushChannel, WelcomesEachSocketAndTellsOnlyTheOtherDevicesOfACommit)
{
    const auto session = signIn();
    int sent = 0;
    QObject::connect(server.get(), &testbackend::TestBackend::pushed, server.get(), [&] { ++sent; });
    PushSocket mine(server->baseURL(), session.accessToken, "device-A");
    PushSocket other(server->baseURL(), server->issueSession(session.userId).accessToken, "device-B");
    ASSERT_TRUE(QTest::qWaitFor([&] { return mine.messages.size() == 1 && other.messages.size() == 1; }, 10000));
    EXPECT_EQ(mine.messages[0].value(QStringLiteral("kind")).toString(), QStringLiteral("welcome"));
    EXPECT_EQ(mine.messages[0].value(QStringLiteral("v")).toInt(), 1);
    EXPECT_TRUE(BackendDateParser::parseISO8601(mine.messages[0].value(QStringLiteral("server_time")).toString()));
    EXPECT_EQ(server->pushSocketCount(session.userId), 2);

    client->setDefaultExtraHeaders({{QStringLiteral("X-Device-Id"), QStringLiteral("device-A")}});
    const Uuid id = Uuid::create();
    const QByteArray blob(32, 'z');
    ASSERT_TRUE(run(client->uploadSyncBlob(blob, SyncEntityKind::Case::goal, id, 1, sha256Hex(Sha256::hash(blob)))));
    ASSERT_TRUE(run(client->commitSync(
        {Uuid::create(), {SyncCommitRequest::Entity::live({SyncEntityKind::Case::goal, id, 1, 0, 32, JSONValue()})}})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.messages.size() == 2; }, 10000));
    const QJsonObject invalidation = other.messages[1];
    EXPECT_EQ(invalidation.value(QStringLiteral("kind")).toString(), QStringLiteral("invalidation"));
    EXPECT_EQ(invalidation.value(QStringLiteral("user_id")).toString(), session.userId);
    EXPECT_EQ(invalidation.value(QStringLiteral("entity_ids")).toArray(), QJsonArray{id.lowercaseString()});
    EXPECT_EQ(invalidation.value(QStringLiteral("new_cursor")).toInteger(), 1);
    EXPECT_EQ(invalidation.value(QStringLiteral("sender_device_id")).toString(), QStringLiteral("device-A"));
    EXPECT_EQ(sent, 3) << "two welcomes and one invalidation: the committing device hears nothing of its own commit";
}

TEST_F(PushChannel, RefusesUpgradesWithoutAValidTokenOrWhenSwitchedTo)
{
    const auto session = signIn();
    PushSocket anonymous(server->baseURL(), QStringLiteral("not-a-token"), "device-A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return anonymous.failed; }, 10000));
    EXPECT_TRUE(anonymous.messages.isEmpty());

    server->injectFault(Fault::refuseUpgrade(503));
    PushSocket refused(server->baseURL(), session.accessToken, "device-A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.failed; }, 10000));
    EXPECT_EQ(server->pushSocketCount(session.userId), 0);
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/push")), 2);
    EXPECT_EQ(server->lastRequest()->header("X-Device-Id"), QByteArray("device-A"));
}
