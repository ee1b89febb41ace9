#include "TevCore/EncryptionManager.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "TevCore/KeychainNamespace.h"

namespace tev {

namespace {
QString statusText(KeychainStatus status)
{
    return QString::number(status);
}
} // namespace

EncryptionManager::MEKPresence EncryptionManager::presenceFromStatus(KeychainStatus status)
{
    switch (keychainStatusKind(status)) {
    case KeychainStatusKind::success:
        return MEKPresence::present;
    case KeychainStatusKind::notFound:
        return MEKPresence::absent;
    case KeychainStatusKind::inconclusive:
        break;
    }
    return MEKPresence::unknown;
}

EncryptionManager::KeychainWriter EncryptionManager::defaultKeychainWriter(std::shared_ptr<KeychainStore> store)
{
    return [store = std::move(store)](const KeychainItemKey& item, QByteArrayView data, KeychainAccessibility accessibility) {
        return store->write(item, data, accessibility);
    };
}

namespace {
EncryptionManager*& sharedEncryptionManager()
{
    static EncryptionManager* manager = nullptr;
    return manager;
}
} // namespace

EncryptionManager& EncryptionManager::shared()
{
    // No second, hidden instance: the keychain item has one owner per session.
    if (!sharedEncryptionManager())
        qFatal("EncryptionManager::shared() used before the app's services were built");
    return *sharedEncryptionManager();
}

void EncryptionManager::setShared(EncryptionManager* manager)
{
    sharedEncryptionManager() = manager;
}

EncryptionManager::~EncryptionManager()
{
    if (sharedEncryptionManager() == this)
        sharedEncryptionManager() = nullptr;
}

EncryptionManager::EncryptionManager(QString keychainService, PresenceStatusProvider presenceStatusProvider,
                                     KeychainWriter keychainWriter, std::shared_ptr<KeychainStore> store)
    : m_mekKeychainService(std::move(keychainService))
    , m_presenceStatusProvider(std::move(presenceStatusProvider))
    , m_store(std::move(store))
    , m_keychainWriter(keychainWriter ? std::move(keychainWriter) : defaultKeychainWriter(m_store))
    , m_telemetry(std::make_shared<NoOpEncryptionTelemetry>())
{
}

std::shared_ptr<EncryptionTelemetry> EncryptionManager::telemetry() const
{
    std::lock_guard lock(m_telemetryMutex);
    return m_telemetry;
}

void EncryptionManager::setTelemetry(std::shared_ptr<EncryptionTelemetry> telemetry)
{
    std::lock_guard lock(m_telemetryMutex);
    m_telemetry = telemetry ? std::move(telemetry) : std::make_shared<NoOpEncryptionTelemetry>();
}

void EncryptionManager::log(const QString& message, EncryptionTelemetryLevel level, const EncryptionTelemetry::Metadata& metadata)
{
    telemetry()->log(message, level, metadata);
}

void EncryptionManager::recordError(const Error& error, const QString& event)
{
    telemetry()->recordError(error, event);
}

void EncryptionManager::setPresenceCache(std::optional<bool> value)
{
    std::lock_guard lock(m_hasMEKCacheMutex);
    m_hasMEKCache = value;
}

void EncryptionManager::postMEKDidChange()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TevCoreMEKDidChange));
}

Result<void> EncryptionManager::storeMEK(QByteArrayView mek)
{
    const KeychainStatus status = m_keychainWriter(mekItem(), mek, KeychainAccessibility::afterFirstUnlockThisDeviceOnly);
    if (status != KeychainStatusCode::success) {
        log(QStringLiteral("MEK store in Keychain failed"), EncryptionTelemetryLevel::warning,
            { { QStringLiteral("status"), statusText(status) } });
        // A keyring that could not be reached or was locked wrote nothing: the item it holds
        // may be this Mac's only copy of a good MEK, so it is kept. Only a conclusive answer
        // clears the item, so that no stale or partial value survives.
        if (keychainStatusKind(status) == KeychainStatusKind::inconclusive && status != KeychainStatusCode::duplicateItem)
            setPresenceCache(std::nullopt);
        else
            clearMEK();
        recordError(EncryptionError::keychainError(), QStringLiteral("mek_store_keychain_failed"));
        return EncryptionError::keychainError();
    }
    log(QStringLiteral("MEK stored in Keychain"), EncryptionTelemetryLevel::info);
    setPresenceCache(std::nullopt);
    postMEKDidChange();
    return {};
}

std::optional<SecureBytes> EncryptionManager::loadMEK()
{
    auto reply = m_store->read(mekItem());
    if (!reply.ok())
        return std::nullopt;
    if (qsizetype(reply.value.size()) == keyLength)
        return std::move(reply.value);
    recordError(EncryptionError::mekNotFound(), QStringLiteral("mek_length_invalid_session"));
    clearMEK();
    return std::nullopt;
}

void EncryptionManager::clearMEK()
{
    const KeychainStatus status = m_store->remove(mekItem());
    const EncryptionTelemetry::Metadata metadata { { QStringLiteral("status"), statusText(status) } };
    if (keychainStatusKind(status) != KeychainStatusKind::inconclusive)
        log(QStringLiteral("MEK cleared from Keychain"), EncryptionTelemetryLevel::info, metadata);
    else
        log(QStringLiteral("MEK clear from Keychain failed"), EncryptionTelemetryLevel::warning, metadata);
    setPresenceCache(std::nullopt);
    postMEKDidChange();
}

std::shared_ptr<EncryptionManager> EncryptionManager::retained()
{
    if (auto owned = weak_from_this().lock())
        return owned;
    return std::shared_ptr<EncryptionManager>(std::shared_ptr<void>(), this);
}

bool EncryptionManager::hasMEK()
{
    std::optional<bool> cached;
    {
        std::lock_guard lock(m_hasMEKCacheMutex);
        cached = m_hasMEKCache;
    }
    if (cached)
        return *cached;
    return probeMEKPresence() == MEKPresence::present;
}

EncryptionManager::MEKPresence EncryptionManager::probeMEKPresence()
{
    const KeychainStatus status = m_presenceStatusProvider ? m_presenceStatusProvider() : m_store->exists(mekItem());
    const MEKPresence presence = presenceFromStatus(status);

    {
        std::lock_guard lock(m_hasMEKCacheMutex);
        if (presence == MEKPresence::unknown)
            m_hasMEKCache.reset();
        else
            m_hasMEKCache = presence == MEKPresence::present;
    }

    if (presence != MEKPresence::unknown) {
        std::lock_guard lock(m_lastInconclusiveStatusMutex);
        m_lastInconclusiveStatus.reset();
        return presence;
    }

    std::optional<KeychainStatus> previous;
    {
        std::lock_guard lock(m_lastInconclusiveStatusMutex);
        previous = m_lastInconclusiveStatus;
        m_lastInconclusiveStatus = status;
    }
    if (previous != status)
        log(QStringLiteral("MEK presence probe inconclusive"), EncryptionTelemetryLevel::warning,
            { { QStringLiteral("status"), statusText(status) } });
    return MEKPresence::unknown;
}

} // namespace tev
