#include "TevCore/PasskeyPRFWrap.h"

#include "Platform/Crypto/AesGcm.h"
#include "Platform/Crypto/Digest.h"
#include "TevCore/StrictBase64.h"

namespace tev::PasskeyPRFWrap {

namespace {
// A product constant: every client must use the same label.
constexpr char prfLabel[] = "qor.wicket.zum.bant.k7x";
// Version, nonce, tag and at least one byte of ciphertext.
constexpr qsizetype minimumBlobSize = 1 + AesGcm::overhead + 1;
} // namespace

const QByteArray& prfSalt()
{
    static const QByteArray salt = Sha256::hash(QByteArrayView(prfLabel));
    return salt;
}

SecureBytes wrapKey(QByteArrayView prfOutput)
{
    return HkdfSha256::derive(prfOutput, {}, QByteArrayView(wrapInfo), 32);
}

QByteArray associatedData(const Uuid& userId, QByteArrayView credentialId)
{
    return QByteArray(associatedDataPrefix) + userId.lowercaseString().toUtf8() + '|'
        + base64URLEncode(credentialId).toUtf8();
}

Result<QByteArray> wrap(QByteArrayView mek, QByteArrayView prfOutput, const Uuid& userId, QByteArrayView credentialId)
{
    const SecureBytes key = wrapKey(prfOutput);
    auto sealed = AesGcm::seal(key.view(), mek, associatedData(userId, credentialId));
    if (!sealed)
        return sealed.error();
    QByteArray blob;
    blob.reserve(1 + sealed->size());
    blob.append(char(blobVersion));
    blob.append(*sealed);
    return blob;
}

Result<SecureBytes> unwrap(QByteArrayView blob, QByteArrayView prfOutput, const Uuid& userId, QByteArrayView credentialId)
{
    if (blob.size() < minimumBlobSize || std::uint8_t(blob[0]) != blobVersion)
        return unsupportedBlob();
    const SecureBytes key = wrapKey(prfOutput);
    return AesGcm::openSecret(key.view(), blob.sliced(1), associatedData(userId, credentialId));
}

QString base64URLEncode(QByteArrayView bytes)
{
    return StrictBase64::urlEncode(bytes);
}

std::optional<QByteArray> base64URLDecode(const QString& text)
{
    return StrictBase64::urlDecode(text);
}

} // namespace tev::PasskeyPRFWrap
