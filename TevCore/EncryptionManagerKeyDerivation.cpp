#include "TevCore/EncryptionManager.h"

#include "Argon2Local/Argon2id.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Crypto/SecureRandom.h"

namespace tev {

namespace {
Result<SecureBytes> argon2Key(QByteArrayView secret, QByteArrayView salt)
{
    auto hashed = Argon2id::hash(secret, salt, EncryptionManager::argon2MemoryKiB, EncryptionManager::argon2Iterations,
                                 EncryptionManager::argon2Parallelism, EncryptionManager::keyLength);
    if (!hashed)
        return hashed.error();
    return SecureBytes::takeFrom(hashed.value());
}
} // namespace

SecureBytes EncryptionManager::generateMEK()
{
    return SecureRandom::bytesOrDie(std::size_t(keyLength), "Failed to generate MEK - this should never happen");
}

QByteArray EncryptionManager::makeSalt(qsizetype byteCount)
{
    QByteArray salt(byteCount, '\0');
    SecureRandom::fillOrDie(salt.data(), std::size_t(byteCount), "Failed to generate salt — this should never happen");
    return salt;
}

Result<SecureBytes> EncryptionManager::deriveKey(const QString& password, QByteArrayView salt)
{
    const SecureBytes bytes = nfcUtf8Bytes(password);
    return argon2Key(bytes.view(), salt);
}

Result<SecureBytes> EncryptionManager::deriveKey(const ZeroingPasswordBuffer& buffer, QByteArrayView salt)
{
    return argon2Key(buffer.bytes().view(), salt);
}

QCoro::Task<Result<SecureBytes>> EncryptionManager::deriveKeyAsync(std::shared_ptr<const ZeroingPasswordBuffer> buffer,
                                                                   QByteArray salt)
{
    // The work item owns a reference to the buffer, so it stays whole until the hash is done
    // even when the awaiting task goes away.
    // Named locals, not temporaries inside the co_await expression: GCC 12 destroys such
    // temporaries twice.
    auto work = [buffer = std::move(buffer), salt = std::move(salt)]() -> Result<SecureBytes> {
        return argon2Key(buffer->bytes().view(), salt);
    };
    auto task = runDetached(std::move(work));
    co_return co_await std::move(task);
}

SecureBytes EncryptionManager::deriveAuthKey(QByteArrayView passwordKey)
{
    return HkdfSha256::derive(passwordKey, {}, QByteArrayView(authKeyInfo), keyLength);
}

SecureBytes EncryptionManager::deriveWrapKey(QByteArrayView passwordKey)
{
    return HkdfSha256::derive(passwordKey, {}, QByteArrayView(wrapKeyInfo), keyLength);
}

Result<QByteArray> EncryptionManager::wrapMEK(QByteArrayView mek, QByteArrayView key)
{
    return AesGcm::seal(key, mek);
}

Result<SecureBytes> EncryptionManager::unwrapMEK(QByteArrayView wrappedMek, QByteArrayView key)
{
    return AesGcm::openSecret(key, wrappedMek);
}

} // namespace tev
