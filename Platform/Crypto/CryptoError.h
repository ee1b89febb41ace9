#pragma once

#include "Platform/Foundation/Result.h"

namespace tev {

// The platform cryptography's own failures. They stay distinct from the errors of the
// layers above, which pass them on unchanged.
namespace CryptoError {
inline const QString incorrectKeySizeCode = QStringLiteral("crypto_incorrect_key_size");
inline const QString incorrectParameterSizeCode = QStringLiteral("crypto_incorrect_parameter_size");
inline const QString authenticationFailureCode = QStringLiteral("crypto_authentication_failure");
inline const QString internalFailureCode = QStringLiteral("crypto_internal_failure");

inline Error incorrectKeySize() { return { incorrectKeySizeCode, QStringLiteral("The key has the wrong size.") }; }
inline Error incorrectParameterSize() { return { incorrectParameterSizeCode, QStringLiteral("The sealed box is too short.") }; }
inline Error authenticationFailure() { return { authenticationFailureCode, QStringLiteral("The data could not be authenticated.") }; }
inline Error internalFailure() { return { internalFailureCode, QStringLiteral("The cryptographic library failed.") }; }
} // namespace CryptoError

} // namespace tev
