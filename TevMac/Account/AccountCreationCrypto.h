#pragma once

#include "Platform/Async/SharedTask.h"
#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/ZeroingBuffers.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tev {

class UserDefaults;

// Everything an account creation sends and keeps.
struct AccountCryptoResult {
    QByteArray recoveryWrappedMek;
    QByteArray mekSalt;
    QByteArray recoverySalt;
    QString recoveryKey;
    QString recoveryKeyHash;
    SecureBytes mek;
    SecureBytes authKey;
    QByteArray passwordWrappedMek;
};

// The key material of a new account, made in two stages so that the person barely waits: the
// password-independent part (MEK, salts, recovery key and its Argon2id derivation) as soon as
// the form shows, the password's derivation at submission. Main thread.
class AccountCreationCrypto : public QObject {
    Q_OBJECT
public:
    using DeriveKey = std::function<QCoro::Task<Result<SecureBytes>>(std::shared_ptr<const ZeroingPasswordBuffer>,
                                                                      QByteArray salt)>;

    struct PasswordIndependentCrypto {
        Uuid id;
        SecureBytes mek;
        QByteArray mekSalt;
        QByteArray recoverySalt;
        std::shared_ptr<const ZeroingPasswordBuffer> recoveryKey;
        // Argon2id of the recovery key; none when the derivation failed. Never cancelled.
        SharedTask<std::optional<SecureBytes>> recoveryKEK;
    };

    static inline const QString strengthBucketKey = QStringLiteral("tev.passwordStrengthBucket");

    // `deriveKey` none: the encryption core's Argon2id.
    explicit AccountCreationCrypto(UserDefaults& defaults, DeriveKey deriveKey = {}, QObject* parent = nullptr);
    ~AccountCreationCrypto() override;

    void setPassword(const QString& password) { m_password = password; }
    const QString& recoveryKey() const { return m_recoveryKey; }
    bool cryptoReady() const { return m_cryptoReady; }
    const std::optional<PasswordIndependentCrypto>& passwordIndependent() const { return m_passwordIndependent; }

    void preparePasswordIndependentCrypto();
    void prepareCrypto();
    QCoro::Task<Result<AccountCryptoResult>> makeAccountCryptoResult();

signals:
    void cryptoReadyChanged(bool ready);
    void recoveryKeyChanged();

private:
    struct PreparedCrypto {
        PasswordIndependentCrypto material;
        SecureBytes recoveryDerivedKey;
        SecureBytes passwordDerivedKey;
    };
    void setCryptoReady(bool ready);

    UserDefaults& m_defaults;
    DeriveKey m_deriveKey;
    QString m_password;
    QString m_recoveryKey;
    std::optional<PasswordIndependentCrypto> m_passwordIndependent;
    std::optional<PreparedCrypto> m_cryptoResult;
    qint64 m_cryptoGeneration = 0;
    std::optional<SharedTask<void>> m_cryptoTask;
    bool m_cryptoReady = false;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace tev
