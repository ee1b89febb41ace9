#include "BackendClient/AuthRecords.h"

#include "BackendClient/WireJson.h"
#include "TevCore/JWTUtils.h"

namespace tev {

namespace {
QString standardBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

QJsonObject SaltLookupRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("email"), email}};
}

SignInRequest SignInRequest::make(QString email, const QByteArray& authKey)
{
    return SignInRequest{std::move(email), standardBase64(authKey)};
}

QJsonObject SignInRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("authKey"), authKey}};
}

ChangePasswordRequest ChangePasswordRequest::make(const QByteArray& currentAuthKey, const QByteArray& newAuthKey,
                                                  const QByteArray& newMekSalt, const QByteArray& passwordWrappedMek)
{
    return ChangePasswordRequest{standardBase64(currentAuthKey), standardBase64(newAuthKey), standardBase64(newMekSalt),
                                 standardBase64(passwordWrappedMek)};
}

QJsonObject ChangePasswordRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("currentAuthKey"), currentAuthKey},
                       {QStringLiteral("newAuthKey"), newAuthKey},
                       {QStringLiteral("newMekSalt"), newMekSalt},
                       {QStringLiteral("passwordWrappedMek"), passwordWrappedMek}};
}

ChangeEmailRequest ChangeEmailRequest::make(const QByteArray& currentAuthKey, QString newEmail)
{
    return ChangeEmailRequest{standardBase64(currentAuthKey), std::move(newEmail)};
}

QJsonObject ChangeEmailRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("currentAuthKey"), currentAuthKey}, {QStringLiteral("newEmail"), newEmail}};
}

RecoverRequest RecoverRequest::make(QString email, QString recoveryKey, const QByteArray& newAuthKey,
                                    const QByteArray& newMekSalt, const QByteArray& passwordWrappedMek)
{
    return RecoverRequest{std::move(email), std::move(recoveryKey), standardBase64(newAuthKey),
                          standardBase64(newMekSalt), standardBase64(passwordWrappedMek)};
}

QJsonObject RecoverRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("email"), email},
                       {QStringLiteral("recoveryKey"), recoveryKey},
                       {QStringLiteral("newAuthKey"), newAuthKey},
                       {QStringLiteral("newMekSalt"), newMekSalt},
                       {QStringLiteral("passwordWrappedMek"), passwordWrappedMek}};
}

FullSignupRequest FullSignupRequest::make(QString email, const QByteArray& authKey, const QByteArray& mekSalt,
                                          const QByteArray& passwordWrappedMek, const QByteArray& recoveryWrappedMek,
                                          const QByteArray& recoverySalt, QString recoveryKeyHash)
{
    return FullSignupRequest{std::move(email),
                             standardBase64(authKey),
                             standardBase64(mekSalt),
                             standardBase64(passwordWrappedMek),
                             standardBase64(recoveryWrappedMek),
                             standardBase64(recoverySalt),
                             std::move(recoveryKeyHash)};
}

QJsonObject FullSignupRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("email"), email},
                       {QStringLiteral("authKey"), authKey},
                       {QStringLiteral("mekSalt"), mekSalt},
                       {QStringLiteral("passwordWrappedMek"), passwordWrappedMek},
                       {QStringLiteral("recoveryWrappedMek"), recoveryWrappedMek},
                       {QStringLiteral("recoverySalt"), recoverySalt},
                       {QStringLiteral("recoveryKeyHash"), recoveryKeyHash}};
}

QJsonObject SignOutRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("retireAnonymous"), retireAnonymous}};
}

QJsonObject SignupAnonymousRequest::toJson() const
{
    QJsonObject object;
    WireJson::insertIfPresent(object, QStringLiteral("first_name"), firstName);
    WireJson::insertIfPresent(object, QStringLiteral("birthday"), birthday);
    WireJson::insertIfPresent(object, QStringLiteral("gender"), gender);
    return object;
}

RotateRecoveryKeyRequest RotateRecoveryKeyRequest::make(const QByteArray& recoveryWrappedMek,
                                                        const QByteArray& recoverySalt, QString recoveryKeyHash)
{
    return RotateRecoveryKeyRequest{standardBase64(recoveryWrappedMek), standardBase64(recoverySalt),
                                    std::move(recoveryKeyHash)};
}

QJsonObject RotateRecoveryKeyRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("recoveryWrappedMek"), recoveryWrappedMek},
                       {QStringLiteral("recoverySalt"), recoverySalt},
                       {QStringLiteral("recoveryKeyHash"), recoveryKeyHash}};
}

Result<SaltResponse> SaltResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SaltResponse response;
    TEV_JSON_TAKE(response.kekSalt, Json::required<QString>(*object, u"kekSalt"));
    return response;
}

Result<SignInResponse> SignInResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SignInResponse response;
    TEV_JSON_TAKE(response.userId, Json::required<QString>(*object, u"userId"));
    TEV_JSON_TAKE(response.accessToken, Json::required<QString>(*object, u"accessToken"));
    TEV_JSON_TAKE(response.refreshToken, Json::required<QString>(*object, u"refreshToken"));
    TEV_JSON_TAKE(response.passwordWrappedMek, Json::required<QString>(*object, u"passwordWrappedMek"));
    return response;
}

Result<RecoverySaltResponse> RecoverySaltResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    RecoverySaltResponse response;
    TEV_JSON_TAKE(response.recoveryKekSalt, Json::required<QString>(*object, u"recoveryKekSalt"));
    TEV_JSON_TAKE(response.recoveryWrappedMek, Json::required<QString>(*object, u"recoveryWrappedMek"));
    return response;
}

Result<AuthSessionResponse> AuthSessionResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    AuthSessionResponse response;
    TEV_JSON_TAKE(response.userId, Json::required<QString>(*object, u"userId"));
    TEV_JSON_TAKE(response.accessToken, Json::required<QString>(*object, u"accessToken"));
    TEV_JSON_TAKE(response.refreshToken, Json::required<QString>(*object, u"refreshToken"));
    return response;
}

Result<SignOutResponse> SignOutResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    SignOutResponse response;
    TEV_JSON_TAKE(response.status, Json::required<QString>(*object, u"status"));
    TEV_JSON_TAKE(response.retired, Json::optional<bool>(*object, u"retired"));
    return response;
}

Result<BackendCredentials> credentialsFromTokens(const QString& accessToken, const QString& refreshToken,
                                                 Date receivedAt)
{
    auto expiry = JWTUtils::expirationDate(accessToken);
    if (!expiry)
        return expiry.error();
    return BackendCredentials{accessToken, refreshToken, expiry.value(),
                              BackendCredentials::localExpiry(receivedAt, JWTUtils::lifetime(accessToken))};
}

} // namespace tev
