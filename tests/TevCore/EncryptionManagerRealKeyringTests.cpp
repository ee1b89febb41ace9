#include "EncryptionTestSupport.h"

#include "Platform/Security/SecretServiceKeychainStore.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"

#include <gtest/gtest.h>

using namespace tev;

// Runs only inside with-keyring.sh (a private session with its own gnome-keyring).
TEST(RealKeyring, MEKItemLifecycle)
{
    if (qEnvironmentVariableIsEmpty("TEV_REAL_KEYRING_TESTS"))
        GTEST_SKIP() << "runs only inside with-keyring.sh";
    ASSERT_TRUE(SecretServiceKeychainStore::isReachable());
    auto store = std::make_shared<SecretServiceKeychainStore>();
    EncryptionManager manager(KeychainNamespace::service(), {}, {}, store);
    encryptiontest::EncryptionEventLog eventLog;
    manager.setTelemetry(eventLog.sink());

    EXPECT_EQ(manager.probeMEKPresence(), EncryptionManager::MEKPresence::absent);
    const SecureBytes mek = EncryptionManager::generateMEK();
    ASSERT_TRUE(manager.storeMEK(mek).ok());
    EXPECT_TRUE(manager.hasMEK());
    EXPECT_EQ(*manager.loadMEK(), mek);

    // A second store replaces the data of the one item.
    const SecureBytes next = EncryptionManager::generateMEK();
    ASSERT_TRUE(manager.storeMEK(next).ok());
    EXPECT_EQ(*manager.loadMEK(), next);
    EXPECT_EQ(store->items(KeychainNamespace::service()).value.size(), 1);

    // A damaged value is removed on load.
    ASSERT_EQ(store->update({ KeychainNamespace::service(), EncryptionManager::mekKeychainKey }, QByteArray(31, 'x')), 0);
    EXPECT_FALSE(manager.loadMEK().has_value());
    EXPECT_EQ(manager.probeMEKPresence(), EncryptionManager::MEKPresence::absent);

    ASSERT_TRUE(manager.storeMEK(mek).ok());
    manager.clearMEK();
    EXPECT_FALSE(manager.hasMEK());
    EXPECT_EQ(eventLog.count("notification"), 5);
}
