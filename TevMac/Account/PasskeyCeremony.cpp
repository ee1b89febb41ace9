#include "TevMac/Account/PasskeyCeremony.h"

#include "TevCore/PasskeyPRFWrap.h"

#include <QElapsedTimer>

namespace tev {

namespace {
const char* const passkeyCeremonyNames[] = {"canceled", "noCredential", "failed", "invalidOptions",
                                            "associationUnverified"};
const QString passkeyCeremonyPrefix = QStringLiteral("passkey_ceremony_");
} // namespace

Error passkeyCeremonyError(PasskeyCeremonyError error)
{
    static const QString messages[] = {
        QStringLiteral("The passkey request was canceled."),
        QStringLiteral("There is no passkey for this account on this Mac."),
        QStringLiteral("The passkey request failed."),
        QStringLiteral("The passkey request could not be read."),
        QStringLiteral("This app is not associated with the passkey's website."),
    };
    const int index = int(error);
    return {passkeyCeremonyPrefix + QLatin1String(passkeyCeremonyNames[index]), messages[index]};
}

std::optional<PasskeyCeremonyError> passkeyCeremonyErrorOf(const Error& error)
{
    for (int i = 0; i < int(std::size(passkeyCeremonyNames)); ++i)
        if (error.code == passkeyCeremonyPrefix + QLatin1String(passkeyCeremonyNames[i]))
            return PasskeyCeremonyError(i);
    return std::nullopt;
}

double PasskeyCeremony::monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

bool PasskeyCeremony::mentionsAssociation(const PasskeyAuthenticatorError& error)
{
    QList<QString> texts{error.description};
    for (const auto* text : {&error.failureReason, &error.underlyingDescription, &error.underlyingFailureReason})
        if (*text)
            texts.append(**text);
    for (const QString& text : texts) {
        const QString lower = text.toLower();
        if (lower.contains(u"webcredentials") || lower.contains(u"not associated with domain"))
            return true;
    }
    return false;
}

PasskeyCeremonyError PasskeyCeremony::mapError(const PasskeyAuthenticatorError& error, bool onThisDeviceOnly,
                                               double elapsedSeconds)
{
    if (!error.isAuthorizationError)
        return PasskeyCeremonyError::failed;
    switch (error.code) {
    case PasskeyAuthenticatorCode::canceled:
        return onThisDeviceOnly && elapsedSeconds < quickCancelSeconds ? PasskeyCeremonyError::noCredential
                                                                        : PasskeyCeremonyError::canceled;
    case PasskeyAuthenticatorCode::notHandled:
    case PasskeyAuthenticatorCode::notInteractive:
    case PasskeyAuthenticatorCode::matchedExcludedCredential:
        return PasskeyCeremonyError::noCredential;
    case PasskeyAuthenticatorCode::failed:
        return mentionsAssociation(error) ? PasskeyCeremonyError::associationUnverified : PasskeyCeremonyError::failed;
    default:
        return PasskeyCeremonyError::failed;
    }
}

QCoro::Task<PasskeyCeremonyOutcome<PasskeyRegistrationResult>> PasskeyCeremony::registerPasskey(
    PasskeyCreationOptions options)
{
    const std::optional<QByteArray> challenge = PasskeyPRFWrap::base64URLDecode(options.challenge);
    const std::optional<QByteArray> userId
        = challenge ? PasskeyPRFWrap::base64URLDecode(options.user.id) : std::nullopt;
    if (!challenge || !userId)
        co_return PasskeyCeremonyError::invalidOptions;
    const double startedAt = m_clock();
    auto creating = m_authenticator.makeCredential(
        {*challenge, options.rp.id, *userId, options.user.name, PasskeyPRFWrap::prfSalt()});
    auto outcome = co_await std::move(creating);
    if (const auto* error = std::get_if<PasskeyAuthenticatorError>(&outcome))
        co_return mapError(*error, false, m_clock() - startedAt);
    PasskeyCreated& created = std::get<PasskeyCreated>(outcome);
    if (created.attestationObject.isEmpty() || created.credentialId.isEmpty())
        co_return PasskeyCeremonyError::failed;
    if (created.prfOutput && created.prfOutput->isEmpty())
        created.prfOutput.reset();
    co_return std::move(created);
}

QCoro::Task<PasskeyCeremonyOutcome<PasskeyAssertionResult>> PasskeyCeremony::assertPasskey(
    QByteArray challenge, QString relyingPartyId, std::optional<QList<QByteArray>> allowedCredentialIds)
{
    const double startedAt = m_clock();
    auto asserting = m_authenticator.getAssertion(
        {challenge, relyingPartyId, std::move(allowedCredentialIds), PasskeyPRFWrap::prfSalt(), true});
    auto outcome = co_await std::move(asserting);
    if (const auto* error = std::get_if<PasskeyAuthenticatorError>(&outcome))
        co_return mapError(*error, true, m_clock() - startedAt);
    PasskeyAsserted& asserted = std::get<PasskeyAsserted>(outcome);
    if (asserted.authenticatorData.isEmpty() || asserted.signature.isEmpty() || asserted.userHandle.isEmpty())
        co_return PasskeyCeremonyError::failed;
    if (asserted.prfOutput && asserted.prfOutput->isEmpty())
        asserted.prfOutput.reset();
    co_return std::move(asserted);
}

} // namespace tev
