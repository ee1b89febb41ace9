#pragma once

#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tev {

// Seals the MEK under a key derived from a passkey's PRF output, bound to one account and
// one credential. Stateless; any thread.
namespace PasskeyPRFWrap {

inline const QString wrapErrorUnsupportedBlobCode = QStringLiteral("passkey_prf_unsupported_blob");
inline Error unsupportedBlob()
{
    return { wrapErrorUnsupportedBlobCode, QStringLiteral("The operation couldn’t be completed.") };
}

inline constexpr char wrapInfo[] = "tev.passkey.prf.wrap.v1";
inline constexpr char associatedDataPrefix[] = "tev.passkey.prf.v1|";
inline constexpr std::uint8_t blobVersion = 0x01;

// SHA-256 of the product's fixed PRF label: the same 32 bytes on every device.
const QByteArray& prfSalt();

SecureBytes wrapKey(QByteArrayView prfOutput);
QByteArray associatedData(const Uuid& userId, QByteArrayView credentialId);

// 0x01 ‖ nonce ‖ sealed MEK ‖ tag (61 bytes for a 32-byte MEK).
Result<QByteArray> wrap(QByteArrayView mek, QByteArrayView prfOutput, const Uuid& userId, QByteArrayView credentialId);
Result<SecureBytes> unwrap(QByteArrayView blob, QByteArrayView prfOutput, const Uuid& userId, QByteArrayView credentialId);

QString base64URLEncode(QByteArrayView bytes);
std::optional<QByteArray> base64URLDecode(const QString& text);

} // namespace PasskeyPRFWrap

} // namespace tev
