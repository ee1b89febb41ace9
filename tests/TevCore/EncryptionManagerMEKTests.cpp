#include "EncryptionTestSupport.h"

#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/EncryptionManager.h"

#include <gtest/gtest.h>

using namespace tev;
using Op = InMemoryKeychainStore::Operation;
using Presence = EncryptionManager::MEKPresence;

namespace {

constexpr KeychainStatus kLocked = KeychainStatusCode::interactionNotAllowed;

class MEKItemTest : public ::testing::Test {
protected:
    MEKItemTest() { manager->setTelemetry(eventLog.sink()); }

    std::unique_ptr<EncryptionManager> makeManager(EncryptionManager::PresenceStatusProvider provider = {},
                                                   EncryptionManager::KeychainWriter writer = {})
    {
        auto m = std::make_unique<EncryptionManager>(QStringLiteral("Tev_MEKTest"), std::move(provider), std::move(writer), store);
        m->setTelemetry(eventLog.sink());
        return m;
    }
    KeychainItemKey item() const { return { QStringLiteral("Tev_MEKTest"), EncryptionManager::mekKeychainKey }; }

    std::shared_ptr<InMemoryKeychainStore> store = std::make_shared<InMemoryKeychainStore>();
    encryptiontest::EncryptionEventLog eventLog;
    std::unique_ptr<EncryptionManager> manager = makeManager();
};

} // namespace

TEST_F(MEKItemTest, PresenceIsProbedOnceAndThenCached)
{
    EXPECT_FALSE(manager->hasMEK());
    EXPECT_FALSE(manager->hasMEK());
    EXPECT_EQ(store->callCount(Op::exists), 1);

    ASSERT_TRUE(manager->storeMEK(QByteArray(32, 'm')).ok());
    // A store makes presence unknown again, so the next question asks the keychain.
    EXPECT_TRUE(manager->hasMEK());
    EXPECT_TRUE(manager->hasMEK());
    EXPECT_EQ(store->callCount(Op::exists), 2);
    EXPECT_EQ(manager->probeMEKPresence(), Presence::present);
}

TEST_F(MEKItemTest, InconclusiveProbesLogOncePerRunOfTheSameStatus)
{
    QList<KeychainStatus> statuses { kLocked, kLocked, -25291, kLocked, 0, kLocked };
    int calls = 0;
    auto m = makeManager([&] { return statuses.at(calls++); });
    const QString a = QStringLiteral("warning:MEK presence probe inconclusive{status=-25308}");
    const QString b = QStringLiteral("warning:MEK presence probe inconclusive{status=-25291}");

    for (int i = 0; i < 4; ++i) {
        // Each hasMEK probes again: an inconclusive answer is never cached.
        EXPECT_FALSE(m->hasMEK());
    }
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(*eventLog.events, QStringList({ a, b, a }));

    // A conclusive probe re-arms the log even for a status seen before.
    EXPECT_EQ(m->probeMEKPresence(), Presence::present);
    EXPECT_EQ(m->probeMEKPresence(), Presence::unknown);
    EXPECT_EQ(*eventLog.events, QStringList({ a, b, a, a }));
}

TEST_F(MEKItemTest, PresenceFromStatus)
{
    EXPECT_EQ(EncryptionManager::presenceFromStatus(0), Presence::present);
    EXPECT_EQ(EncryptionManager::presenceFromStatus(-25300), Presence::absent);
    for (KeychainStatus s : { -25299, -25308, -1, 1 })
        EXPECT_EQ(EncryptionManager::presenceFromStatus(s), Presence::unknown) << s;
}

TEST_F(MEKItemTest, StoreCreatesOneItemAndUpdatesItInPlace)
{
    const QByteArray first(32, '\x01'), second(32, '\x02');
    ASSERT_TRUE(manager->storeMEK(first).ok());
    EXPECT_EQ(store->itemCount(), 1);
    EXPECT_EQ(store->accessibilityOf(item()), KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    EXPECT_EQ(*eventLog.events, QStringList({ "info:MEK stored in Keychain", "notification" }));

    ASSERT_TRUE(manager->storeMEK(second).ok());
    EXPECT_EQ(store->itemCount(), 1);
    EXPECT_EQ(manager->loadMEK()->toByteArray(), second);
    EXPECT_EQ(eventLog.count("notification"), 2);
}

TEST_F(MEKItemTest, ConclusiveStoreFailureClearsTheItemAndReportsInOrder)
{
    ASSERT_TRUE(manager->storeMEK(QByteArray(32, 'a')).ok());
    eventLog.events->clear();
    auto m = makeManager({}, [](const KeychainItemKey&, QByteArrayView, KeychainAccessibility) { return KeychainStatusCode::duplicateItem; });

    auto stored = m->storeMEK(QByteArray(32, 'b'));
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), EncryptionError::keychainError());
    EXPECT_EQ(stored.error().message, "Failed to access Keychain");
    EXPECT_EQ(*eventLog.events, QStringList({ "warning:MEK store in Keychain failed{status=-25299}",
                                         "info:MEK cleared from Keychain{status=0}", "notification",
                                         "error:mek_store_keychain_failed/keychain_error" }));
    EXPECT_FALSE(store->contains(item()));
}

// A locked or unreachable keyring wrote nothing; the MEK it already holds stays.
TEST_F(MEKItemTest, TransientStoreFailureKeepsTheExistingMEK)
{
    const QByteArray good(32, 'g');
    ASSERT_TRUE(manager->storeMEK(good).ok());
    EXPECT_TRUE(manager->hasMEK());
    eventLog.events->clear();

    for (KeychainStatus status : { kLocked, KeychainStatusCode::notAvailable, KeychainStatusCode::ioFailure }) {
        store->scriptStatus(Op::update, status);
        auto stored = manager->storeMEK(QByteArray(32, 'n'));
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error(), EncryptionError::keychainError());
        EXPECT_EQ(manager->loadMEK()->toByteArray(), good) << status;
    }
    EXPECT_EQ(eventLog.events->first(), "warning:MEK store in Keychain failed{status=-25308}");
    EXPECT_EQ(eventLog.count("notification"), 0);
    EXPECT_EQ(eventLog.count("error:mek_store_keychain_failed/keychain_error"), 3);
}

TEST_F(MEKItemTest, DamagedItemIsDeletedOnLoad)
{
    for (int size : { 31, 33, 0 }) {
        ASSERT_EQ(store->write(item(), QByteArray(size, 'x'), KeychainAccessibility::afterFirstUnlockThisDeviceOnly),
                  KeychainStatusCode::success);
        eventLog.events->clear();
        EXPECT_FALSE(manager->loadMEK().has_value()) << size;
        EXPECT_FALSE(store->contains(item()));
        EXPECT_EQ(*eventLog.events, QStringList({ "error:mek_length_invalid_session/mek_not_found",
                                             "info:MEK cleared from Keychain{status=0}", "notification" }));
    }
    // A missing item or an unreadable keyring: none, silently.
    eventLog.events->clear();
    EXPECT_FALSE(manager->loadMEK().has_value());
    store->scriptStatus(Op::read, kLocked);
    EXPECT_FALSE(manager->loadMEK().has_value());
    EXPECT_TRUE(eventLog.events->isEmpty());
}

TEST_F(MEKItemTest, ClearReportsItsStatusAndAlwaysNotifies)
{
    manager->clearMEK();
    store->scriptStatus(Op::remove, kLocked);
    manager->clearMEK();
    EXPECT_EQ(*eventLog.events, QStringList({ "info:MEK cleared from Keychain{status=-25300}", "notification",
                                         "warning:MEK clear from Keychain failed{status=-25308}", "notification" }));
}

TEST(EncryptionError, DescribesItself)
{
    EXPECT_EQ(EncryptionError::unsupportedVersion(2).message, "Unsupported encryption version: 2");
    EXPECT_EQ(EncryptionError::unsupportedVersion(255).message, "Unsupported encryption version: 255");
    EXPECT_EQ(EncryptionError::mekNotFound().message, "Master encryption key not found");
    EXPECT_EQ(EncryptionError::invalidInput().message, "Invalid input data for encryption");
}
