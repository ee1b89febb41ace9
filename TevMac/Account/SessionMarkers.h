#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"
#include "TevCore/EncryptionManager.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;

// Written while a session commit runs (before anything is stored, removed as its last step),
// so that the next launch can finish a commit the last run left half done.
struct PendingSessionCommit {
    static inline const QString defaultsKey = QStringLiteral("TevPendingSessionCommit");

    Uuid userId;
    std::optional<QString> email;
    std::optional<Uuid> outgoingProfileId;
    bool discardsLocalContent = false;
    bool keyStored = false;
    // true: the commit leaves onboarding as it was; none: it marks onboarding complete.
    std::optional<bool> leavesOnboardingAsItWas;

    bool operator==(const PendingSessionCommit&) const = default;

    QByteArray encode() const;
    static std::optional<PendingSessionCommit> decode(const QByteArray& data);

    void write(UserDefaults& defaults) const;
    static std::optional<PendingSessionCommit> load(const UserDefaults& defaults);
    static void markKeyStored(UserDefaults& defaults);
    // Removes the stored marker only while it still equals `marker`.
    static void clear(const PendingSessionCommit& ifStill, UserDefaults& defaults);
    static void remove(UserDefaults& defaults);
};

// Written while a recovery-key rotation's request is out: the account and the new salt.
struct PendingRecoveryRotation {
    static inline const QString defaultsKey = QStringLiteral("TevPendingRecoveryRotation");

    Uuid userId;
    QByteArray salt;

    bool operator==(const PendingRecoveryRotation&) const = default;

    QByteArray encode() const;
    static std::optional<PendingRecoveryRotation> decode(const QByteArray& data);

    static std::optional<PendingRecoveryRotation> load(const UserDefaults& defaults);
    // Stores {profileId, salt}; nothing without a profile id.
    static void record(const std::optional<Uuid>& profileId, const QByteArray& salt, UserDefaults& defaults);
    static void remove(UserDefaults& defaults);
};

// What a launch does with a session marker (or a store rebuilt under a full account).
namespace InterruptedSessionCommit {

struct Plan {
    Uuid userId;
    std::optional<QString> email;
    std::optional<Uuid> outgoingProfileId;
    bool discardsLocalContent = false;
    bool clearsStoredKey = false;
    bool hadMarker = false;
    bool marksOnboardingComplete = false;
    bool operator==(const Plan&) const = default;
};

// `finish` with a plan, or nothing.
using Decision = std::optional<Plan>;

// The facts a launch decides from.
struct Facts {
    std::optional<PendingSessionCommit> marker;
    bool hasStoredCredentials = false;
    // From the stored access token's claims: the subject as a UUID (when it is one) and
    // whether the claims could be read at all.
    std::optional<Uuid> tokenUser;
    bool claimsReadable = false;
    std::optional<bool> tokenIsAnonymous;
    std::optional<Uuid> profileId;
};

Decision decide(const Facts& facts);

} // namespace InterruptedSessionCommit

// The material of a recovery-key rotation: the prepared key, salt, hash and KEK (made now
// when none is given) and the MEK wrapped under that KEK. Slow (Argon2id): run off the main
// thread.
Result<EncryptionManager::RecoveryKeyRotation> makeRecoveryKeyRotation(
    QByteArrayView mek, const std::optional<EncryptionManager::PreparedRecoveryKeyRotation>& prepared);

} // namespace tev
