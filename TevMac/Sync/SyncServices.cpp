#include "TevMac/Sync/SyncServices.h"

#include "TevMac/Account/SessionParticipants.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Sync/NotesStoreEditorPresence.h"
#include "TevMac/Sync/SyncCommitTransport.h"
#include "TevMac/Sync/SyncSessionSource.h"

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

void SyncServices::connect(BackendClient& client, EncryptionManager& encryption, NotesStore& notes)
{
    m_session = std::make_unique<ClientSessionSource>(client, encryption);
    m_editors = std::make_unique<NotesStoreEditorPresence>(notes);
    m_commit->setSession(m_session.get());
    m_commit->setEditorPresence(m_editors.get());
    m_commit->setTransport(SyncCommitTransport::live(client));
}

void SyncServices::joinSession(SessionParticipants& participants)
{
    SyncCommitService* commit = m_commit.get();
    participants.add(SessionStage::resetSyncForSignOut, [commit](const SessionEvent&) { return commit->reset(); });
    participants.add(SessionStage::cancelSync,
                     [commit](const SessionEvent&) { return commit->cancelInFlightCycle(); });
}

} // namespace tev
