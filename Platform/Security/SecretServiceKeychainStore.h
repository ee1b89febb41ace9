#pragma once

#include "Platform/Security/KeychainStore.h"

namespace tev {

// Generic-password items in the desktop's Secret Service (gnome-keyring and the like),
// reached over D-Bus. Items carry the attributes "service", "account" and "accessible"
// under the schema "com.brindlewharf.tev.GenericPassword". There is deliberately no file
// fallback: without a Secret Service every call answers notAvailable.
class SecretServiceKeychainStore : public KeychainStore {
public:
    KeychainStatus add(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility) override;
    KeychainStatus update(const KeychainItemKey& key, QByteArrayView data) override;
    KeychainReply<SecureBytes> read(const KeychainItemKey& key) override;
    KeychainStatus exists(const KeychainItemKey& key) override;
    KeychainStatus remove(const KeychainItemKey& key) override;
    KeychainStatus removeAll(const QString& service) override;
    KeychainReply<QList<KeychainItemKey>> items(const std::optional<QString>& service = std::nullopt) override;

    // Whether a Secret Service answers on the session bus right now.
    static bool isReachable();
};

} // namespace tev
