#pragma once

#include "Platform/Foundation/Uuid.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevCore/JWTUtils.h"
#include "TevMac/Account/BackendCredentialsStore.h"

#include <QString>
#include <optional>

namespace tev {

// What an empty store rebuilt after a failed open belongs to, decided from the credentials
// that survived in the keychain.
struct StoreRecoveryContinuity {
    static inline const QString refilledFullAccountKey = QStringLiteral("TevStoreRecoveryRefilledFullAccount");

    struct SessionRead {
        // None: no credentials could be read.
        std::optional<JWTUtils::SessionClaims> claims;
        bool operator==(const SessionRead&) const = default;
    };

    struct Decision {
        enum class Kind { refillFullAccount, none, startAnonymousClean };
        Kind kind = Kind::none;
        std::optional<Uuid> userId; // refillFullAccount only
        bool operator==(const Decision&) const = default;
        QString name() const;
    };

    static SessionRead readSession(const BackendCredentialsStore::LoadResult& result);
    // `keyPresent` is whether this Mac holds the master key. Pure.
    static Decision decide(const SessionRead& session, bool keyPresent);
    static void report(const Decision& decision);
    static bool hasRefilledFullAccount(const std::optional<Uuid>& userId, const UserDefaults& defaults);
};

} // namespace tev
