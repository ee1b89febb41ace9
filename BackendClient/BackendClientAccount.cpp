#include "BackendClient/BackendClient.h"

#include "BackendClient/AppMessageRecords.h"
#include "BackendClient/AuthRecords.h"
#include "BackendClient/PasskeyRecords.h"
#include "BackendClient/ProfileRecords.h"

#include <QUrl>

namespace tev {

namespace {
constexpr qsizetype profilePhotoLimit = 5242880;
} // namespace

// ---- Profile ------------------------------------------------------------------------------

QCoro::Task<BackendResult<UserProfileResponse>> BackendClient::fetchUserProfile(CancellationToken token)
{
    return send<UserProfileResponse>(BackendRequest::get(QStringLiteral("/user/profile"), {}, true), std::move(token));
}

QCoro::Task<BackendResult<UserProfileResponse>> BackendClient::patchUserProfile(
    UserProfilePatchRequest patch, std::optional<BackendSessionSubject> sessionSubject, CancellationToken token)
{
    if (!patch.hasChanges())
        co_return BackendError::invalidRequest(QStringLiteral("profile patch without changes"));
    BackendResult<BackendRequest> built
        = BackendRequest::patchJSON(QStringLiteral("/user/profile"), patch.toJson(), true);
    if (!built)
        co_return built.error();
    auto sending = send<UserProfileResponse>(std::move(built).value().with({}, sessionSubject), token);
    co_return co_await std::move(sending);
}

QCoro::Task<BackendResult<ProfilePhotoUploadResponse>> BackendClient::uploadProfilePhoto(
    QByteArray image, ProfilePhotoContentType contentType, std::optional<BackendSessionSubject> sessionSubject,
    CancellationToken token)
{
    if (image.isEmpty() || image.size() > profilePhotoLimit)
        co_return BackendError::invalidRequest(QStringLiteral("profile photo of %1 bytes").arg(image.size()));
    BackendRequest::Fields fields;
    fields.method = HTTPMethod::post;
    fields.path = QStringLiteral("/user/profile/photo");
    fields.body = std::move(image);
    fields.contentType = rawValue(contentType);
    fields.requiresAuth = true;
    fields.timeout = 60;
    fields.sessionSubject = std::move(sessionSubject);
    auto sending = sendWithRetries(BackendRequest(std::move(fields)), true, token);
    BackendResult<HttpResponse> response = co_await std::move(sending);
    if (!response)
        co_return response.error();
    Result<ProfilePhotoUploadResponse> decoded = decodeBody<ProfilePhotoUploadResponse>(response.value().body);
    if (!decoded)
        co_return BackendError::decoding(decoded.error());
    co_return std::move(decoded).value();
}

QCoro::Task<BackendResult<void>> BackendClient::deleteProfilePhoto(std::optional<BackendSessionSubject> sessionSubject,
                                                                   CancellationToken token)
{
    return send(
        BackendRequest::deleteRequest(QStringLiteral("/user/profile/photo")).with({}, std::move(sessionSubject)),
        std::move(token));
}

QCoro::Task<BackendResult<void>> BackendClient::deleteAccount(CancellationToken token)
{
    return send(BackendRequest::deleteRequest(QStringLiteral("/user/account")), std::move(token));
}

QCoro::Task<BackendResult<AppMessagesResponse>> BackendClient::fetchAppMessages(CancellationToken token)
{
    return send<AppMessagesResponse>(BackendRequest::get(QStringLiteral("/app-messages"), {}, true), std::move(token));
}

QCoro::Task<BackendResult<void>> BackendClient::rotateRecoveryKey(RotateRecoveryKeyRequest request,
                                                                  BackendSessionSubject sessionSubject,
                                                                  CancellationToken token)
{
    BackendResult<BackendRequest> built
        = BackendRequest::postJSON(QStringLiteral("/auth/rotate-recovery-key"), request.toJson(), true, std::nullopt,
                                   BackendRetryPolicy::noRetry());
    if (!built)
        co_return built.error();
    auto sending = send(std::move(built).value().with({}, sessionSubject), token);
    co_return co_await std::move(sending);
}

// ---- Account ------------------------------------------------------------------------------

QCoro::Task<BackendResult<SaltResponse>> BackendClient::lookupSalt(QString email, CancellationToken token)
{
    return sendJSONPost<SaltResponse>(QStringLiteral("/auth/salt"), SaltLookupRequest{email}.toJson(), false,
                                      std::nullopt, {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<SignInResponse>> BackendClient::signIn(QString email, QByteArray authKey,
                                                                 CancellationToken token)
{
    return sendJSONPost<SignInResponse>(QStringLiteral("/auth/signin"), SignInRequest::make(email, authKey).toJson(),
                                        false, BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::changePassword(ChangePasswordRequest request,
                                                                              CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/change-password"), request.toJson(), true,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::changeEmail(ChangeEmailRequest request,
                                                                           CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/change-email"), request.toJson(), true,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<RecoverySaltResponse>> BackendClient::lookupRecoverySalt(QString email,
                                                                                   CancellationToken token)
{
    return sendJSONPost<RecoverySaltResponse>(QStringLiteral("/auth/recovery-salt"), SaltLookupRequest{email}.toJson(),
                                              false, std::nullopt, {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::recover(RecoverRequest request, CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/recover"), request.toJson(), false,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::upgrade(FullSignupRequest request,
                                                                       CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/upgrade"), request.toJson(), true,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::signUp(FullSignupRequest request,
                                                                      CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/signup"), request.toJson(), false,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::signUpAnonymous(SignupAnonymousRequest request,
                                                                               CancellationToken token)
{
    return sendJSONPost<AuthSessionResponse>(QStringLiteral("/auth/signup/anonymous"), request.toJson(), false,
                                             BackendRetryPolicy::noRetry(), {}, std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<SignOutResponse>> BackendClient::signOut(bool retireAnonymous, CancellationToken token)
{
    if (retireAnonymous) {
        auto posting = sendJSONPost<SignOutResponse>(QStringLiteral("/auth/signout"), SignOutRequest{true}.toJson(),
                                                     true, BackendRetryPolicy::noRetry(), {}, std::nullopt, token);
        co_return co_await std::move(posting);
    }
    auto sending = send<SignOutResponse>(
        BackendRequest::post(QStringLiteral("/auth/signout"), true, std::nullopt, BackendRetryPolicy::noRetry()),
        token);
    co_return co_await std::move(sending);
}

namespace {
BackendRequest bearerPost(const QString& path, const QString& token, std::optional<BackendRetryPolicy> policy)
{
    return BackendRequest::post(path, false, std::nullopt, policy)
        .adding({{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}});
}
} // namespace

QCoro::Task<BackendResult<SignOutResponse>> BackendClient::signOutRemotely(QString accessToken, CancellationToken token)
{
    return send<SignOutResponse>(
        bearerPost(QStringLiteral("/auth/signout"), accessToken, BackendRetryPolicy::noRetry()), std::move(token));
}

QCoro::Task<BackendResult<AuthSessionResponse>> BackendClient::refreshSession(QString refreshToken,
                                                                              CancellationToken token)
{
    return send<AuthSessionResponse>(
        bearerPost(QStringLiteral("/auth/refresh"), refreshToken, BackendRetryPolicy::noRetry()), std::move(token));
}

// ---- Passkeys -----------------------------------------------------------------------------

QCoro::Task<BackendResult<PasskeyRegistrationOptionsResponse>> BackendClient::passkeyRegistrationOptions(
    CancellationToken token)
{
    return sendJSONPost<PasskeyRegistrationOptionsResponse>(
        QStringLiteral("/auth/passkey/register-options"), QJsonObject(), true, std::nullopt,
        passkeyExpectedErrorCodes(), std::nullopt, std::move(token));
}

QCoro::Task<BackendResult<PasskeyRegisterResponse>> BackendClient::registerPasskey(PasskeyRegisterRequest request,
                                                                                   BackendSessionSubject sessionSubject,
                                                                                   CancellationToken token)
{
    return sendJSONPost<PasskeyRegisterResponse>(QStringLiteral("/auth/passkey/register"), request.toJson(), true,
                                                 BackendRetryPolicy::noRetry(), passkeyExpectedErrorCodes(),
                                                 sessionSubject, std::move(token));
}

QCoro::Task<BackendResult<PasskeyLoginOptionsResponse>> BackendClient::passkeyLoginOptions(CancellationToken token)
{
    return sendJSONPost<PasskeyLoginOptionsResponse>(QStringLiteral("/auth/passkey/login-options"), QJsonObject(),
                                                     false, std::nullopt, passkeyExpectedErrorCodes(), std::nullopt,
                                                     std::move(token));
}

QCoro::Task<BackendResult<PasskeyLoginResponse>> BackendClient::passkeyLogin(PasskeyLoginRequest request,
                                                                             CancellationToken token)
{
    return sendJSONPost<PasskeyLoginResponse>(QStringLiteral("/auth/passkey/login"), request.toJson(), false,
                                              BackendRetryPolicy::noRetry(), passkeyExpectedErrorCodes(), std::nullopt,
                                              std::move(token));
}

QCoro::Task<BackendResult<void>> BackendClient::attachPRFWrappedMEK(QString credentialId, QString prfWrappedMek,
                                                                    BackendSessionSubject sessionSubject,
                                                                    CancellationToken token)
{
    BackendResult<BackendRequest> built = BackendRequest::postJSON(
        QStringLiteral("/auth/passkey/prf-wrapped-mek"), PasskeyAttachWrapRequest{credentialId, prfWrappedMek}.toJson(),
        true, std::nullopt, BackendRetryPolicy::noRetry(), 10, passkeyExpectedErrorCodes());
    if (!built)
        co_return built.error();
    auto sending = send<PasskeyOKResponse>(std::move(built).value().bound(sessionSubject), token);
    BackendResult<PasskeyOKResponse> acknowledged = co_await std::move(sending);
    if (!acknowledged)
        co_return acknowledged.error();
    co_return BackendResult<void>();
}

QCoro::Task<BackendResult<void>> BackendClient::deletePasskey(QString id, CancellationToken token)
{
    // The id is one path segment whatever it holds: "/", "?" or "%" in it never change the
    // route the request takes.
    BackendRequest::Fields fields;
    fields.method = HTTPMethod::del;
    fields.path = QStringLiteral("/auth/passkeys/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    fields.requiresAuth = true;
    fields.retryPolicy = BackendRetryPolicy::noRetry();
    fields.logPath = BackendRequest::LogRoute::passkey;
    fields.expectedErrorCodes = passkeyExpectedErrorCodes();
    auto sending = send<PasskeyOKResponse>(BackendRequest(std::move(fields)), token);
    BackendResult<PasskeyOKResponse> acknowledged = co_await std::move(sending);
    if (!acknowledged)
        co_return acknowledged.error();
    co_return BackendResult<void>();
}

QCoro::Task<BackendResult<PasskeyListResponse>> BackendClient::listPasskeys(CancellationToken token)
{
    return send<PasskeyListResponse>(BackendRequest::get(QStringLiteral("/auth/passkeys"), {}, true), std::move(token));
}

} // namespace tev
