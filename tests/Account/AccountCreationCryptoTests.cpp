#include "AccountTestSupport.h"

#include "Platform/Async/Wake.h"
#include "Platform/Crypto/Digest.h"
#include "TevCore/EncryptionError.h"
#include "TevMac/Account/AccountCreationCrypto.h"

namespace AccountCreationCryptoTests {
using namespace tev;
using namespace tev::accounttest;

// A quick stand-in for Argon2id; derivations of listed salts fail, and held ones wait.
struct FakeDerivation {
    QSet<QByteArray> failingSalts;
    bool hold = false;
    int finished = 0;
    std::vector<std::pair<QByteArray, std::shared_ptr<detail::WakeState>>> held;

    static SecureBytes key(QByteArrayView secret, QByteArrayView salt)
    {
        return SecureBytes(Sha256::hash(secret.toByteArray() + salt.toByteArray()));
    }

    AccountCreationCrypto::DeriveKey function()
    {
        return [this](std::shared_ptr<const ZeroingPasswordBuffer> buffer, QByteArray salt) -> QCoro::Task<Result<SecureBytes>> {
            if (hold) {
                auto wake = std::make_shared<detail::WakeState>();
                held.emplace_back(buffer->bytes().toByteArray(), wake);
                co_await detail::WakeAwaiter(wake);
            }
            ++finished;
            if (failingSalts.contains(salt))
                co_return Error{QStringLiteral("argon2"), QStringLiteral("failed")};
            co_return key(buffer->bytes().view(), salt);
        };
    }
    void releaseAll()
    {
        hold = false;
        for (auto& entry : held)
            entry.second->fire();
    }
    void release(const QByteArray& secret)
    {
        for (auto& [bytes, wake] : held)
            if (bytes == secret)
                wake->fire();
    }
};

class CreationCrypto : public ::testing::Test {
protected:
    static bool spinUntil(const std::function<bool()>& done) { return spinEventsUntil(done); }
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    FakeDerivation fake;
    AccountCreationCrypto crypto{*defaults, fake.function()};
};

TEST_F(CreationCrypto, TheResultOpensWithThePasswordAndTheRecoveryKey)
{
    crypto.preparePasswordIndependentCrypto();
    const Uuid first = crypto.passwordIndependent()->id;
    crypto.preparePasswordIndependentCrypto();
    EXPECT_EQ(crypto.passwordIndependent()->id, first);

    crypto.setPassword(QStringLiteral("a long passphrase"));
    crypto.prepareCrypto();
    auto result = run(crypto.makeAccountCryptoResult());
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(crypto.cryptoReady());
    const AccountCryptoResult& r = result.value();
    EXPECT_EQ(r.mek.size(), 32u);
    EXPECT_EQ(r.authKey.size(), 32u);
    EXPECT_EQ(r.mekSalt.size(), 16);
    EXPECT_EQ(r.recoverySalt.size(), 16);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(....-){5}....$")).match(r.recoveryKey).hasMatch());
    EXPECT_EQ(r.recoveryKeyHash, EncryptionManager::recoveryKeyHash(r.recoveryKey));
    EXPECT_EQ(crypto.recoveryKey(), r.recoveryKey);

    const SecureBytes passwordKey = FakeDerivation::key(QByteArray("a long passphrase"), r.mekSalt);
    EXPECT_EQ(r.authKey, EncryptionManager::deriveAuthKey(passwordKey.view()));
    const auto viaPassword
        = EncryptionManager::unwrapMEK(r.passwordWrappedMek, EncryptionManager::deriveWrapKey(passwordKey.view()).view());
    ASSERT_TRUE(viaPassword.ok());
    EXPECT_EQ(viaPassword.value(), r.mek);
    const auto viaRecovery = EncryptionManager::unwrapMEK(
        r.recoveryWrappedMek, FakeDerivation::key(r.recoveryKey.toUtf8(), r.recoverySalt).view());
    ASSERT_TRUE(viaRecovery.ok());
    EXPECT_EQ(viaRecovery.value(), r.mek);
    EXPECT_TRUE(defaults->dictionaryRepresentation().contains(AccountCreationCrypto::strengthBucketKey));
}

TEST_F(CreationCrypto, AFailedRecoveryDerivationMakesEverythingAnew)
{
    fake.hold = true; // the derivations start at once; hold them until the failure is set up
    crypto.preparePasswordIndependentCrypto();
    const SecureBytes firstMek = crypto.passwordIndependent()->mek;
    fake.failingSalts.insert(crypto.passwordIndependent()->recoverySalt);
    crypto.setPassword(QStringLiteral("pw"));
    crypto.prepareCrypto();
    fake.releaseAll();
    auto failed = run(crypto.makeAccountCryptoResult());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, EncryptionError::keyDerivationFailedCode);
    EXPECT_FALSE(crypto.cryptoReady());
    EXPECT_FALSE(crypto.passwordIndependent());

    crypto.prepareCrypto();
    ASSERT_TRUE(run(crypto.makeAccountCryptoResult()).ok());
    EXPECT_NE(crypto.passwordIndependent()->mek, firstMek);

    // A failed password derivation keeps the material.
    const Uuid material = crypto.passwordIndependent()->id;
    fake.failingSalts.insert(crypto.passwordIndependent()->mekSalt);
    crypto.prepareCrypto();
    EXPECT_FALSE(run(crypto.makeAccountCryptoResult()).ok());
    EXPECT_EQ(crypto.passwordIndependent()->id, material);
}

TEST_F(CreationCrypto, OnlyTheLatestPreparationCounts)
{
    EXPECT_FALSE(run(crypto.makeAccountCryptoResult()).ok()); // nothing prepared

    crypto.preparePasswordIndependentCrypto();
    ASSERT_TRUE(spinUntil([&] { return crypto.passwordIndependent()->recoveryKEK.isFinished(); }));
    fake.hold = true;
    crypto.setPassword(QStringLiteral("first"));
    crypto.prepareCrypto();
    crypto.setPassword(QStringLiteral("second"));
    crypto.prepareCrypto();
    fake.release("second");
    ASSERT_TRUE(spinUntil([&] { return crypto.cryptoReady(); }));
    fake.release("first"); // finishes last, dropped
    ASSERT_TRUE(spinUntil([&] { return fake.finished == 3; }));
    auto result = run(crypto.makeAccountCryptoResult());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->authKey,
              EncryptionManager::deriveAuthKey(FakeDerivation::key(QByteArray("second"), result->mekSalt).view()));
}

} // namespace AccountCreationCryptoTests
