#include "BackendClient/AuthRecords.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevMac/Account/BackendCredentialsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace BackendCredentialsStoreTests {
using namespace tev;
using Outcome = BackendCredentialsStore::RotatedSaveOutcome;

class CredentialsStore : public ::testing::Test {
protected:
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    BackendCredentialsStore store{keychain, QStringLiteral("Tev_Credentials_Test")};

    static BackendCredentials credentials(const QString& refresh)
    {
        return {QStringLiteral("access-") + refresh, refresh, Date::fromSecondsSince1970(1'900'000'000.5),
                Date::fromSecondsSince1970(1'899'999'000.25)};
    }
};

TEST_F(CredentialsStore, ReadsTellAMissingItemFromAnUnreadableOne)
{
    EXPECT_TRUE(std::holds_alternative<BackendCredentialsStore::Absent>(store.load()));

    ASSERT_EQ(keychain->add(store.itemKey(), QByteArray("not json"), KeychainAccessibility::afterFirstUnlockThisDeviceOnly), 0);
    auto garbage = store.load();
    ASSERT_TRUE(std::holds_alternative<BackendCredentialsStore::Unreadable>(garbage));
    EXPECT_EQ(std::get<BackendCredentialsStore::Unreadable>(garbage).status, -26275);

    keychain->scriptStatus(InMemoryKeychainStore::Operation::read, KeychainStatusCode::interactionNotAllowed);
    auto locked = store.load();
    ASSERT_TRUE(std::holds_alternative<BackendCredentialsStore::Unreadable>(locked));
    EXPECT_EQ(std::get<BackendCredentialsStore::Unreadable>(locked).status, -25308);
    EXPECT_EQ(BackendCredentialsStore::statusName(-25308), QStringLiteral("errSecInteractionNotAllowed"));
}

TEST_F(CredentialsStore, TheFirstSaveAddsTheItemAndLaterSavesUpdateItInPlace)
{
    ASSERT_TRUE(store.save(credentials("A")));
    EXPECT_EQ(keychain->accessibilityOf(store.itemKey()), KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    ASSERT_TRUE(store.save(credentials("B")));
    EXPECT_EQ(keychain->callCount(InMemoryKeychainStore::Operation::add), 1);
    EXPECT_EQ(store.storedCredentials(), credentials("B"));
    // Dates are seconds since 1970 with their fraction.
    const QJsonObject json = QJsonDocument::fromJson(keychain->dataOf(store.itemKey()).value()).object();
    EXPECT_DOUBLE_EQ(json.value(u"accessTokenExpiresAt").toDouble(), 1'900'000'000.5);
}

TEST_F(CredentialsStore, ARotationOnlyLandsWhileItsSessionIsStillTheCommittedOne)
{
    EXPECT_EQ(store.saveRotated(credentials("A1"), QStringLiteral("A0")), Outcome::saved); // nothing committed yet
    ASSERT_TRUE(store.commit(credentials("A")));
    EXPECT_EQ(store.saveRotated(credentials("B1"), QStringLiteral("B")), Outcome::superseded);
    EXPECT_EQ(store.saveRotated(credentials("A1"), QStringLiteral("A")), Outcome::saved);
    EXPECT_EQ(store.saveRotated(credentials("A2"), QStringLiteral("A")), Outcome::superseded); // A was spent
    EXPECT_EQ(store.saveRotated(credentials("A2"), QStringLiteral("A1")), Outcome::saved);

    store.clear();
    EXPECT_EQ(store.saveRotated(credentials("A3"), QStringLiteral("A2")), Outcome::superseded);
    EXPECT_FALSE(store.storedCredentials());
    store.clear(); // nothing left to delete: quietly fine

    ASSERT_TRUE(store.commit(credentials("C")));
    keychain->scriptStatus(InMemoryKeychainStore::Operation::update, KeychainStatusCode::ioFailure);
    EXPECT_EQ(store.saveRotated(credentials("C1"), QStringLiteral("C")), Outcome::failed);
    EXPECT_EQ(store.storedCredentials(), credentials("C"));
}

} // namespace BackendCredentialsStoreTests
