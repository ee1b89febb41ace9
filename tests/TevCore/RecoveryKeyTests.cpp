#include "Platform/Crypto/CryptoError.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tev;
using EM = EncryptionManager;

TEST(RecoveryKey, GeneratedKeysAreSixGroupsOfFourAlphabetSymbols)
{
    const QRegularExpression shape(QStringLiteral("^[A-HJ-NP-Z2-9]{4}(-[A-HJ-NP-Z2-9]{4}){5}$"));
    for (int i = 0; i < 50; ++i) {
        const QString key = EM::generateRecoveryKey();
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        EXPECT_EQ(EM::normalizedRecoveryKey(key), key);
    }
    // Only the low five bits pick the symbol.
    QByteArray entropy(24, '\0');
    entropy[0] = char(0x1F);
    entropy[1] = char(0xFF);
    entropy[2] = char(0x20);
    entropy[3] = char(0xE0);
    EXPECT_EQ(EM::recoveryKeyFromEntropy(entropy), "99AA-AAAA-AAAA-AAAA-AAAA-AAAA");
}

TEST(RecoveryKey, NormalisesWhatPeopleType)
{
    const struct {
        QString typed;
        QString canonical;
    } cases[] = {
        { QStringLiteral("abcd efgh-jklm\u2013npqr stuv\nwxyz"), "ABCD-EFGH-JKLM-NPQR-STUV-WXYZ" },
        { QStringLiteral("0O"), "QQ" },
        { QStringLiteral("\u0421\u0391"), "CA" },
        { QStringLiteral("I1"), "" },
        { QStringLiteral("\uff41\uff42\uff43\uff44"), "ABCD" },
        { QStringLiteral("ABCDE"), "ABCD-E" },
        { QStringLiteral("\u0430\u0432\u0441\u0435\u043d\u0458\u043a\u043c\u0440\u0455\u0442\u0445\u0443\u0437"), "ABCE-HJKM-PSTX-Y3" },
        { QStringLiteral("\u03bd\u03b6\u03bf\u051b\u051d\u04af\u2014\u2012"), "NZQQ-WY" },
        { QString(), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EM::normalizedRecoveryKey(c.typed), c.canonical) << c.typed.toStdString();
}

TEST(RecoveryKey, HashIgnoresSeparatorsAndCase)
{
    const QString key = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV-WXYZ");
    const QString hash = EM::recoveryKeyHash(key);
    EXPECT_EQ(hash.size(), 64);
    EXPECT_EQ(hash, hash.toLower());
    EXPECT_EQ(EM::recoveryKeyHash("ABCDEFGHJKLMNPQRSTUVWXYZ"), hash);
    EXPECT_EQ(EM::recoveryKeyHash("abcd-efgh-jklm-npqr-stuv-wxyz"), hash);
    EXPECT_NE(EM::recoveryKeyHash("ABCD-EFGH-JKLM-NPQR-STUV-WXY2"), hash);
    // Lower-case hex of SHA-256 over the symbols.
    EXPECT_EQ(EM::recoveryKeyHash("A"), "559aead08264d5795d3909718cdd05abd49572e84fe55590eef31a88a08fdffd");
}

// Three full-cost derivations: the rotation's KEK, and two openings.
TEST(RecoveryKey, RotationWrapsTheMEKForTheTypedKey)
{
    auto prepared = EM::prepareRecoveryKeyRotation();
    ASSERT_TRUE(prepared.ok());
    EXPECT_EQ(prepared->recoverySalt.size(), 16);
    EXPECT_EQ(prepared->recoveryKeyHash, EM::recoveryKeyHash(prepared->recoveryKey));
    const SecureBytes mek = EM::generateMEK();
    auto rotation = EM::completeRecoveryKeyRotation(*prepared, mek);
    ASSERT_TRUE(rotation.ok());
    EXPECT_EQ(rotation->recoveryWrappedMek.size(), 60);
    EXPECT_EQ(rotation->recoveryKey, prepared->recoveryKey);

    // The person types it back in lower case with spaces.
    const QString typed = prepared->recoveryKey.toLower().replace('-', ' ');
    const ZeroingPasswordBuffer buffer(EM::normalizedRecoveryKey(typed));
    auto opened = EM::unwrapMEK(rotation->recoveryWrappedMek, buffer, rotation->recoverySalt);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    EXPECT_EQ(*opened, mek);

    auto otherSalt = EM::unwrapMEK(rotation->recoveryWrappedMek, buffer, QByteArray(16, 's'));
    EXPECT_EQ(otherSalt.error().code, CryptoError::authenticationFailureCode);
}

class RecoveryKeyStash : public ::testing::Test {
protected:
    KeychainItemKey slotItem(const QString& slot) const { return { KeychainNamespace::tempRecoveryService(), "recoveryKey_" + slot }; }
    std::shared_ptr<InMemoryKeychainStore> store = std::make_shared<InMemoryKeychainStore>();
    EncryptionManager manager { QStringLiteral("Tev_StashTest"), {}, {}, store };
};

TEST_F(RecoveryKeyStash, ParksReadsAndDiscardsBySlot)
{
    EXPECT_TRUE(KeychainNamespace::tempRecoveryService().endsWith("_TempRecovery"));
    ASSERT_TRUE(manager.stashRecoveryKey("AAAA-BBBB", "me@example.com").ok());
    ASSERT_TRUE(manager.stashRecoveryKey("CCCC-DDDD", "me@example.com").ok());
    ASSERT_TRUE(manager.stashRecoveryKey("EEEE-FFFF", "me@example.com#pendingRotation").ok());
    EXPECT_EQ(store->itemCount(), 2);
    EXPECT_EQ(manager.stashedRecoveryKey("me@example.com"), QString("CCCC-DDDD"));
    EXPECT_EQ(store->accessibilityOf(slotItem("me@example.com")), KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    EXPECT_FALSE(manager.stashedRecoveryKey("unknown").has_value());

    manager.discardStashedRecoveryKey("me@example.com#pendingRotation");
    EXPECT_FALSE(manager.stashedRecoveryKey("me@example.com#pendingRotation").has_value());
    manager.discardAllStashedRecoveryKeys();
    EXPECT_EQ(store->itemCount(), 0);
}

TEST_F(RecoveryKeyStash, FailuresAndDamagedItems)
{
    // Not valid UTF-8 in the keychain: none.
    ASSERT_EQ(store->add(slotItem("bad"), QByteArray("\xff\xfe"), KeychainAccessibility::afterFirstUnlockThisDeviceOnly), 0);
    EXPECT_FALSE(manager.stashedRecoveryKey("bad").has_value());
    // A lone surrogate cannot be encoded.
    EXPECT_EQ(manager.stashRecoveryKey(QString(QChar(0xD800)), "s").error(), EncryptionError::invalidInput());

    // A locked keyring wrote nothing and keeps the key parked before.
    ASSERT_TRUE(manager.stashRecoveryKey("KEEP-THIS", "s").ok());
    store->scriptStatus(InMemoryKeychainStore::Operation::update, KeychainStatusCode::interactionNotAllowed);
    EXPECT_EQ(manager.stashRecoveryKey("NEW", "s").error(), EncryptionError::keychainError());
    EXPECT_EQ(manager.stashedRecoveryKey("s"), QString("KEEP-THIS"));

    // A conclusive failure removes the slot's item.
    EncryptionManager failing(QStringLiteral("Tev_StashTest"), {},
                              [](const KeychainItemKey&, QByteArrayView, KeychainAccessibility) { return KeychainStatusCode::duplicateItem; },
                              store);
    EXPECT_EQ(failing.stashRecoveryKey("NEW", "s").error(), EncryptionError::keychainError());
    EXPECT_FALSE(store->contains(slotItem("s")));
}
