#include "TevCore/EncryptionManager.h"

#include "Argon2Local/Argon2id.h"
#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Crypto/SecureRandom.h"
#include "TevCore/KeychainNamespace.h"

#include <QHash>
#include <QStringDecoder>

namespace tev {

namespace {

constexpr qsizetype recoveryEntropySize = 24;
const QString stashAccountPrefix = QStringLiteral("recoveryKey_");

// Characters that look like an alphabet symbol (or like the letters the alphabet leaves out)
// in other scripts, after upper-casing.
const QHash<char32_t, char32_t>& lookAlikes()
{
    static const QHash<char32_t, char32_t> table = {
        { 0x0030, U'Q' }, { 0x004F, U'Q' }, { 0x041E, U'Q' }, { 0x051A, U'Q' }, { 0x039F, U'Q' },
        { 0x0410, U'A' }, { 0x0391, U'A' },
        { 0x0412, U'B' }, { 0x0392, U'B' },
        { 0x0421, U'C' },
        { 0x0415, U'E' }, { 0x0395, U'E' },
        { 0x041D, U'H' }, { 0x0397, U'H' },
        { 0x0408, U'J' },
        { 0x041A, U'K' }, { 0x039A, U'K' },
        { 0x041C, U'M' }, { 0x039C, U'M' },
        { 0x039D, U'N' },
        { 0x0420, U'P' }, { 0x03A1, U'P' },
        { 0x0405, U'S' },
        { 0x0422, U'T' }, { 0x03A4, U'T' },
        { 0x051C, U'W' },
        { 0x0425, U'X' }, { 0x03A7, U'X' },
        { 0x0423, U'Y' }, { 0x04AE, U'Y' }, { 0x03A5, U'Y' },
        { 0x0396, U'Z' },
        { 0x0417, U'3' },
    };
    return table;
}

bool isAlphabetSymbol(char32_t c)
{
    return c < 0x80 && EncryptionManager::recoveryKeyAlphabet.contains(QChar(char16_t(c)));
}

QString grouped(const QString& symbols)
{
    QString out;
    out.reserve(symbols.size() + symbols.size() / 4);
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out.append(QLatin1Char('-'));
        out.append(symbols.at(i));
    }
    return out;
}

} // namespace

QString EncryptionManager::recoveryKeyFromEntropy(QByteArrayView entropy)
{
    QString symbols;
    for (char byte : entropy)
        symbols.append(recoveryKeyAlphabet.at(std::uint8_t(byte) & 0x1F));
    return grouped(symbols);
}

QString EncryptionManager::generateRecoveryKey()
{
    const SecureBytes entropy = SecureRandom::bytesOrDie(std::size_t(recoveryEntropySize),
                                                        "Failed to generate recovery key entropy — this should never happen");
    return recoveryKeyFromEntropy(entropy.view());
}

QString EncryptionManager::normalizedRecoveryKey(const QString& typed)
{
    const QString upper = typed.toUpper();
    QString symbols;
    for (char32_t c : upper.toUcs4()) {
        if (c == 0x2012 || c == 0x2013 || c == 0x2014)
            c = U'-';
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0;
        c = lookAlikes().value(c, c);
        if (isAlphabetSymbol(c))
            symbols.append(QChar(char16_t(c)));
    }
    return grouped(symbols);
}

QString EncryptionManager::recoveryKeyHash(const QString& key)
{
    QString plain = key;
    plain.remove(QLatin1Char('-'));
    return QString::fromLatin1(Sha256::hash(plain.toUpper().toUtf8()).toHex());
}

Result<SecureBytes> EncryptionManager::unwrapMEK(QByteArrayView recoveryWrappedMek, const ZeroingPasswordBuffer& recoveryKeyBuffer,
                                                 QByteArrayView salt)
{
    // The Argon2id output is the KEK itself: no HKDF step on this path.
    auto kek = deriveKey(recoveryKeyBuffer, salt);
    if (!kek)
        return kek.error();
    return AesGcm::openSecret(kek->view(), recoveryWrappedMek);
}

Result<EncryptionManager::PreparedRecoveryKeyRotation> EncryptionManager::prepareRecoveryKeyRotation()
{
    const QString key = normalizedRecoveryKey(generateRecoveryKey());
    const QByteArray salt = makeSalt(16);
    auto kek = deriveKey(key, salt);
    if (!kek)
        return kek.error();
    return PreparedRecoveryKeyRotation { key, salt, recoveryKeyHash(key), std::move(kek.value()) };
}

Result<EncryptionManager::RecoveryKeyRotation> EncryptionManager::completeRecoveryKeyRotation(
    const PreparedRecoveryKeyRotation& prepared, QByteArrayView mek)
{
    auto wrapped = wrapMEK(mek, prepared.recoveryKEK.view());
    if (!wrapped)
        return wrapped.error();
    return RecoveryKeyRotation { prepared.recoveryKey, wrapped.value(), prepared.recoverySalt, prepared.recoveryKeyHash };
}

KeychainItemKey EncryptionManager::stashItem(const QString& slot)
{
    return { KeychainNamespace::tempRecoveryService(), stashAccountPrefix + slot };
}

Result<void> EncryptionManager::stashRecoveryKey(const QString& key, const QString& slot)
{
    if (!key.isValidUtf16())
        return EncryptionError::invalidInput();
    QByteArray utf8 = key.toUtf8();
    const SecureBytes bytes = SecureBytes::takeFrom(utf8);
    const KeychainStatus status = m_keychainWriter(stashItem(slot), bytes.view(), KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    if (status == KeychainStatusCode::success)
        return {};
    // As with the MEK: an unreachable or locked keyring wrote nothing, and the key already
    // parked in the slot may be one the person has not saved yet.
    if (keychainStatusKind(status) != KeychainStatusKind::inconclusive || status == KeychainStatusCode::duplicateItem)
        discardStashedRecoveryKey(slot);
    return EncryptionError::keychainError();
}

std::optional<QString> EncryptionManager::stashedRecoveryKey(const QString& slot)
{
    const auto reply = m_store->read(stashItem(slot));
    if (!reply.ok())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(reply.value.view());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void EncryptionManager::discardStashedRecoveryKey(const QString& slot)
{
    (void)m_store->remove(stashItem(slot));
}

void EncryptionManager::discardAllStashedRecoveryKeys()
{
    (void)m_store->removeAll(KeychainNamespace::tempRecoveryService());
}

} // namespace tev
