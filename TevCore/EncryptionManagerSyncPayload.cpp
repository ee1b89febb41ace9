#include "TevCore/EncryptionManager.h"

#include "Platform/Crypto/AesGcm.h"

namespace tev {

QByteArray EncryptionManager::syncAssociatedData(const Uuid& entityId, const QString& entityType, qint64 version)
{
    return (entityId.uuidString() + QLatin1Char('|') + entityType + QLatin1Char('|') + QString::number(version)).toUtf8();
}

Result<QByteArray> EncryptionManager::encryptForSync(QByteArrayView plaintext, QByteArrayView key, const Uuid& entityId,
                                                     const QString& entityType, qint64 version)
{
    auto sealed = AesGcm::seal(key, plaintext, syncAssociatedData(entityId, entityType, version));
    if (!sealed)
        return sealed.error();
    QByteArray payload;
    payload.reserve(1 + sealed->size());
    payload.append(char(syncPayloadVersion));
    payload.append(*sealed);
    return payload;
}

Result<QByteArray> EncryptionManager::decryptFromSync(QByteArrayView payload, QByteArrayView key, const Uuid& entityId,
                                                      const QString& entityType, qint64 version)
{
    if (payload.size() < 2)
        return EncryptionError::invalidInput();
    const auto version0 = std::uint8_t(payload[0]);
    if (version0 != syncPayloadVersion)
        return EncryptionError::unsupportedVersion(version0);
    return AesGcm::open(key, payload.sliced(1), syncAssociatedData(entityId, entityType, version));
}

Result<QByteArray> EncryptionManager::encryptForSync(QByteArrayView plaintext, const Uuid& entityId, const QString& entityType,
                                                     qint64 version)
{
    const auto mek = loadMEK();
    if (!mek) {
        log(QStringLiteral("encryptForSync called with no MEK in Keychain"), EncryptionTelemetryLevel::warning,
            { { QStringLiteral("plaintextBytes"), QString::number(plaintext.size()) },
              { QStringLiteral("entityType"), entityType },
              { QStringLiteral("version"), QString::number(version) } });
        return EncryptionError::mekNotFound();
    }
    return encryptForSync(plaintext, mek->view(), entityId, entityType, version);
}

Result<QByteArray> EncryptionManager::decryptFromSync(QByteArrayView payload, const Uuid& entityId, const QString& entityType,
                                                      qint64 version)
{
    const auto mek = loadMEK();
    if (!mek) {
        log(QStringLiteral("decryptFromSync called with no MEK in Keychain"), EncryptionTelemetryLevel::warning,
            { { QStringLiteral("encryptedBytes"), QString::number(payload.size()) },
              { QStringLiteral("entityType"), entityType },
              { QStringLiteral("version"), QString::number(version) } });
        return EncryptionError::mekNotFound();
    }
    return decryptFromSync(payload, mek->view(), entityId, entityType, version);
}

} // namespace tev
