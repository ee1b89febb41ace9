#include "BackendClient/PasskeyRecords.h"

#include "BackendClient/WireJson.h"
#include "TevCore/StrictBase64.h"

namespace tev {

namespace {
// The "options" member of an options answer, read as T.
template <class T>
Result<T> passkeyOptionsMember(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    const QJsonValue options = object->value(QStringLiteral("options"));
    if (options.isUndefined() || options.isNull())
        return Json::missingKeyError(u"options");
    auto read = T::fromJson(options);
    if (!read)
        return Json::memberError(u"options", read.error());
    return read;
}

// A credential in WebAuthn JSON form around its `response`, created or used alike.
template <class Credential>
QJsonObject passkeyCredentialJson(const Credential& credential, QJsonObject response)
{
    QJsonObject extensions;
    for (auto it = credential.clientExtensionResults.begin(); it != credential.clientExtensionResults.end(); ++it)
        extensions.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), credential.id},
        {QStringLiteral("rawId"), credential.rawId},
        {QStringLiteral("type"), credential.type},
        {QStringLiteral("authenticatorAttachment"), credential.authenticatorAttachment},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), extensions},
    };
}
} // namespace

Result<PasskeyCreationOptions> PasskeyCreationOptions::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyCreationOptions options;
    TEV_JSON_TAKE(options.challenge, Json::required<QString>(*object, u"challenge"));
    QJsonObject rp;
    TEV_JSON_TAKE(rp, Json::required<QJsonObject>(*object, u"rp"));
    TEV_JSON_TAKE(options.rp.id, Json::required<QString>(rp, u"id"));
    QJsonObject user;
    TEV_JSON_TAKE(user, Json::required<QJsonObject>(*object, u"user"));
    TEV_JSON_TAKE(options.user.id, Json::required<QString>(user, u"id"));
    TEV_JSON_TAKE(options.user.name, Json::required<QString>(user, u"name"));
    return options;
}

Result<PasskeyRegistrationOptionsResponse> PasskeyRegistrationOptionsResponse::fromJson(const QJsonValue& value)
{
    auto options = passkeyOptionsMember<PasskeyCreationOptions>(value);
    if (!options)
        return options.error();
    return PasskeyRegistrationOptionsResponse{options.value()};
}

Result<PasskeyRequestOptions> PasskeyRequestOptions::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyRequestOptions options;
    TEV_JSON_TAKE(options.challenge, Json::required<QString>(*object, u"challenge"));
    TEV_JSON_TAKE(options.rpId, Json::required<QString>(*object, u"rpId"));
    return options;
}

Result<PasskeyLoginOptionsResponse> PasskeyLoginOptionsResponse::fromJson(const QJsonValue& value)
{
    auto options = passkeyOptionsMember<PasskeyRequestOptions>(value);
    if (!options)
        return options.error();
    return PasskeyLoginOptionsResponse{options.value()};
}

PasskeyRegistrationCredentialJSON PasskeyRegistrationCredentialJSON::make(const QByteArray& credentialId,
                                                                          const QByteArray& clientDataJSON,
                                                                          const QByteArray& attestationObject)
{
    const QString id = StrictBase64::urlEncode(credentialId);
    return PasskeyRegistrationCredentialJSON{id,
                                             id,
                                             QStringLiteral("public-key"),
                                             QStringLiteral("platform"),
                                             Response{StrictBase64::urlEncode(clientDataJSON),
                                                      StrictBase64::urlEncode(attestationObject),
                                                      {QStringLiteral("internal"), QStringLiteral("hybrid")}},
                                             {}};
}

QJsonObject PasskeyRegistrationCredentialJSON::toJson() const
{
    return passkeyCredentialJson(
        *this, QJsonObject{{QStringLiteral("clientDataJSON"), response.clientDataJSON},
                           {QStringLiteral("attestationObject"), response.attestationObject},
                           {QStringLiteral("transports"), QJsonArray::fromStringList(response.transports)}});
}

PasskeyAssertionCredentialJSON PasskeyAssertionCredentialJSON::make(const QByteArray& credentialId,
                                                                    const QByteArray& clientDataJSON,
                                                                    const QByteArray& authenticatorData,
                                                                    const QByteArray& signature,
                                                                    const QByteArray& userHandle)
{
    const QString id = StrictBase64::urlEncode(credentialId);
    return PasskeyAssertionCredentialJSON{
        id,
        id,
        QStringLiteral("public-key"),
        QStringLiteral("platform"),
        Response{StrictBase64::urlEncode(clientDataJSON), StrictBase64::urlEncode(authenticatorData),
                 StrictBase64::urlEncode(signature), StrictBase64::urlEncode(userHandle)},
        {}};
}

QJsonObject PasskeyAssertionCredentialJSON::toJson() const
{
    return passkeyCredentialJson(*this, QJsonObject{{QStringLiteral("clientDataJSON"), response.clientDataJSON},
                                                    {QStringLiteral("authenticatorData"), response.authenticatorData},
                                                    {QStringLiteral("signature"), response.signature},
                                                    {QStringLiteral("userHandle"), response.userHandle}});
}

QJsonObject PasskeyRegisterRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("response"), response.toJson()}, {QStringLiteral("label"), label}};
    WireJson::insertIfPresent(object, QStringLiteral("prfWrappedMek"), prfWrappedMek);
    return object;
}

QJsonObject PasskeyLoginRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("response"), response.toJson()}, {QStringLiteral("challenge"), challenge}};
}

QJsonObject PasskeyAttachWrapRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("credentialId"), credentialId},
                       {QStringLiteral("prfWrappedMek"), prfWrappedMek}};
}

Result<PasskeyRegisterResponse> PasskeyRegisterResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyRegisterResponse response;
    TEV_JSON_TAKE(response.ok, Json::required<bool>(*object, u"ok"));
    QJsonObject passkey;
    TEV_JSON_TAKE(passkey, Json::required<QJsonObject>(*object, u"passkey"));
    TEV_JSON_TAKE(response.passkey.id, Json::required<QString>(passkey, u"id"));
    TEV_JSON_TAKE(response.passkey.label, Json::required<QString>(passkey, u"label"));
    return response;
}

Result<PasskeyLoginResponse> PasskeyLoginResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyLoginResponse response;
    TEV_JSON_TAKE(response.userId, Json::required<QString>(*object, u"userId"));
    TEV_JSON_TAKE(response.email, Json::optional<QString>(*object, u"email"));
    TEV_JSON_TAKE(response.accessToken, Json::required<QString>(*object, u"accessToken"));
    TEV_JSON_TAKE(response.refreshToken, Json::required<QString>(*object, u"refreshToken"));
    TEV_JSON_TAKE(response.prfWrappedMek, Json::optional<QString>(*object, u"prfWrappedMek"));
    return response;
}

Result<PasskeyOKResponse> PasskeyOKResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyOKResponse response;
    TEV_JSON_TAKE(response.ok, Json::required<bool>(*object, u"ok"));
    return response;
}

Result<PasskeySummary> PasskeySummary::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeySummary summary;
    TEV_JSON_TAKE(summary.id, Json::required<QString>(*object, u"id"));
    TEV_JSON_TAKE(summary.label, Json::required<QString>(*object, u"label"));
    TEV_JSON_TAKE(summary.createdAt, WireJson::requiredDate(*object, u"created_at"));
    TEV_JSON_TAKE(summary.prfUnlock, Json::optional<bool>(*object, u"prf_unlock"));
    return summary;
}

Result<PasskeyListResponse> PasskeyListResponse::fromJson(const QJsonValue& value)
{
    auto object = WireJson::object(value);
    if (!object)
        return object.error();
    PasskeyListResponse response;
    TEV_JSON_TAKE(response.passkeys, WireJson::requiredList<PasskeySummary>(*object, u"passkeys"));
    return response;
}

const QSet<QString>& passkeyExpectedErrorCodes()
{
    static const QSet<QString> codes{
        QStringLiteral("ios_passkey_disabled"),       QStringLiteral("passkey_requires_full_account"),
        QStringLiteral("webauthn_challenge_expired"), QStringLiteral("webauthn_verify_failed"),
        QStringLiteral("webauthn_unverified"),        QStringLiteral("not_found"),
    };
    return codes;
}

} // namespace tev
