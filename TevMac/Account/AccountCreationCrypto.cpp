#include "TevMac/Account/AccountCreationCrypto.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/EncryptionError.h"
#include "TevCore/EncryptionManager.h"
#include "TevCore/PasswordStrength.h"

namespace tev {

namespace {
// One derivation; its failure reads as no key.
QCoro::Task<std::optional<SecureBytes>> creationDerive(AccountCreationCrypto::DeriveKey derive,
                                                       std::shared_ptr<const ZeroingPasswordBuffer> buffer,
                                                       QByteArray salt)
{
    auto deriving = derive(std::move(buffer), std::move(salt));
    Result<SecureBytes> key = co_await std::move(deriving);
    if (!key.ok())
        co_return std::nullopt;
    co_return std::move(key).value();
}
} // namespace

AccountCreationCrypto::AccountCreationCrypto(UserDefaults& defaults, DeriveKey deriveKey, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_deriveKey(std::move(deriveKey))
{
    if (!m_deriveKey)
        m_deriveKey = [](std::shared_ptr<const ZeroingPasswordBuffer> buffer, QByteArray salt) {
            return EncryptionManager::deriveKeyAsync(std::move(buffer), std::move(salt));
        };
}

AccountCreationCrypto::~AccountCreationCrypto()
{
    m_lifetime.reset();
    if (m_cryptoTask)
        m_cryptoTask->cancel();
}

void AccountCreationCrypto::setCryptoReady(bool ready)
{
    if (m_cryptoReady == ready)
        return;
    m_cryptoReady = ready;
    emit cryptoReadyChanged(ready);
}

void AccountCreationCrypto::preparePasswordIndependentCrypto()
{
    if (m_passwordIndependent)
        return;
    const QString recoveryKey = EncryptionManager::normalizedRecoveryKey(EncryptionManager::generateRecoveryKey());
    auto buffer = std::make_shared<const ZeroingPasswordBuffer>(recoveryKey);
    const QByteArray recoverySalt = EncryptionManager::makeSalt(16);
    const Uuid id = Uuid::create();
    SecureBytes mek = EncryptionManager::generateMEK();
    const QByteArray mekSalt = EncryptionManager::makeSalt(16);
    DeriveKey derive = m_deriveKey;
    auto kek = SharedTask<std::optional<SecureBytes>>::start(
        [derive, buffer, recoverySalt](CancellationToken) { return creationDerive(derive, buffer, recoverySalt); });
    m_passwordIndependent = PasswordIndependentCrypto{id, std::move(mek), mekSalt, recoverySalt, buffer, kek};
}

void AccountCreationCrypto::prepareCrypto()
{
    if (m_cryptoTask)
        m_cryptoTask->cancel();
    const qint64 generation = ++m_cryptoGeneration;
    m_cryptoResult.reset();
    setCryptoReady(false);
    preparePasswordIndependentCrypto();
    if (!m_passwordIndependent)
        return;
    const PasswordIndependentCrypto material = *m_passwordIndependent;
    auto password = std::make_shared<const ZeroingPasswordBuffer>(m_password);
    std::weak_ptr<int> alive = m_lifetime;
    DeriveKey derive = m_deriveKey;
    m_cryptoTask = SharedTask<void>::start(
        [this, alive, derive, password, material, generation](CancellationToken token) -> QCoro::Task<> {
            // The two derivations run side by side; the recovery one may be done already.
            auto deriving = creationDerive(derive, password, material.mekSalt);
            std::optional<SecureBytes> passwordKey = co_await std::move(deriving);
            auto joining = material.recoveryKEK.join();
            Result<std::optional<SecureBytes>> recoveryKey = co_await std::move(joining);
            if (alive.expired())
                co_return;
            const bool recoveryFailed = !recoveryKey.ok() || !recoveryKey.value();
            if (recoveryFailed && m_passwordIndependent && m_passwordIndependent->id == material.id)
                m_passwordIndependent.reset(); // the next preparation makes everything anew
            if (recoveryFailed || !passwordKey)
                co_return;
            if (generation != m_cryptoGeneration || token.isCancelled())
                co_return;
            m_cryptoResult = PreparedCrypto{material, *recoveryKey.value(), std::move(*passwordKey)};
            setCryptoReady(true);
        });
}

QCoro::Task<Result<AccountCryptoResult>> AccountCreationCrypto::makeAccountCryptoResult()
{
    m_defaults.set(strengthBucketKey, int(PasswordStrength::assess(m_password).bucket));
    if (!m_cryptoReady && m_cryptoTask) {
        SharedTask<void> task = *m_cryptoTask;
        auto waiting = task.join();
        (void)co_await std::move(waiting);
    }
    if (!m_cryptoResult)
        co_return EncryptionError::keyDerivationFailed();
    const PreparedCrypto prepared = *m_cryptoResult;
    const PasswordIndependentCrypto& material = prepared.material;
    const QByteArray keyBytes = material.recoveryKey->bytes().toByteArray();
    const QString recoveryKey = QString::fromUtf8(keyBytes);
    if (recoveryKey.toUtf8() != keyBytes)
        co_return EncryptionError::keyDerivationFailed();
    Result<QByteArray> recoveryWrapped = EncryptionManager::wrapMEK(material.mek.view(), prepared.recoveryDerivedKey.view());
    if (!recoveryWrapped.ok())
        co_return recoveryWrapped.error();
    const QString recoveryKeyHash = EncryptionManager::recoveryKeyHash(recoveryKey);
    if (m_recoveryKey != recoveryKey) {
        m_recoveryKey = recoveryKey;
        emit recoveryKeyChanged();
    }
    SecureBytes authKey = EncryptionManager::deriveAuthKey(prepared.passwordDerivedKey.view());
    const SecureBytes wrapKey = EncryptionManager::deriveWrapKey(prepared.passwordDerivedKey.view());
    Result<QByteArray> passwordWrapped = EncryptionManager::wrapMEK(material.mek.view(), wrapKey.view());
    if (!passwordWrapped.ok())
        co_return passwordWrapped.error();
    co_return AccountCryptoResult{recoveryWrapped.value(), material.mekSalt, material.recoverySalt, recoveryKey,
                                  recoveryKeyHash,         material.mek,     std::move(authKey),   passwordWrapped.value()};
}

} // namespace tev
