#pragma once

#include "BackendClient/PasskeyRecords.h"
#include "Platform/Crypto/SecureBytes.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Passkey/PasskeyAuthenticator.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <variant>

namespace tev {

enum class PasskeyCeremonyError { canceled, noCredential, failed, invalidOptions, associationUnverified };
// As an error value: code "passkey_ceremony_" + the case's name.
Error passkeyCeremonyError(PasskeyCeremonyError error);
std::optional<PasskeyCeremonyError> passkeyCeremonyErrorOf(const Error& error);

// What the authenticator gave; a PRF output is present only when it answered the PRF input.
using PasskeyRegistrationResult = PasskeyCreated;
using PasskeyAssertionResult = PasskeyAsserted;

template <class T>
using PasskeyCeremonyOutcome = std::variant<T, PasskeyCeremonyError>;

// One WebAuthn ceremony on this Mac's authenticator, with user verification and the PRF
// input of the passkey wrap, its failures reduced to `PasskeyCeremonyError`. Knows nothing of
// the backend. Main thread.
class PasskeyCeremony {
public:
    // Seconds of a monotonic clock; tells a quick "nothing here" from a person's cancel.
    using MediaClock = std::function<double()>;
    static double monotonicSeconds();

    explicit PasskeyCeremony(PasskeyAuthenticator& authenticator, MediaClock clock = monotonicSeconds)
        : m_authenticator(authenticator), m_clock(std::move(clock))
    {
    }

    QCoro::Task<PasskeyCeremonyOutcome<PasskeyRegistrationResult>> registerPasskey(PasskeyCreationOptions options);
    // No list: any passkey of the relying party on this Mac may answer.
    QCoro::Task<PasskeyCeremonyOutcome<PasskeyAssertionResult>> assertPasskey(
        QByteArray challenge, QString relyingPartyId, std::optional<QList<QByteArray>> allowedCredentialIds);

    // A cancel within this many seconds of a this-Mac-only request means no passkey was there.
    static constexpr double quickCancelSeconds = 0.8;
    static PasskeyCeremonyError mapError(const PasskeyAuthenticatorError& error, bool onThisDeviceOnly,
                                         double elapsedSeconds);
    // The authenticator refused because this program is not associated with the relying party.
    static bool mentionsAssociation(const PasskeyAuthenticatorError& error);

private:
    PasskeyAuthenticator& m_authenticator;
    MediaClock m_clock;
};

} // namespace tev
