#include "Argon2Local/Argon2id.h"
#include "Platform/Async/BlockingWait.h"
#include "Platform/Crypto/CryptoError.h"
#include "TevCore/EncryptionManager.h"

#include <gtest/gtest.h>

using namespace tev;
using EM = EncryptionManager;

namespace {
const QByteArray salt16 = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
}

// Full-cost derivations (64 MiB, three passes) are kept to a handful.
TEST(KeyDerivation, ComposedAndDecomposedPasswordsDeriveTheSameKeys)
{
    const QString composed = QStringLiteral("caf\u00e9 cr\u00e8me");
    const QString decomposed = QStringLiteral("cafe\u0301 cre\u0300me");
    auto fromText = EM::deriveKey(composed, salt16);
    auto fromBuffer = EM::deriveKey(ZeroingPasswordBuffer(decomposed), salt16);
    ASSERT_TRUE(fromText.ok() && fromBuffer.ok());
    EXPECT_EQ(fromText->size(), 32u);
    EXPECT_EQ(*fromText, *fromBuffer);

    // It is Argon2id over the NFC UTF-8 bytes with the fixed costs.
    auto raw = Argon2id::hash(composed.toUtf8(), salt16, 65536, 3, 4, 32);
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(fromText->toByteArray(), *raw);

    const SecureBytes auth = EM::deriveAuthKey(*fromText);
    const SecureBytes wrap = EM::deriveWrapKey(*fromText);
    EXPECT_EQ(auth.size(), 32u);
    EXPECT_FALSE(auth == wrap);
    EXPECT_FALSE(auth == *fromText);
    EXPECT_FALSE(wrap == *fromText);
    EXPECT_EQ(EM::deriveAuthKey(*fromBuffer), auth);
}

TEST(KeyDerivation, BackgroundFormMatchesAndAcceptsTheEmptyPassword)
{
    auto buffer = std::make_shared<const ZeroingPasswordBuffer>(QString());
    auto background = blockingWait(EM::deriveKeyAsync(buffer, salt16));
    auto foreground = EM::deriveKey(QString(), salt16);
    ASSERT_TRUE(background.ok()) << background.error().message.toStdString();
    ASSERT_TRUE(foreground.ok());
    EXPECT_EQ(*background, *foreground);
}

TEST(KeyDerivation, EmptySaltFailsWithTheArgon2ErrorInBothForms)
{
    auto sync = EM::deriveKey(QStringLiteral("pw"), QByteArray());
    auto async = blockingWait(EM::deriveKeyAsync(std::make_shared<const ZeroingPasswordBuffer>(QStringLiteral("pw")), QByteArray()));
    for (const auto* result : { &sync, &async }) {
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error().message, "Salt is too short");
        EXPECT_EQ(Argon2Error::from(result->error())->code, -6);
    }
}

// Cross-checked with an independent HMAC implementation of RFC 5869.
TEST(KeyDerivation, SubKeysAreHkdfWithEmptySaltAndTheirLabels)
{
    const QByteArray zeros(32, '\0');
    EXPECT_EQ(EM::deriveAuthKey(zeros).toByteArray().toHex(), "1178b76678d2528b162d35b77993775f9465a56ce269e635f55ea2b87e0474f9");
    EXPECT_EQ(EM::deriveWrapKey(zeros).toByteArray().toHex(), "9f2680a1dd1a975cbf656c6b9870c0ecc15d04ec86ae4e786e3119766dd2e00e");
}

TEST(MEKWrap, WrapsTo60FreshBytesAndOpensOnlyUnderItsKey)
{
    const SecureBytes mek = EM::generateMEK();
    const SecureBytes key = EM::generateMEK();
    auto first = EM::wrapMEK(mek, key);
    auto second = EM::wrapMEK(mek, key);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->size(), 60);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*EM::unwrapMEK(*first, key), mek);
    EXPECT_EQ(EM::unwrapMEK(*first, EM::generateMEK()).error().code, CryptoError::authenticationFailureCode);
    EXPECT_EQ(EM::unwrapMEK(first->first(27), key).error().code, CryptoError::incorrectParameterSizeCode);
    EXPECT_EQ(EM::makeSalt(16).size(), 16);
    EXPECT_NE(EM::makeSalt(16), EM::makeSalt(16));
}
