#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace tev {

// The passkey exchange: camelCase keys (the list's summaries snake_case), WebAuthn binary
// values as base64url without padding, the wrapped MEK as standard Base64.

struct PasskeyCreationOptions {
    struct RelyingParty {
        QString id;
        bool operator==(const RelyingParty&) const = default;
    };
    struct User {
        QString id; // base64url user handle
        QString name;
        bool operator==(const User&) const = default;
    };
    QString challenge; // base64url
    RelyingParty rp;
    User user;

    bool operator==(const PasskeyCreationOptions&) const = default;
    static Result<PasskeyCreationOptions> fromJson(const QJsonValue& value);
};

struct PasskeyRegistrationOptionsResponse {
    PasskeyCreationOptions options;
    bool operator==(const PasskeyRegistrationOptionsResponse&) const = default;
    static Result<PasskeyRegistrationOptionsResponse> fromJson(const QJsonValue& value);
};

struct PasskeyRequestOptions {
    QString challenge;
    QString rpId;
    bool operator==(const PasskeyRequestOptions&) const = default;
    static Result<PasskeyRequestOptions> fromJson(const QJsonValue& value);
};

struct PasskeyLoginOptionsResponse {
    PasskeyRequestOptions options;
    bool operator==(const PasskeyLoginOptionsResponse&) const = default;
    static Result<PasskeyLoginOptionsResponse> fromJson(const QJsonValue& value);
};

// A newly created passkey in WebAuthn JSON form.
struct PasskeyRegistrationCredentialJSON {
    struct Response {
        QString clientDataJSON;
        QString attestationObject;
        QList<QString> transports;
        bool operator==(const Response&) const = default;
    };
    QString id;
    QString rawId;
    QString type;
    QString authenticatorAttachment;
    Response response;
    QMap<QString, QString> clientExtensionResults;

    // id and rawId the base64url credential id, "public-key", "platform", transports
    // "internal" and "hybrid", no extension results.
    static PasskeyRegistrationCredentialJSON make(const QByteArray& credentialId, const QByteArray& clientDataJSON,
                                                  const QByteArray& attestationObject);
    bool operator==(const PasskeyRegistrationCredentialJSON&) const = default;
    QJsonObject toJson() const;
};

// A use of an existing passkey in WebAuthn JSON form.
struct PasskeyAssertionCredentialJSON {
    struct Response {
        QString clientDataJSON;
        QString authenticatorData;
        QString signature;
        QString userHandle;
        bool operator==(const Response&) const = default;
    };
    QString id;
    QString rawId;
    QString type;
    QString authenticatorAttachment;
    Response response;
    QMap<QString, QString> clientExtensionResults;

    static PasskeyAssertionCredentialJSON make(const QByteArray& credentialId, const QByteArray& clientDataJSON,
                                               const QByteArray& authenticatorData, const QByteArray& signature,
                                               const QByteArray& userHandle);
    bool operator==(const PasskeyAssertionCredentialJSON&) const = default;
    QJsonObject toJson() const;
};

struct PasskeyRegisterRequest {
    PasskeyRegistrationCredentialJSON response;
    QString label;
    std::optional<QString> prfWrappedMek; // standard Base64; left out when absent

    bool operator==(const PasskeyRegisterRequest&) const = default;
    QJsonObject toJson() const;
};

struct PasskeyLoginRequest {
    PasskeyAssertionCredentialJSON response;
    QString challenge; // as the login options gave it

    bool operator==(const PasskeyLoginRequest&) const = default;
    QJsonObject toJson() const;
};

struct PasskeyAttachWrapRequest {
    QString credentialId; // base64url
    QString prfWrappedMek;

    bool operator==(const PasskeyAttachWrapRequest&) const = default;
    QJsonObject toJson() const;
};

struct PasskeyRegisterResponse {
    struct Passkey {
        QString id;
        QString label;
        bool operator==(const Passkey&) const = default;
    };
    bool ok = false;
    Passkey passkey;

    bool operator==(const PasskeyRegisterResponse&) const = default;
    static Result<PasskeyRegisterResponse> fromJson(const QJsonValue& value);
};

struct PasskeyLoginResponse {
    QString userId;
    std::optional<QString> email;
    QString accessToken;
    QString refreshToken;
    std::optional<QString> prfWrappedMek;

    bool operator==(const PasskeyLoginResponse&) const = default;
    static Result<PasskeyLoginResponse> fromJson(const QJsonValue& value);
};

struct PasskeyOKResponse {
    bool ok = false;
    bool operator==(const PasskeyOKResponse&) const = default;
    static Result<PasskeyOKResponse> fromJson(const QJsonValue& value);
};

struct PasskeySummary {
    QString id;
    QString label;
    Date createdAt;
    std::optional<bool> prfUnlock;

    bool operator==(const PasskeySummary&) const = default;
    static Result<PasskeySummary> fromJson(const QJsonValue& value);
};

struct PasskeyListResponse {
    QList<PasskeySummary> passkeys;
    bool operator==(const PasskeyListResponse&) const = default;
    static Result<PasskeyListResponse> fromJson(const QJsonValue& value);
};

// The refusals the passkey flows expect and handle themselves; such failures are not
// reported.
const QSet<QString>& passkeyExpectedErrorCodes();

} // namespace tev
