#pragma once

#include "BackendClient/BackendRequest.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tev {

// The session's tokens and the two expiry times that decide when to refresh.
struct BackendCredentials {
    QString accessToken;
    QString refreshToken;
    // By the server's clock.
    Date accessTokenExpiresAt;
    // By this machine's clock: receipt time plus the token's lifetime.
    std::optional<Date> accessTokenLocalExpiresAt;

    bool operator==(const BackendCredentials&) const = default;

    // `receivedAt` plus `lifetime` when the lifetime is positive and finite.
    static std::optional<Date> localExpiry(Date receivedAt, std::optional<double> lifetime);
    Date effectiveExpiry() const { return accessTokenLocalExpiresAt.value_or(accessTokenExpiresAt); }
    bool isExpiring(Date now, double within) const { return now.addingSeconds(within) >= effectiveExpiry(); }
    std::optional<BackendSessionSubject> sessionSubject() const
    {
        return BackendSessionSubject::fromAccessToken(accessToken);
    }

    // Keys "accessToken", "refreshToken", "accessTokenExpiresAt" and, when present,
    // "accessTokenLocalExpiresAt"; dates in the given form.
    QJsonObject toJson(Json::DateEncoding dates) const;
    static Result<BackendCredentials> fromJson(const QJsonObject& object, Json::DateEncoding dates);
};

} // namespace tev
