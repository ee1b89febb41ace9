#pragma once

#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tev {

// AES-256-GCM in the combined form: nonce (12) ‖ ciphertext ‖ tag (16).
namespace AesGcm {
constexpr qsizetype keySize = 32;
constexpr qsizetype nonceSize = 12;
constexpr qsizetype tagSize = 16;
constexpr qsizetype overhead = nonceSize + tagSize;

// Seals under a fresh random nonce. A key of another size fails with incorrectKeySize.
Result<QByteArray> seal(QByteArrayView key, QByteArrayView plaintext, QByteArrayView aad = {});
// Seals under the given 12-byte nonce; for known-answer checks, never for new data.
Result<QByteArray> sealWithNonce(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                 QByteArrayView aad = {});

// Opens a combined box. Shorter than 28 bytes: incorrectParameterSize; wrong key, AAD or any
// changed byte: authenticationFailure.
Result<QByteArray> open(QByteArrayView key, QByteArrayView combined, QByteArrayView aad = {});
// The same, for plaintext that is itself a secret: no plain copy is left behind.
Result<SecureBytes> openSecret(QByteArrayView key, QByteArrayView combined, QByteArrayView aad = {});
} // namespace AesGcm

} // namespace tev
