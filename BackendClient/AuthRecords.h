#pragma once

#include "BackendClient/BackendCredentials.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tev {

// The account records under "/auth": camelCase keys, binary values as standard Base64
// with padding. The anonymous sign-up body alone uses snake_case.

struct SaltLookupRequest {
    QString email;
    bool operator==(const SaltLookupRequest&) const = default;
    QJsonObject toJson() const;
};

struct SignInRequest {
    QString email;
    QString authKey; // Base64

    static SignInRequest make(QString email, const QByteArray& authKey);
    bool operator==(const SignInRequest&) const = default;
    QJsonObject toJson() const;
};

struct ChangePasswordRequest {
    QString currentAuthKey;
    QString newAuthKey;
    QString newMekSalt;
    QString passwordWrappedMek;

    static ChangePasswordRequest make(const QByteArray& currentAuthKey, const QByteArray& newAuthKey,
                                      const QByteArray& newMekSalt, const QByteArray& passwordWrappedMek);
    bool operator==(const ChangePasswordRequest&) const = default;
    QJsonObject toJson() const;
};

struct ChangeEmailRequest {
    QString currentAuthKey;
    QString newEmail;

    static ChangeEmailRequest make(const QByteArray& currentAuthKey, QString newEmail);
    bool operator==(const ChangeEmailRequest&) const = default;
    QJsonObject toJson() const;
};

struct RecoverRequest {
    QString email;
    QString recoveryKey;
    QString newAuthKey;
    QString newMekSalt;
    QString passwordWrappedMek;

    static RecoverRequest make(QString email, QString recoveryKey, const QByteArray& newAuthKey,
                               const QByteArray& newMekSalt, const QByteArray& passwordWrappedMek);
    bool operator==(const RecoverRequest&) const = default;
    QJsonObject toJson() const;
};

struct FullSignupRequest {
    QString email;
    QString authKey;
    QString mekSalt;
    QString passwordWrappedMek;
    QString recoveryWrappedMek;
    QString recoverySalt;
    QString recoveryKeyHash; // lower-case hexadecimal text

    static FullSignupRequest make(QString email, const QByteArray& authKey, const QByteArray& mekSalt,
                                  const QByteArray& passwordWrappedMek, const QByteArray& recoveryWrappedMek,
                                  const QByteArray& recoverySalt, QString recoveryKeyHash);
    bool operator==(const FullSignupRequest&) const = default;
    QJsonObject toJson() const;
};

struct SignOutRequest {
    bool retireAnonymous = false;
    bool operator==(const SignOutRequest&) const = default;
    QJsonObject toJson() const;
};

// The body of POST "/auth/signup/anonymous"; absent values are left out, so a record
// without values is {}.
struct SignupAnonymousRequest {
    std::optional<QString> firstName;
    std::optional<QString> birthday;
    std::optional<QString> gender;

    bool operator==(const SignupAnonymousRequest&) const = default;
    QJsonObject toJson() const;
};

// The body of POST "/auth/rotate-recovery-key".
struct RotateRecoveryKeyRequest {
    QString recoveryWrappedMek;
    QString recoverySalt;
    QString recoveryKeyHash;

    static RotateRecoveryKeyRequest make(const QByteArray& recoveryWrappedMek, const QByteArray& recoverySalt,
                                         QString recoveryKeyHash);
    bool operator==(const RotateRecoveryKeyRequest&) const = default;
    QJsonObject toJson() const;
};

struct SaltResponse {
    QString kekSalt;
    bool operator==(const SaltResponse&) const = default;
    static Result<SaltResponse> fromJson(const QJsonValue& value);
};

struct SignInResponse {
    QString userId;
    QString accessToken;
    QString refreshToken;
    QString passwordWrappedMek;
    bool operator==(const SignInResponse&) const = default;
    static Result<SignInResponse> fromJson(const QJsonValue& value);
};

struct RecoverySaltResponse {
    QString recoveryKekSalt;
    QString recoveryWrappedMek;
    bool operator==(const RecoverySaltResponse&) const = default;
    static Result<RecoverySaltResponse> fromJson(const QJsonValue& value);
};

struct AuthSessionResponse {
    QString userId;
    QString accessToken;
    QString refreshToken;
    bool operator==(const AuthSessionResponse&) const = default;
    static Result<AuthSessionResponse> fromJson(const QJsonValue& value);
};

struct SignOutResponse {
    QString status;
    std::optional<bool> retired; // absent: the outcome is unknown
    bool operator==(const SignOutResponse&) const = default;
    static Result<SignOutResponse> fromJson(const QJsonValue& value);
};

// Credentials from a pair of tokens received at `receivedAt`: the server expiry from the
// access token's "exp", the local expiry from its lifetime ("exp" minus "iat") when that
// is positive. Fails with the token reader's error when "exp" cannot be read.
Result<BackendCredentials> credentialsFromTokens(const QString& accessToken, const QString& refreshToken,
                                                 Date receivedAt);

} // namespace tev
