#include "TevMac/Account/PasskeyFlows.h"

#include "TevCore/EncryptionManager.h"
#include "TevCore/KeychainNamespace.h"
#include "TevCore/PasskeyPRFWrap.h"
#include "TevCore/StrictBase64.h"
#include "TevMac/Account/AccountDiagnostics.h"
#include "TevMac/Account/AccountSession.h"
#include "TevMac/Store/CoreDataManager.h"
#include "Platform/Foundation/UserDefaults.h"

namespace tev {

namespace {
const char* const passkeyFlowNames[] = {"canceled", "noPasskeyOnThisDevice", "wrongAccount",
                                        "cannotUnlock", "locked", "unlockUnsupported"};
const QString passkeyFlowPrefix = QStringLiteral("passkey_flow_");

AnyError passkeyFlowFailure(PasskeyFlowError error)
{
    return AnyError::other(passkeyFlowError(error));
}

AnyError passkeyCeremonyFailure(PasskeyCeremonyError error)
{
    return AnyError::other(passkeyCeremonyError(error));
}

QString passkeyStandardBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

Error passkeyFlowError(PasskeyFlowError error)
{
    static const QString messages[] = {
        QStringLiteral("The passkey request was canceled."),
        QStringLiteral("There is no passkey for this account on this Mac."),
        QStringLiteral("This passkey belongs to another account."),
        QStringLiteral("This passkey can’t unlock your planner."),
        QStringLiteral("Your planner is locked on this Mac."),
        QStringLiteral("This passkey can’t unlock your planner, so it wasn’t saved."),
    };
    const int index = int(error);
    return {passkeyFlowPrefix + QLatin1String(passkeyFlowNames[index]), messages[index]};
}

std::optional<PasskeyFlowError> passkeyFlowErrorOf(const AnyError& error)
{
    const Error* other = error.otherError();
    if (!other)
        return std::nullopt;
    for (int i = 0; i < int(std::size(passkeyFlowNames)); ++i)
        if (other->code == passkeyFlowPrefix + QLatin1String(passkeyFlowNames[i]))
            return PasskeyFlowError(i);
    return std::nullopt;
}

QString PasskeySavedFlag::key(const Uuid& userId)
{
    return QStringLiteral("TevPasskeySaved.") + userId.uuidString();
}

bool PasskeySavedFlag::isSaved(const std::optional<Uuid>& userId, const UserDefaults& defaults)
{
    return userId && defaults.boolValue(key(*userId));
}

void PasskeySavedFlag::set(bool saved, const std::optional<Uuid>& userId, UserDefaults& defaults)
{
    if (!userId)
        return;
    if (saved)
        defaults.set(key(*userId), true);
    else
        defaults.removeObject(key(*userId));
}

QByteArray PasskeyFlows::randomPasskeyChallenge()
{
    return EncryptionManager::generateMEK().toByteArray();
}

QCoro::Task<> PasskeyFlows::revoke(QString accessToken)
{
    // The flow's own error stands whatever the server answers.
    auto signingOut = m_env.session->client().signOutRemotely(std::move(accessToken));
    (void)co_await std::move(signingOut);
}

QCoro::Task<SessionResult<PasskeyFlows::SignedIn>> PasskeyFlows::signInWithPasskey(
    std::optional<Uuid> expectedUserId, bool discardsLocalContentIfOtherAccount)
{
    BackendClient& client = m_env.session->client();
    auto optionsCall = client.passkeyLoginOptions();
    auto options = co_await std::move(optionsCall);
    if (!options.ok())
        co_return options.error();
    const QString challengeText = options->options.challenge;
    const std::optional<QByteArray> challenge = PasskeyPRFWrap::base64URLDecode(challengeText);
    if (!challenge)
        co_return BackendError::invalidResponse(QStringLiteral("passkey login challenge is not base64url"));

    PasskeyCeremony ceremony = makeCeremony();
    auto asserting = ceremony.assertPasskey(*challenge, options->options.rpId, std::nullopt);
    auto outcome = co_await std::move(asserting);
    if (const auto* error = std::get_if<PasskeyCeremonyError>(&outcome)) {
        if (*error == PasskeyCeremonyError::canceled)
            co_return passkeyFlowFailure(PasskeyFlowError::canceled);
        if (*error == PasskeyCeremonyError::noCredential)
            co_return passkeyFlowFailure(PasskeyFlowError::noPasskeyOnThisDevice);
        co_return passkeyCeremonyFailure(*error);
    }
    const PasskeyAssertionResult& assertion = std::get<PasskeyAssertionResult>(outcome);

    PasskeyLoginRequest request{
        PasskeyAssertionCredentialJSON::make(assertion.credentialId, assertion.clientDataJSON,
                                             assertion.authenticatorData, assertion.signature, assertion.userHandle),
        challengeText};
    auto login = client.passkeyLogin(std::move(request));
    auto reply = co_await std::move(login);
    if (!reply.ok())
        co_return reply.error();
    const Date issuedAt = Date::now();
    const PasskeyLoginResponse& response = reply.value();

    const std::optional<Uuid> userId = Uuid::fromString(response.userId);
    if (!userId) {
        auto revoking = revoke(response.accessToken);
        co_await std::move(revoking);
        co_return BackendError::invalidResponse(QStringLiteral("passkey login returned a non-UUID userId"));
    }
    if (expectedUserId && *expectedUserId != *userId) {
        auto revoking = revoke(response.accessToken);
        co_await std::move(revoking);
        co_return passkeyFlowFailure(PasskeyFlowError::wrongAccount);
    }

    QString email;
    if (response.email && !response.email->isEmpty()) {
        email = response.email->toLower().trimmed();
    } else {
        Row<CDUserProfile> profile = m_env.store->userProfile();
        if (profile->id() == userId && !profile->email().value_or(QString()).isEmpty())
            email = *profile->email();
    }
    if (email.isEmpty()) {
        auto revoking = revoke(response.accessToken);
        co_await std::move(revoking);
        co_return BackendError::invalidResponse(QStringLiteral("passkey login returned no email"));
    }

    std::optional<SecureBytes> mek;
    const std::optional<QByteArray> wrapped
        = response.prfWrappedMek ? StrictBase64::decode(response.prfWrappedMek->toLatin1()) : std::nullopt;
    if (wrapped && assertion.prfOutput) {
        Result<SecureBytes> opened
            = PasskeyPRFWrap::unwrap(*wrapped, assertion.prfOutput->view(), *userId, assertion.credentialId);
        if (opened.ok() && opened->size() == 32)
            mek = std::move(opened).value();
    }
    if (!mek) {
        if (!KeychainNamespace::isRunningUnitTests())
            AccountDiagnostics::message(QStringLiteral("passkey sign-in could not unlock the planner"),
                                        CrashLevel::Warning, QStringLiteral("passkey_cannot_unlock"), {},
                                        {{QStringLiteral("has_wrap"), response.prfWrappedMek.has_value()},
                                         {QStringLiteral("has_prf"), assertion.prfOutput.has_value()}});
        auto revoking = revoke(response.accessToken);
        co_await std::move(revoking);
        co_return passkeyFlowFailure(PasskeyFlowError::cannotUnlock);
    }

    AccountSession::SessionCommit commit{*userId,         email, response.accessToken,
                                         response.refreshToken, std::move(mek), discardsLocalContentIfOtherAccount,
                                         true,            issuedAt};
    auto committing = m_env.session->commitSession(std::move(commit));
    SessionResult<void> committed = co_await std::move(committing);
    if (!committed.ok())
        co_return committed.error();
    PasskeySavedFlag::set(true, *userId, *m_env.defaults);
    co_return SignedIn{*userId, email};
}

QCoro::Task<SessionResult<void>> PasskeyFlows::savePasskey()
{
    Row<CDUserProfile> profile = m_env.store->userProfile();
    const std::optional<Uuid> userId = profile->id();
    if (!userId || !m_env.session->isFullAccount(*profile))
        co_return BackendError::missingCredentials();
    const std::optional<SecureBytes> mek = m_env.encryption->loadMEK();
    if (!mek)
        co_return passkeyFlowFailure(PasskeyFlowError::locked);

    const BackendSessionSubject subject{m_env.session->committedSessionSubject().value_or(QString())};
    BackendClient& client = m_env.session->client();
    auto optionsCall = client.passkeyRegistrationOptions();
    auto options = co_await std::move(optionsCall);
    if (!options.ok())
        co_return options.error();
    const PasskeyCreationOptions creation = options->options;
    const std::optional<QByteArray> handle = PasskeyPRFWrap::base64URLDecode(creation.user.id);
    if (!handle || *handle != userId->toByteArray())
        co_return passkeyFlowFailure(PasskeyFlowError::wrongAccount);

    PasskeyCeremony ceremony = makeCeremony();
    auto registering = ceremony.registerPasskey(creation);
    auto outcome = co_await std::move(registering);
    if (const auto* error = std::get_if<PasskeyCeremonyError>(&outcome)) {
        if (*error == PasskeyCeremonyError::canceled)
            co_return passkeyFlowFailure(PasskeyFlowError::canceled);
        co_return passkeyCeremonyFailure(*error);
    }
    const PasskeyRegistrationResult& registration = std::get<PasskeyRegistrationResult>(outcome);

    std::optional<QByteArray> wrap;
    if (registration.prfOutput) {
        Result<QByteArray> wrapped
            = PasskeyPRFWrap::wrap(mek->view(), registration.prfOutput->view(), *userId, registration.credentialId);
        if (!wrapped.ok())
            co_return wrapped.error();
        wrap = wrapped.value();
    }

    PasskeyRegisterRequest request{PasskeyRegistrationCredentialJSON::make(registration.credentialId,
                                                                           registration.clientDataJSON,
                                                                           registration.attestationObject),
                                   QStringLiteral("Mac"),
                                   wrap ? std::optional<QString>(passkeyStandardBase64(*wrap)) : std::nullopt};
    auto sending = client.registerPasskey(std::move(request), subject);
    auto registered = co_await std::move(sending);
    if (!registered.ok())
        co_return registered.error();
    if (wrap) {
        PasskeySavedFlag::set(true, userId, *m_env.defaults);
        co_return SessionResult<void>();
    }

    PasskeyFlowError code = PasskeyFlowError::unlockUnsupported;
    if (registration.prfSupported) {
        // The authenticator gives its PRF output only when asked with the credential: ask once
        // more, on this Mac only, for the new credential alone.
        auto asserting = ceremony.assertPasskey(randomPasskeyChallenge(), creation.rp.id,
                                                  QList<QByteArray>{registration.credentialId});
        auto second = co_await std::move(asserting);
        if (const auto* error = std::get_if<PasskeyCeremonyError>(&second)) {
            if (*error == PasskeyCeremonyError::canceled)
                code = PasskeyFlowError::canceled;
        } else if (const auto& prf = std::get<PasskeyAssertionResult>(second).prfOutput) {
            Result<QByteArray> wrapped
                = PasskeyPRFWrap::wrap(mek->view(), prf->view(), *userId, registration.credentialId);
            if (wrapped.ok()) {
                auto attaching = client.attachPRFWrappedMEK(PasskeyPRFWrap::base64URLEncode(registration.credentialId),
                                                            passkeyStandardBase64(wrapped.value()), subject);
                auto attached = co_await std::move(attaching);
                if (attached.ok()) {
                    PasskeySavedFlag::set(true, userId, *m_env.defaults);
                    co_return SessionResult<void>();
                }
            }
        }
    }
    auto forgetting = forgetPasskey(registered->passkey.id, creation.rp.id, registration.credentialId);
    co_await std::move(forgetting);
    co_return passkeyFlowFailure(code);
}

QCoro::Task<> PasskeyFlows::forgetPasskey(QString id, QString relyingPartyId, QByteArray credentialId)
{
    auto deleting = m_env.session->client().deletePasskey(std::move(id));
    (void)co_await std::move(deleting);
    if (m_env.reportUnknownCredential)
        m_env.reportUnknownCredential(relyingPartyId, credentialId);
}

} // namespace tev
