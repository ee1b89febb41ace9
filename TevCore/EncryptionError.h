#pragma once

#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <optional>

namespace tev {

// The error of the encryption core. Failures of the platform's AES-GCM and of the Argon2
// binding are not wrapped: they reach callers with their own codes.
namespace EncryptionError {
inline const QString unsupportedVersionCode = QStringLiteral("unsupported_version");
inline const QString invalidInputCode = QStringLiteral("invalid_input");
inline const QString keyDerivationFailedCode = QStringLiteral("key_derivation_failed");
inline const QString encryptionFailedCode = QStringLiteral("encryption_failed");
inline const QString decryptionFailedCode = QStringLiteral("decryption_failed");
inline const QString keychainErrorCode = QStringLiteral("keychain_error");
inline const QString mekNotFoundCode = QStringLiteral("mek_not_found");

inline Error unsupportedVersion(std::uint8_t version)
{
    return { unsupportedVersionCode, QStringLiteral("Unsupported encryption version: %1").arg(unsigned(version)) };
}
inline Error invalidInput() { return { invalidInputCode, QStringLiteral("Invalid input data for encryption") }; }
inline Error keyDerivationFailed() { return { keyDerivationFailedCode, QStringLiteral("Failed to derive encryption key") }; }
inline Error encryptionFailed() { return { encryptionFailedCode, QStringLiteral("Failed to encrypt data") }; }
inline Error decryptionFailed() { return { decryptionFailedCode, QStringLiteral("Failed to decrypt data") }; }
inline Error keychainError() { return { keychainErrorCode, QStringLiteral("Failed to access Keychain") }; }
inline Error mekNotFound() { return { mekNotFoundCode, QStringLiteral("Master encryption key not found") }; }
} // namespace EncryptionError

// Posted on the default notification centre after every successful MEK store and every clear.
inline constexpr char TevCoreMEKDidChange[] = "TevCoreMEKDidChange";

} // namespace tev
