#pragma once

#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "Platform/Security/KeychainStore.h"
#include "TevCore/EncryptionError.h"
#include "TevCore/EncryptionTelemetry.h"
#include "TevCore/ZeroingBuffers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tev {

// Owns the MEK's keychain item and holds the key derivation, MEK wrapping, sync payload and
// recovery-key operations. The stateless operations are static and safe on any thread; the
// instance guards its two cached values with two separate locks, never held across a
// keychain call, a telemetry call or the other lock.
class EncryptionManager : public std::enable_shared_from_this<EncryptionManager> {
public:
    enum class MEKPresence { present, absent, unknown };
    static MEKPresence presenceFromStatus(KeychainStatus status);

    using PresenceStatusProvider = std::function<KeychainStatus()>;
    // (item, data, accessibility) → status. The only way the manager writes an item.
    using KeychainWriter = std::function<KeychainStatus(const KeychainItemKey&, QByteArrayView, KeychainAccessibility)>;

    // Update, add when missing, update again when a concurrent writer created the item.
    static KeychainWriter defaultKeychainWriter(std::shared_ptr<KeychainStore> store);

    // ---- Key derivation constants (fixed: every device derives the same key).
    static inline const QString kdfAlgorithm = QStringLiteral("argon2id");
    static constexpr std::uint32_t argon2MemoryKiB = 65536;
    static constexpr std::uint32_t argon2Iterations = 3;
    static constexpr std::uint32_t argon2Parallelism = 4;
    static constexpr qsizetype keyLength = 32;
    static constexpr char authKeyInfo[] = "tev.auth.v1";
    static constexpr char wrapKeyInfo[] = "tev.wrap.v1";
    static constexpr std::uint8_t syncPayloadVersion = 0x01;

    static inline const QString mekKeychainKey = QStringLiteral("com.brindlewharf.tev.mek");
    static inline const QString recoveryKeyAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

    struct PreparedRecoveryKeyRotation {
        QString recoveryKey;
        QByteArray recoverySalt;
        QString recoveryKeyHash;
        SecureBytes recoveryKEK;
    };
    struct RecoveryKeyRotation {
        QString recoveryKey;
        QByteArray recoveryWrappedMek;
        QByteArray recoverySalt;
        QString recoveryKeyHash;
    };

    // The instance of the app's services (TevMac/App/AppServices), which set it at start-up;
    // asking before that is a wiring error and stops the program.
    static EncryptionManager& shared();
    static void setShared(EncryptionManager* manager);

    // An empty writer means the default writer over `store`.
    EncryptionManager(QString keychainService, PresenceStatusProvider presenceStatusProvider = {},
                      KeychainWriter keychainWriter = {}, std::shared_ptr<KeychainStore> store = KeychainStore::shared());

    ~EncryptionManager();
    EncryptionManager(const EncryptionManager&) = delete;
    EncryptionManager& operator=(const EncryptionManager&) = delete;

    const QString& mekKeychainService() const { return m_mekKeychainService; }
    std::shared_ptr<EncryptionTelemetry> telemetry() const;
    void setTelemetry(std::shared_ptr<EncryptionTelemetry> telemetry);

    // ---- The MEK item
    Result<void> storeMEK(QByteArrayView mek);
    // The MEK when the item exists and holds exactly 32 bytes.
    std::optional<SecureBytes> loadMEK();
    std::optional<SecureBytes> loadMEKKey() { return loadMEK(); }
    void clearMEK();
    bool hasMEK();
    bool probeHasMEK() { return probeMEKPresence() == MEKPresence::present; }
    MEKPresence probeMEKPresence();

    // This manager for work on another thread: it keeps a manager owned by a shared_ptr alive
    // until the work is done, even when its owner goes away first (a quit, a closing test).
    std::shared_ptr<EncryptionManager> retained();

    // ---- Password-derived keys and MEK wrapping
    static SecureBytes generateMEK();
    static QByteArray makeSalt(qsizetype byteCount);
    static Result<SecureBytes> deriveKey(const QString& password, QByteArrayView salt);
    static Result<SecureBytes> deriveKey(const ZeroingPasswordBuffer& buffer, QByteArrayView salt);
    // Runs the derivation on the thread pool, never on the caller's thread; the buffer stays
    // alive (and unwiped) until the derivation is over.
    static QCoro::Task<Result<SecureBytes>> deriveKeyAsync(std::shared_ptr<const ZeroingPasswordBuffer> buffer,
                                                           QByteArray salt);
    static SecureBytes deriveAuthKey(QByteArrayView passwordKey);
    static SecureBytes deriveWrapKey(QByteArrayView passwordKey);
    static Result<QByteArray> wrapMEK(QByteArrayView mek, QByteArrayView key);
    static Result<SecureBytes> unwrapMEK(QByteArrayView wrappedMek, QByteArrayView key);

    // ---- Sync payload: 0x01 ‖ nonce ‖ ciphertext ‖ tag, bound to "ID|type|version".
    static QByteArray syncAssociatedData(const Uuid& entityId, const QString& entityType, qint64 version);
    static Result<QByteArray> encryptForSync(QByteArrayView plaintext, QByteArrayView key, const Uuid& entityId,
                                             const QString& entityType, qint64 version);
    static Result<QByteArray> decryptFromSync(QByteArrayView payload, QByteArrayView key, const Uuid& entityId,
                                              const QString& entityType, qint64 version);
    Result<QByteArray> encryptForSync(QByteArrayView plaintext, const Uuid& entityId, const QString& entityType,
                                      qint64 version);
    Result<QByteArray> decryptFromSync(QByteArrayView payload, const Uuid& entityId, const QString& entityType,
                                       qint64 version);

    // ---- Recovery keys
    static QString generateRecoveryKey();
    // The shown form of 24 entropy bytes (the low five bits of each pick the symbol).
    static QString recoveryKeyFromEntropy(QByteArrayView entropy);
    static QString normalizedRecoveryKey(const QString& typed);
    static QString recoveryKeyHash(const QString& key);
    static Result<SecureBytes> unwrapMEK(QByteArrayView recoveryWrappedMek, const ZeroingPasswordBuffer& recoveryKeyBuffer,
                                         QByteArrayView salt);
    static Result<PreparedRecoveryKeyRotation> prepareRecoveryKeyRotation();
    static Result<RecoveryKeyRotation> completeRecoveryKeyRotation(const PreparedRecoveryKeyRotation& prepared,
                                                                   QByteArrayView mek);
    Result<void> stashRecoveryKey(const QString& key, const QString& slot);
    std::optional<QString> stashedRecoveryKey(const QString& slot);
    void discardStashedRecoveryKey(const QString& slot);
    void discardAllStashedRecoveryKeys();

private:
    KeychainItemKey mekItem() const { return { m_mekKeychainService, mekKeychainKey }; }
    static KeychainItemKey stashItem(const QString& slot);
    void log(const QString& message, EncryptionTelemetryLevel level, const EncryptionTelemetry::Metadata& metadata = {});
    void recordError(const Error& error, const QString& event);
    void setPresenceCache(std::optional<bool> value);
    void postMEKDidChange();

    const QString m_mekKeychainService;
    const PresenceStatusProvider m_presenceStatusProvider;
    const std::shared_ptr<KeychainStore> m_store;
    const KeychainWriter m_keychainWriter;

    mutable std::mutex m_telemetryMutex;
    std::shared_ptr<EncryptionTelemetry> m_telemetry;

    std::mutex m_hasMEKCacheMutex;
    std::optional<bool> m_hasMEKCache;
    std::mutex m_lastInconclusiveStatusMutex;
    std::optional<KeychainStatus> m_lastInconclusiveStatus;
};

} // namespace tev
