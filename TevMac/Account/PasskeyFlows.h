#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Account/PasskeyCeremony.h"
#include "TevMac/Account/SessionResult.h"

#include <QCoro/QCoroTask>

namespace tev {

class AccountSession;
class CoreDataManager;
class EncryptionManager;
class UserDefaults;

enum class PasskeyFlowError { canceled, noPasskeyOnThisDevice, wrongAccount, cannotUnlock, locked, unlockUnsupported };
// As an error value: code "passkey_flow_" + the case's name.
Error passkeyFlowError(PasskeyFlowError error);
std::optional<PasskeyFlowError> passkeyFlowErrorOf(const AnyError& error);

// The "TevPasskeySaved." flag: a passkey of the account is known to be saved on this Mac.
namespace PasskeySavedFlag {
QString key(const Uuid& userId);
bool isSaved(const std::optional<Uuid>& userId, const UserDefaults& defaults);
// True stores true; false removes the key; no user id changes nothing.
void set(bool saved, const std::optional<Uuid>& userId, UserDefaults& defaults);
} // namespace PasskeySavedFlag

// Signing in with a passkey (which also opens the MEK through the passkey's PRF output) and
// saving a passkey of the signed-in account with its PRF-wrapped MEK. Main thread.
class PasskeyFlows {
public:
    struct Environment {
        AccountSession* session = nullptr;
        CoreDataManager* store = nullptr;
        EncryptionManager* encryption = nullptr;
        UserDefaults* defaults = nullptr;
        PasskeyAuthenticator* authenticator = nullptr;
        PasskeyCeremony::MediaClock clock = PasskeyCeremony::monotonicSeconds;
        // Called for a passkey that was rolled back, so the authenticator may forget it.
        std::function<void(const QString& relyingPartyId, const QByteArray& credentialId)> reportUnknownCredential;
    };

    struct SignedIn {
        Uuid userId;
        QString email;
    };

    explicit PasskeyFlows(Environment environment) : m_env(std::move(environment)) { }

    QCoro::Task<SessionResult<SignedIn>> signInWithPasskey(std::optional<Uuid> expectedUserId,
                                                           bool discardsLocalContentIfOtherAccount);
    QCoro::Task<SessionResult<void>> savePasskey();
    // Removes a just-registered passkey again; failures are ignored.
    QCoro::Task<> forgetPasskey(QString id, QString relyingPartyId, QByteArray credentialId);

    // 32 random bytes; the backend never sees this challenge.
    static QByteArray randomPasskeyChallenge();

private:
    // Kept in the coroutine's frame by the caller: the ceremony's steps outlive a temporary.
    PasskeyCeremony makeCeremony() const { return PasskeyCeremony(*m_env.authenticator, m_env.clock); }
    QCoro::Task<> revoke(QString accessToken);

    Environment m_env;
};

} // namespace tev
