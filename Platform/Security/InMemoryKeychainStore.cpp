#include "Platform/Security/InMemoryKeychainStore.h"

namespace tev {

namespace {
std::pair<QString, QString> mapKey(const KeychainItemKey& key)
{
    return { key.service, key.account };
}
} // namespace

std::optional<KeychainStatus> InMemoryKeychainStore::begin(Operation operation)
{
    ++m_calls[operation];
    auto& queue = m_scripted[operation];
    if (queue.empty())
        return std::nullopt;
    const KeychainStatus status = queue.front();
    queue.pop_front();
    return status;
}

KeychainStatus InMemoryKeychainStore::add(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::add))
        return *scripted;
    if (m_items.count(mapKey(key)))
        return KeychainStatusCode::duplicateItem;
    m_items.emplace(mapKey(key), Item { SecureBytes(data), accessibility });
    return KeychainStatusCode::success;
}

KeychainStatus InMemoryKeychainStore::update(const KeychainItemKey& key, QByteArrayView data)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::update))
        return *scripted;
    auto it = m_items.find(mapKey(key));
    if (it == m_items.end())
        return KeychainStatusCode::itemNotFound;
    it->second.data = SecureBytes(data);
    return KeychainStatusCode::success;
}

KeychainReply<SecureBytes> InMemoryKeychainStore::read(const KeychainItemKey& key)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::read))
        return { *scripted, {} };
    auto it = m_items.find(mapKey(key));
    if (it == m_items.end())
        return { KeychainStatusCode::itemNotFound, {} };
    return { KeychainStatusCode::success, it->second.data };
}

KeychainStatus InMemoryKeychainStore::exists(const KeychainItemKey& key)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::exists))
        return *scripted;
    return m_items.count(mapKey(key)) ? KeychainStatusCode::success : KeychainStatusCode::itemNotFound;
}

KeychainStatus InMemoryKeychainStore::remove(const KeychainItemKey& key)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::remove))
        return *scripted;
    return m_items.erase(mapKey(key)) ? KeychainStatusCode::success : KeychainStatusCode::itemNotFound;
}

KeychainStatus InMemoryKeychainStore::removeAll(const QString& service)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::removeAll))
        return *scripted;
    const auto removed = std::erase_if(m_items, [&](const auto& entry) { return entry.first.first == service; });
    return removed ? KeychainStatusCode::success : KeychainStatusCode::itemNotFound;
}

KeychainReply<QList<KeychainItemKey>> InMemoryKeychainStore::items(const std::optional<QString>& service)
{
    std::lock_guard lock(m_mutex);
    if (auto scripted = begin(Operation::items))
        return { *scripted, {} };
    QList<KeychainItemKey> out;
    for (const auto& [key, item] : m_items) {
        if (!service || key.first == *service)
            out.append({ key.first, key.second });
    }
    return { out.isEmpty() ? KeychainStatusCode::itemNotFound : KeychainStatusCode::success, out };
}

void InMemoryKeychainStore::scriptStatus(Operation operation, KeychainStatus status)
{
    std::lock_guard lock(m_mutex);
    m_scripted[operation].push_back(status);
}

int InMemoryKeychainStore::callCount(Operation operation) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

void InMemoryKeychainStore::resetCallCounts()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

bool InMemoryKeychainStore::contains(const KeychainItemKey& key) const
{
    std::lock_guard lock(m_mutex);
    return m_items.count(mapKey(key)) > 0;
}

std::optional<QByteArray> InMemoryKeychainStore::dataOf(const KeychainItemKey& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_items.find(mapKey(key));
    if (it == m_items.end())
        return std::nullopt;
    return it->second.data.toByteArray();
}

std::optional<KeychainAccessibility> InMemoryKeychainStore::accessibilityOf(const KeychainItemKey& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_items.find(mapKey(key));
    if (it == m_items.end())
        return std::nullopt;
    return it->second.accessibility;
}

qsizetype InMemoryKeychainStore::itemCount() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_items.size());
}

} // namespace tev
