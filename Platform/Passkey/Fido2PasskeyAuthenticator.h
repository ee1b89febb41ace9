#pragma once

#include "Platform/Passkey/PasskeyAuthenticator.h"

#include <functional>

namespace tev {

// A FIDO2 security key or built-in authenticator through libfido2: resident ES256
// credentials with user verification and the hmac-secret extension, which answers WebAuthn's
// PRF input. The device calls block, so they run on a worker thread.
class Fido2PasskeyAuthenticator final : public PasskeyAuthenticator {
public:
    // Asked for the device PIN when the device wants one; none: the person declined.
    using PinProvider = std::function<std::optional<QString>()>;
    explicit Fido2PasskeyAuthenticator(PinProvider pin = {}) : m_pin(std::move(pin)) { }

    QCoro::Task<PasskeyOutcome<PasskeyCreated>> makeCredential(PasskeyCreationRequest request) override;
    QCoro::Task<PasskeyOutcome<PasskeyAsserted>> getAssertion(PasskeyAssertionRequest request) override;

    // The authorization code of a libfido2 status (FIDO_ERR_*).
    static int codeForStatus(int status);

private:
    PinProvider m_pin;
};

} // namespace tev
