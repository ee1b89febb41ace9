#include "Platform/Security/KeychainStore.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Security/InMemoryKeychainStore.h"
#include "Platform/Security/SecretServiceKeychainStore.h"

#include <QtGlobal>
#include <mutex>

namespace tev {

KeychainStatusKind keychainStatusKind(KeychainStatus status)
{
    if (status == KeychainStatusCode::success)
        return KeychainStatusKind::success;
    if (status == KeychainStatusCode::itemNotFound)
        return KeychainStatusKind::notFound;
    return KeychainStatusKind::inconclusive;
}

QString keychainStatusDescription(KeychainStatus status)
{
    switch (status) {
    case KeychainStatusCode::success:
        return QStringLiteral("Success");
    case KeychainStatusCode::itemNotFound:
        return QStringLiteral("The item was not found in the keyring");
    case KeychainStatusCode::duplicateItem:
        return QStringLiteral("The item already exists in the keyring");
    case KeychainStatusCode::notAvailable:
        return QStringLiteral("No keyring (Secret Service) is available");
    case KeychainStatusCode::interactionNotAllowed:
        return QStringLiteral("The keyring is locked");
    default:
        return QStringLiteral("The keyring failed (status %1)").arg(status);
    }
}

QString keychainAccessibilityName(KeychainAccessibility accessibility)
{
    switch (accessibility) {
    case KeychainAccessibility::afterFirstUnlockThisDeviceOnly:
        return QStringLiteral("afterFirstUnlockThisDeviceOnly");
    case KeychainAccessibility::whenUnlockedThisDeviceOnly:
        return QStringLiteral("whenUnlockedThisDeviceOnly");
    }
    return {};
}

KeychainStatus KeychainStore::write(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility)
{
    const KeychainStatus updated = update(key, data);
    if (updated != KeychainStatusCode::itemNotFound)
        return updated;
    const KeychainStatus added = add(key, data, accessibility);
    if (added == KeychainStatusCode::duplicateItem)
        return update(key, data);
    return added;
}

namespace {
std::mutex g_sharedMutex;
std::shared_ptr<KeychainStore> g_shared;
} // namespace

std::shared_ptr<KeychainStore> KeychainStore::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        if (underUnitTestsAtLaunch())
            g_shared = std::make_shared<InMemoryKeychainStore>();
        else
            g_shared = std::make_shared<SecretServiceKeychainStore>();
    }
    return g_shared;
}

void KeychainStore::setShared(std::shared_ptr<KeychainStore> store)
{
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(store);
}

} // namespace tev
