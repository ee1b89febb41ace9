#include "TevMac/Sync/SyncServices.h"

#include "TevMac/Store/CoreDataManager.h"

namespace tev {

SyncServices::SyncServices(SyncCommitStores stores, UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_tooLarge(std::make_unique<SyncTooLargeEntities>())
{
    CoreDataManager* manager = &stores.manager;
    m_keys.defaults = &defaults;
    m_keys.profileId = [manager]() -> std::optional<Uuid> {
        const auto profile = manager->userProfile();
        return profile ? profile->id() : std::nullopt;
    };
    m_commit = std::make_unique<SyncCommitService>(SyncCommitService::Dependencies{
        stores, m_keys, nullptr, SyncCommitTransport{}, nullptr, nullptr, nullptr, m_tooLarge.get(), &m_reports,
        SyncCommitService::Config{}});
}

SyncServices::~SyncServices() = default;

std::function<void(const QHash<Uuid, qint64>&)> SyncServices::ownWriteLedgerSink()
{
    return [this](const QHash<Uuid, qint64>& versions) { m_commit->ownWrites().prune(versions); };
}

std::function<bool(const Uuid&, qint64)> SyncServices::undecodableReportGate()
{
    return [this](const Uuid& id, qint64 serverVersion) {
        return m_reports.shouldReport(m_keys, id, QStringLiteral("decode"), qint32(serverVersion),
                                      CoreDataManager::currentBuildStamp());
    };
}

} // namespace tev
