#pragma once

#include "Platform/Security/KeychainStore.h"

#include <QMap>
#include <deque>
#include <map>
#include <mutex>

namespace tev {

// A keychain held in memory: for tests, and for unit-test runs of the whole program.
// Statuses can be scripted per operation to play a locked or unreachable keyring.
class InMemoryKeychainStore : public KeychainStore {
public:
    enum class Operation { add, update, read, exists, remove, removeAll, items };

    KeychainStatus add(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility) override;
    KeychainStatus update(const KeychainItemKey& key, QByteArrayView data) override;
    KeychainReply<SecureBytes> read(const KeychainItemKey& key) override;
    KeychainStatus exists(const KeychainItemKey& key) override;
    KeychainStatus remove(const KeychainItemKey& key) override;
    KeychainStatus removeAll(const QString& service) override;
    KeychainReply<QList<KeychainItemKey>> items(const std::optional<QString>& service = std::nullopt) override;

    // The next call of `operation` answers `status` without touching the items.
    void scriptStatus(Operation operation, KeychainStatus status);
    int callCount(Operation operation) const;
    void resetCallCounts();

    bool contains(const KeychainItemKey& key) const;
    std::optional<QByteArray> dataOf(const KeychainItemKey& key) const;
    std::optional<KeychainAccessibility> accessibilityOf(const KeychainItemKey& key) const;
    qsizetype itemCount() const;

private:
    struct Item {
        SecureBytes data;
        KeychainAccessibility accessibility;
    };
    std::optional<KeychainStatus> begin(Operation operation);

    mutable std::mutex m_mutex;
    std::map<std::pair<QString, QString>, Item> m_items;
    std::map<Operation, std::deque<KeychainStatus>> m_scripted;
    std::map<Operation, int> m_calls;
};

} // namespace tev
