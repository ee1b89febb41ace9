#include "BackendClient/BackendCredentials.h"

#include <cmath>

namespace tev {

std::optional<Date> BackendCredentials::localExpiry(Date receivedAt, std::optional<double> lifetime)
{
    if (!lifetime || !std::isfinite(*lifetime) || !(*lifetime > 0))
        return std::nullopt;
    return receivedAt.addingSeconds(*lifetime);
}

QJsonObject BackendCredentials::toJson(Json::DateEncoding dates) const
{
    QJsonObject object{
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("accessTokenExpiresAt"), Json::dateValue(accessTokenExpiresAt, dates)},
    };
    if (accessTokenLocalExpiresAt)
        object.insert(QStringLiteral("accessTokenLocalExpiresAt"), Json::dateValue(*accessTokenLocalExpiresAt, dates));
    return object;
}

Result<BackendCredentials> BackendCredentials::fromJson(const QJsonObject& object, Json::DateEncoding dates)
{
    BackendCredentials credentials;
    TEV_JSON_TAKE(credentials.accessToken, Json::required<QString>(object, u"accessToken"));
    TEV_JSON_TAKE(credentials.refreshToken, Json::required<QString>(object, u"refreshToken"));
    TEV_JSON_TAKE(credentials.accessTokenExpiresAt, Json::requiredDate(object, u"accessTokenExpiresAt", dates));
    TEV_JSON_TAKE(credentials.accessTokenLocalExpiresAt,
                  Json::optionalDate(object, u"accessTokenLocalExpiresAt", dates));
    return credentials;
}

} // namespace tev
