#pragma once

#include "Platform/Passkey/PasskeyAuthenticator.h"

#include <QMap>
#include <functional>

namespace tev {

// An authenticator in memory, for tests: it keeps its credentials, answers the PRF input
// with HMAC-SHA-256 of a per-credential secret over the hmac-secret salt, and can be told
// how to behave. Its signature is an HMAC too, which no relying party would accept.
class SoftwarePasskeyAuthenticator final : public PasskeyAuthenticator {
public:
    struct Behaviour {
        bool prfSupported = true;
        // Answer the PRF input at creation (else only at assertions).
        bool prfAtCreation = true;
        // Answer the PRF input at assertions.
        bool prfAtAssertion = true;
    };
    struct Credential {
        QString relyingPartyId;
        QByteArray userHandle;
        QByteArray secret;
    };

    Behaviour behaviour;
    // Handed out instead of the next answer, once each.
    std::optional<PasskeyAuthenticatorError> failNextCreation;
    std::optional<PasskeyAuthenticatorError> failNextAssertion;
    // Called before each answer (a test steps its clock here).
    std::function<void()> beforeAnswer;

    QCoro::Task<PasskeyOutcome<PasskeyCreated>> makeCredential(PasskeyCreationRequest request) override;
    QCoro::Task<PasskeyOutcome<PasskeyAsserted>> getAssertion(PasskeyAssertionRequest request) override;

    const QMap<QByteArray, Credential>& credentials() const { return m_credentials; }
    void addCredential(const QByteArray& id, Credential credential) { m_credentials.insert(id, std::move(credential)); }
    QList<PasskeyCreationRequest> creations;
    QList<PasskeyAssertionRequest> assertions;

    // The PRF output a credential gives for an input.
    QByteArray prfOutput(const QByteArray& credentialId, QByteArrayView prfInput) const;

private:
    QMap<QByteArray, Credential> m_credentials;
};

} // namespace tev
