#include "Platform/Security/InMemoryKeychainStore.h"
#include "Platform/Security/SecretServiceKeychainStore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tev;

namespace {

const QByteArray binary = QByteArray::fromHex("00ff10207f80fe0000c3a9");

bool hasItem(const QList<KeychainItemKey>& items, const KeychainItemKey& key)
{
    return items.contains(key);
}

// What every store must do, whatever holds the items.
void checkStoreContract(KeychainStore& store, const QString& service)
{
    const QString other = service + QStringLiteral("_Other");
    const KeychainItemKey a { service, QStringLiteral("a") };
    const KeychainItemKey b { service, QStringLiteral("b") };
    const KeychainItemKey c { other, QStringLiteral("a") };

    EXPECT_EQ(store.read(a).status, KeychainStatusCode::itemNotFound);
    EXPECT_EQ(store.exists(a), KeychainStatusCode::itemNotFound);
    EXPECT_EQ(store.update(a, "x"), KeychainStatusCode::itemNotFound);
    EXPECT_EQ(store.remove(a), KeychainStatusCode::itemNotFound);

    // The writer adds a missing item and updates an existing one; data is binary-safe.
    EXPECT_EQ(store.write(a, binary, KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    EXPECT_EQ(store.exists(a), KeychainStatusCode::success);
    EXPECT_EQ(store.read(a).value.toByteArray(), binary);
    EXPECT_EQ(store.add(a, "again", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::duplicateItem);
    EXPECT_EQ(store.write(a, "second", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    EXPECT_EQ(store.read(a).value.toByteArray(), QByteArray("second"));

    EXPECT_EQ(store.add(b, "b", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    EXPECT_EQ(store.add(c, "c", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    auto listed = store.items(service);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value.size(), 2);
    EXPECT_TRUE(hasItem(listed.value, a) && hasItem(listed.value, b));
    auto everything = store.items();
    ASSERT_TRUE(everything.ok());
    EXPECT_TRUE(hasItem(everything.value, a) && hasItem(everything.value, b) && hasItem(everything.value, c));

    // A service-wide delete leaves other services alone.
    EXPECT_EQ(store.removeAll(service), KeychainStatusCode::success);
    EXPECT_EQ(store.items(service).value.size(), 0);
    EXPECT_EQ(store.removeAll(service), KeychainStatusCode::itemNotFound);
    EXPECT_EQ(store.read(c).value.toByteArray(), QByteArray("c"));
    EXPECT_EQ(store.remove(c), KeychainStatusCode::success);
    EXPECT_EQ(store.exists(c), KeychainStatusCode::itemNotFound);
}

} // namespace

TEST(InMemoryKeychainStore, HonoursTheStoreContract)
{
    InMemoryKeychainStore store;
    checkStoreContract(store, QStringLiteral("Contract"));
}

TEST(InMemoryKeychainStore, UpdateKeepsTheAccessibilityOfTheCreatedItem)
{
    InMemoryKeychainStore store;
    const KeychainItemKey key { "S", "a" };
    ASSERT_EQ(store.add(key, "1", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    ASSERT_EQ(store.write(key, "2", KeychainAccessibility::whenUnlockedThisDeviceOnly), KeychainStatusCode::success);
    EXPECT_EQ(store.accessibilityOf(key), KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    EXPECT_EQ(store.dataOf(key), QByteArray("2"));
}

TEST(InMemoryKeychainStore, WriterUpdatesAgainWhenAConcurrentWriterCreatedTheItem)
{
    InMemoryKeychainStore store;
    const KeychainItemKey key { "S", "a" };
    ASSERT_EQ(store.add(key, "theirs", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    // The first update misses the item; the add then finds it.
    store.scriptStatus(InMemoryKeychainStore::Operation::update, KeychainStatusCode::itemNotFound);
    EXPECT_EQ(store.write(key, "ours", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    EXPECT_EQ(store.dataOf(key), QByteArray("ours"));
    EXPECT_EQ(store.callCount(InMemoryKeychainStore::Operation::update), 2);
}

TEST(KeychainStatus, KindsTellSuccessAndNotFoundFromEverythingElse)
{
    EXPECT_EQ(keychainStatusKind(KeychainStatusCode::success), KeychainStatusKind::success);
    EXPECT_EQ(keychainStatusKind(KeychainStatusCode::itemNotFound), KeychainStatusKind::notFound);
    for (KeychainStatus s : { KeychainStatusCode::duplicateItem, KeychainStatusCode::notAvailable,
                              KeychainStatusCode::interactionNotAllowed, KeychainStatusCode::ioFailure, KeychainStatus(-1) })
        EXPECT_EQ(keychainStatusKind(s), KeychainStatusKind::inconclusive) << s;
}

TEST(SecretServiceKeychainStore, WithoutASessionBusEveryCallFailsAndNothingIsWrittenElsewhere)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!saved.isEmpty())
        GTEST_SKIP() << "a session bus is present";
    // A bus address that cannot exist: the store must fail, never fall back to a file.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tev-no-bus");
    SecretServiceKeychainStore store;
    const KeychainItemKey key { "Tev_NoBus", "a" };
    EXPECT_EQ(store.write(key, "x", KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::notAvailable);
    EXPECT_EQ(store.read(key).status, KeychainStatusCode::notAvailable);
    EXPECT_EQ(store.exists(key), KeychainStatusCode::notAvailable);
    EXPECT_EQ(keychainStatusKind(store.remove(key)), KeychainStatusKind::inconclusive);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// These run inside a private session with its own gnome-keyring (with-keyring.sh); the
// ordinary run never touches the keyring of the person running the tests.
class RealKeyring : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TEV_REAL_KEYRING_TESTS"))
            GTEST_SKIP() << "runs only inside with-keyring.sh";
        ASSERT_TRUE(SecretServiceKeychainStore::isReachable()) << "no Secret Service in the private session";
        service = QStringLiteral("Tev_RealKeyring_%1").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override
    {
        if (!service.isEmpty()) {
            (void)store.removeAll(service);
            (void)store.removeAll(service + QStringLiteral("_Other"));
        }
    }
    SecretServiceKeychainStore store;
    QString service;
};

TEST_F(RealKeyring, HonoursTheStoreContract)
{
    checkStoreContract(store, service);
}

TEST_F(RealKeyring, WriterUpdatesAnExistingItemInPlace)
{
    const KeychainItemKey key { service, "mek" };
    ASSERT_EQ(store.write(key, QByteArray(32, '\x01'), KeychainAccessibility::afterFirstUnlockThisDeviceOnly), KeychainStatusCode::success);
    ASSERT_EQ(store.write(key, QByteArray(32, '\x02'), KeychainAccessibility::whenUnlockedThisDeviceOnly), KeychainStatusCode::success);
    auto listed = store.items(service);
    ASSERT_EQ(listed.value.size(), 1);
    EXPECT_EQ(store.read(key).value.toByteArray(), QByteArray(32, '\x02'));
}
