#pragma once

#include "Platform/Crypto/SecureBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace tev {

// The codes an authenticator reports, numbered as the desktop's authorization errors are.
namespace PasskeyAuthenticatorCode {
inline constexpr int unknown = 1000;
inline constexpr int canceled = 1001;
inline constexpr int invalidResponse = 1002;
inline constexpr int notHandled = 1003;
inline constexpr int failed = 1004;
inline constexpr int notInteractive = 1005;
inline constexpr int matchedExcludedCredential = 1006;
} // namespace PasskeyAuthenticatorCode

struct PasskeyAuthenticatorError {
    // False for a failure outside the authorization's own error set.
    bool isAuthorizationError = true;
    int code = PasskeyAuthenticatorCode::unknown;
    QString description;
    std::optional<QString> failureReason;
    // The error beneath, when one caused this one.
    std::optional<QString> underlyingDescription;
    std::optional<QString> underlyingFailureReason;

    static PasskeyAuthenticatorError of(int code, QString description)
    {
        return {true, code, std::move(description), std::nullopt, std::nullopt, std::nullopt};
    }
};

struct PasskeyCreationRequest {
    QByteArray challenge;
    QString relyingPartyId;
    QByteArray userId;
    QString userName;
    // The WebAuthn PRF input; the authenticator maps it to its own salt.
    QByteArray prfInput;
};

struct PasskeyAssertionRequest {
    QByteArray challenge;
    QString relyingPartyId;
    // None: any passkey of the relying party may answer.
    std::optional<QList<QByteArray>> allowedCredentialIds;
    QByteArray prfInput;
    // Ask only for credentials at hand; end at once when there are none.
    bool onThisDeviceOnly = false;
};

struct PasskeyCreated {
    QByteArray credentialId;
    QByteArray clientDataJSON;
    QByteArray attestationObject;
    // Present when the authenticator answered the PRF input at creation.
    std::optional<SecureBytes> prfOutput;
    // Whether the authenticator reported PRF support at all.
    bool prfSupported = false;
};

struct PasskeyAsserted {
    QByteArray credentialId;
    QByteArray clientDataJSON;
    QByteArray authenticatorData;
    QByteArray signature;
    QByteArray userHandle;
    std::optional<SecureBytes> prfOutput;
};

template <class T>
using PasskeyOutcome = std::variant<T, PasskeyAuthenticatorError>;

// Runs WebAuthn ceremonies with user verification on an authenticator of this machine.
// Main thread; implementations may wait for the person (a touch, a PIN).
class PasskeyAuthenticator {
public:
    virtual ~PasskeyAuthenticator() = default;
    virtual QCoro::Task<PasskeyOutcome<PasskeyCreated>> makeCredential(PasskeyCreationRequest request) = 0;
    virtual QCoro::Task<PasskeyOutcome<PasskeyAsserted>> getAssertion(PasskeyAssertionRequest request) = 0;
};

namespace PasskeyWebAuthn {
// The CTAP2 hmac-secret salt of a PRF input: SHA-256("WebAuthn PRF" ‖ 0x00 ‖ input).
QByteArray hmacSecretSalt(QByteArrayView prfInput);
// The client data a browser would hand the relying party; "type" is "webauthn.create" or
// "webauthn.get", the origin "https://" + the relying party id.
QByteArray clientDataJSON(const char* type, QByteArrayView challenge, const QString& relyingPartyId);
// The attestation object of the "none" format around raw authenticator data.
QByteArray noneAttestationObject(QByteArrayView authenticatorData);
} // namespace PasskeyWebAuthn

} // namespace tev
