#pragma once

#include "Platform/Crypto/SecureBytes.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tev {

// A keychain status. Success, "item not found" and "duplicate item" are told apart from
// every other value, which means the keychain could not give a conclusive answer.
using KeychainStatus = qint32;

namespace KeychainStatusCode {
constexpr KeychainStatus success = 0;
constexpr KeychainStatus itemNotFound = -25300;
constexpr KeychainStatus duplicateItem = -25299;
// No secret store is reachable (no Secret Service on the session bus, or no bus).
constexpr KeychainStatus notAvailable = -25291;
// The store is locked and was not unlocked (prompt dismissed or impossible).
constexpr KeychainStatus interactionNotAllowed = -25308;
// The store answered with an error of its own.
constexpr KeychainStatus ioFailure = -36;
} // namespace KeychainStatusCode

enum class KeychainStatusKind { success, notFound, inconclusive };
KeychainStatusKind keychainStatusKind(KeychainStatus status);
QString keychainStatusDescription(KeychainStatus status);

// When an item may be read. Set when the item is created and never changed by an update.
enum class KeychainAccessibility { afterFirstUnlockThisDeviceOnly, whenUnlockedThisDeviceOnly };
QString keychainAccessibilityName(KeychainAccessibility accessibility);

// One generic-password item: at most one per (service, account).
struct KeychainItemKey {
    QString service;
    QString account;
    bool operator==(const KeychainItemKey&) const = default;
};

template <class T>
struct KeychainReply {
    KeychainStatus status = KeychainStatusCode::itemNotFound;
    T value {};
    bool ok() const { return status == KeychainStatusCode::success; }
};

// Generic-password items by service and account. Implementations never fall back to a
// plaintext store: without a secret store every call fails with a non-success status.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    // Creates the item; duplicateItem when it already exists.
    virtual KeychainStatus add(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility) = 0;
    // Replaces the data of an existing item, keeping its other attributes; itemNotFound when absent.
    virtual KeychainStatus update(const KeychainItemKey& key, QByteArrayView data) = 0;
    virtual KeychainReply<SecureBytes> read(const KeychainItemKey& key) = 0;
    // Whether the item exists, without loading (or unlocking) its data.
    virtual KeychainStatus exists(const KeychainItemKey& key) = 0;
    // itemNotFound when there was nothing to delete.
    virtual KeychainStatus remove(const KeychainItemKey& key) = 0;
    // Deletes every item of the service; itemNotFound when there was none.
    virtual KeychainStatus removeAll(const QString& service) = 0;
    // The items of one service, or of every service when none is given.
    virtual KeychainReply<QList<KeychainItemKey>> items(const std::optional<QString>& service = std::nullopt) = 0;

    // Update first, add when the item is missing, and update again when a concurrent writer
    // created it in between. Never deletes and never changes an existing item's accessibility.
    KeychainStatus write(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility);

    // The process's store: the Secret Service, or an in-memory store under unit tests so that
    // no test reaches a person's keyring.
    static std::shared_ptr<KeychainStore> shared();
    static void setShared(std::shared_ptr<KeychainStore> store);
};

} // namespace tev
