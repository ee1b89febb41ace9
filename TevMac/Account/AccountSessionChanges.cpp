// Password and e-mail changes, each healed when the server committed it but its answer was lost.
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/EncryptionError.h"
#include "TevCore/StrictBase64.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"

namespace tev {

namespace {

bool changeMayHaveLanded(const BackendError& error)
{
    return error.is(BackendError::Case::transport) || error.is(BackendError::Case::serverError)
        || error.is(BackendError::Case::invalidCredentials);
}

} // namespace

QCoro::Task<SessionResult<SecureBytes>> AccountSession::deriveAuthKey(QString email,
                                                                      std::shared_ptr<const ZeroingPasswordBuffer> password)
{
    auto deriving = derivePasswordKey(std::move(email), std::move(password));
    SessionResult<SecureBytes> passwordKey = co_await std::move(deriving);
    if (!passwordKey)
        co_return passwordKey.error();
    co_return EncryptionManager::deriveAuthKey(passwordKey->view());
}

QCoro::Task<bool> AccountSession::healBySignIn(QString email, std::shared_ptr<const ZeroingPasswordBuffer> password,
                                               std::optional<Uuid> expectedUserId)
{
    auto deriving = deriveAuthKey(email, password);
    SessionResult<SecureBytes> authKey = co_await std::move(deriving);
    if (!authKey)
        co_return false;
    auto signingIn = client().signIn(email, authKey->toByteArray());
    BackendResult<SignInResponse> reply = co_await std::move(signingIn);
    if (!reply)
        co_return false;
    if (expectedUserId) {
        const std::optional<Uuid> replied = Uuid::fromString(reply->userId);
        if (!replied || *replied != *expectedUserId)
            co_return false;
    }
    Result<BackendCredentials> credentials = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
    if (!credentials)
        co_return false;
    auto installing = installCredentials(credentials.value());
    co_await std::move(installing);
    co_return true;
}

QCoro::Task<SessionResult<void>> AccountSession::changePassword(QString current, QString newPassword)
{
    const std::optional<QString> email = store().userProfile()->email();
    if (!email)
        co_return BackendError::invalidRequest(
            QStringLiteral("No email on local profile — cannot change password without a full account"));
    const std::optional<SecureBytes> mek = encryption().loadMEK();
    if (!mek)
        co_return BackendError::invalidRequest(QStringLiteral("MEK missing from Keychain — re-authentication required"));
    auto currentBuffer = std::make_shared<const ZeroingPasswordBuffer>(current);
    auto newBuffer = std::make_shared<const ZeroingPasswordBuffer>(newPassword);
    current.fill(QChar(0));
    newPassword.fill(QChar(0));
    const QByteArray newSalt = EncryptionManager::makeSalt(16);

    // The new password's derivation runs beside the lookup and the current one's.
    auto derivingNew = EncryptionManager::deriveKeyAsync(newBuffer, newSalt);
    auto derivingCurrent = deriveAuthKey(*email, currentBuffer);
    SessionResult<SecureBytes> currentKey = co_await std::move(derivingCurrent);
    Result<SecureBytes> newKey = co_await std::move(derivingNew);
    if (!currentKey)
        co_return currentKey.error();
    if (!newKey)
        co_return newKey.error();
    const SecureBytes newAuthKey = EncryptionManager::deriveAuthKey(newKey->view());
    const SecureBytes newWrapKey = EncryptionManager::deriveWrapKey(newKey->view());
    Result<QByteArray> wrapped = EncryptionManager::wrapMEK(mek->view(), newWrapKey.view());
    if (!wrapped)
        co_return wrapped.error();

    auto changing = client().changePassword(ChangePasswordRequest::make(
        currentKey->toByteArray(), newAuthKey.toByteArray(), newSalt, wrapped.value()));
    BackendResult<AuthSessionResponse> reply = co_await std::move(changing);
    if (reply) {
        Result<BackendCredentials> credentials = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
        if (!credentials)
            co_return credentials.error();
        auto installing = installCredentials(credentials.value());
        co_await std::move(installing);
        co_return SessionResult<void>();
    }
    if (changeMayHaveLanded(reply.error())) {
        auto healing = healBySignIn(*email, newBuffer, std::nullopt);
        if (co_await std::move(healing)) {
            AccountDiagnostics::message(
                QStringLiteral("AX-02 committed-change-password heal applied — lost-response rotation recovered via "
                               "new-password sign-in"),
                CrashLevel::Warning, QStringLiteral("auth_change_password_heal"));
            co_return SessionResult<void>();
        }
    }
    co_return reply.error();
}

QCoro::Task<SessionResult<void>> AccountSession::changeEmail(QString newEmail, QString password)
{
    const std::optional<QString> email = store().userProfile()->email();
    if (!email)
        co_return BackendError::invalidRequest(
            QStringLiteral("No email on local profile — cannot change email without a full account"));
    const QString normalized = normalizedAccountEmail(newEmail);
    auto buffer = std::make_shared<const ZeroingPasswordBuffer>(password);
    password.fill(QChar(0));

    auto deriving = deriveAuthKey(*email, buffer);
    SessionResult<SecureBytes> authKey = co_await std::move(deriving);
    if (!authKey)
        co_return authKey.error();
    auto changing = client().changeEmail(ChangeEmailRequest::make(authKey->toByteArray(), normalized));
    BackendResult<AuthSessionResponse> reply = co_await std::move(changing);
    if (reply) {
        const std::optional<Uuid> userId = Uuid::fromString(reply->userId);
        if (!userId)
            co_return BackendError::invalidResponse(QStringLiteral("Backend returned non-UUID userId: ") + reply->userId);
        Result<BackendCredentials> credentials = credentialsFromTokens(reply->accessToken, reply->refreshToken, now());
        if (!credentials)
            co_return credentials.error();
        auto installing = installCredentials(credentials.value());
        co_await std::move(installing);
        Row<CDUserProfile> profile = store().userProfile();
        profile->setId(*userId);
        profile->setEmail(normalized);
        profile->setUpdatedAt(now());
        store().save(SaveOrigin::local);
        setCommittedSubject(credentials->accessToken);
        co_return SessionResult<void>();
    }
    if (changeMayHaveLanded(reply.error())) {
        const std::optional<Uuid> profileId = store().userProfile()->id();
        // Without a profile id nothing can prove the new address is this account's.
        bool healed = false;
        if (profileId) {
            auto healing = healBySignIn(normalized, buffer, profileId);
            healed = co_await std::move(healing);
        }
        if (healed) {
            Row<CDUserProfile> profile = store().userProfile();
            profile->setEmail(normalized);
            profile->setUpdatedAt(now());
            store().save(SaveOrigin::local);
            AccountDiagnostics::message(
                QStringLiteral("Change-email F-40 heal applied — lost-response email change recovered via new-email sign-in"),
                CrashLevel::Warning, QStringLiteral("auth_change_email_heal"));
            co_return SessionResult<void>();
        }
    }
    co_return reply.error();
}

} // namespace tev
