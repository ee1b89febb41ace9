#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QString>
#include <optional>

namespace tev {

namespace JWTParseError {
inline const QString invalidFormatCode = QStringLiteral("jwt_invalid_format");
inline const QString invalidBase64Code = QStringLiteral("jwt_invalid_base64");
inline const QString invalidJSONCode = QStringLiteral("jwt_invalid_json");
inline const QString missingExpCode = QStringLiteral("jwt_missing_exp");

inline Error invalidFormat() { return { invalidFormatCode, QStringLiteral("Token is not a valid JWT (expected three dot-separated segments).") }; }
inline Error invalidBase64() { return { invalidBase64Code, QStringLiteral("Token payload is not valid base64url.") }; }
inline Error invalidJSON() { return { invalidJSONCode, QStringLiteral("Token payload is not valid JSON.") }; }
inline Error missingExp() { return { missingExpCode, QStringLiteral("Token payload has no `exp` claim.") }; }
} // namespace JWTParseError

// Reads the claims of the backend's tokens without verifying them; the server stays the judge.
namespace JWTUtils {

struct SessionClaims {
    std::optional<QString> subject;
    std::optional<bool> isAnonymous;
    bool operator==(const SessionClaims&) const = default;
};

Result<Date> expirationDate(const QString& token);
// Seconds from "iat" to "exp" when both are numbers and the difference is positive.
std::optional<double> lifetime(const QString& token);
SessionClaims isAnonymous(const QString& token);

} // namespace JWTUtils

} // namespace tev
