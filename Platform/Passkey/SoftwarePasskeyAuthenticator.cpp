#include "Platform/Passkey/SoftwarePasskeyAuthenticator.h"

#include "Platform/Crypto/Digest.h"
#include "Platform/Crypto/SecureRandom.h"

namespace tev {

namespace {
QByteArray softwarePasskeyRandom(std::size_t size)
{
    return SecureRandom::bytesOrDie(size, "no randomness for a software passkey").toByteArray();
}

// rpIdHash ‖ flags (user present, verified, and attested data or not) ‖ counter 0.
QByteArray softwarePasskeyAuthData(const QString& relyingPartyId, bool attested)
{
    QByteArray data = Sha256::hash(relyingPartyId.toUtf8());
    data.append(char(attested ? 0x45 : 0x05));
    data.append(QByteArray(4, '\0'));
    return data;
}
} // namespace

QByteArray SoftwarePasskeyAuthenticator::prfOutput(const QByteArray& credentialId, QByteArrayView prfInput) const
{
    const auto it = m_credentials.find(credentialId);
    if (it == m_credentials.end())
        return {};
    return HmacSha256::mac(it->secret, PasskeyWebAuthn::hmacSecretSalt(prfInput)).toByteArray();
}

QCoro::Task<PasskeyOutcome<PasskeyCreated>> SoftwarePasskeyAuthenticator::makeCredential(PasskeyCreationRequest request)
{
    creations.append(request);
    if (beforeAnswer)
        beforeAnswer();
    if (auto failure = std::exchange(failNextCreation, std::nullopt))
        co_return *failure;
    const QByteArray id = softwarePasskeyRandom(16);
    m_credentials.insert(id, Credential{request.relyingPartyId, request.userId, softwarePasskeyRandom(32)});
    PasskeyCreated created;
    created.credentialId = id;
    created.clientDataJSON = PasskeyWebAuthn::clientDataJSON("webauthn.create", request.challenge, request.relyingPartyId);
    QByteArray authData = softwarePasskeyAuthData(request.relyingPartyId, true);
    authData.append(QByteArray(16, '\0')); // AAGUID
    authData.append(char(id.size() >> 8));
    authData.append(char(id.size() & 0xff));
    authData.append(id);
    created.attestationObject = PasskeyWebAuthn::noneAttestationObject(authData);
    created.prfSupported = behaviour.prfSupported;
    if (behaviour.prfSupported && behaviour.prfAtCreation && !request.prfInput.isEmpty())
        created.prfOutput = SecureBytes(prfOutput(id, request.prfInput));
    co_return created;
}

QCoro::Task<PasskeyOutcome<PasskeyAsserted>> SoftwarePasskeyAuthenticator::getAssertion(PasskeyAssertionRequest request)
{
    assertions.append(request);
    if (beforeAnswer)
        beforeAnswer();
    if (auto failure = std::exchange(failNextAssertion, std::nullopt))
        co_return *failure;
    for (auto it = m_credentials.begin(); it != m_credentials.end(); ++it) {
        if (it->relyingPartyId != request.relyingPartyId)
            continue;
        if (request.allowedCredentialIds && !request.allowedCredentialIds->contains(it.key()))
            continue;
        PasskeyAsserted asserted;
        asserted.credentialId = it.key();
        asserted.clientDataJSON
            = PasskeyWebAuthn::clientDataJSON("webauthn.get", request.challenge, request.relyingPartyId);
        asserted.authenticatorData = softwarePasskeyAuthData(request.relyingPartyId, false);
        asserted.signature
            = HmacSha256::mac(it->secret, asserted.authenticatorData + Sha256::hash(asserted.clientDataJSON))
                  .toByteArray();
        asserted.userHandle = it->userHandle;
        if (behaviour.prfSupported && behaviour.prfAtAssertion && !request.prfInput.isEmpty())
            asserted.prfOutput = SecureBytes(prfOutput(it.key(), request.prfInput));
        co_return asserted;
    }
    // No credential: the desktop ends a this-device-only request as a quick cancel.
    co_return PasskeyAuthenticatorError{true, PasskeyAuthenticatorCode::canceled,
                                        QStringLiteral("No passkey for this site on this computer."),
                                        std::nullopt, std::nullopt, std::nullopt};
}

} // namespace tev
