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
    m_manager = manager;
    m_keys.defaults = &defaults;
    m_keys.profileId = [manager]() -> std::optional<Uuid> {
        const auto profile = manager->userProfile();
        return profile ? profile->id() : std::nullopt;
    };
    m_commit = std::make_unique<SyncCommitService>(SyncCommitService::Dependencies{
        stores, m_keys, nullptr, SyncCommitTransport{}, nullptr, nullptr, nullptr, m_tooLarge.get(), &m_reports,
        SyncCommitService::Config{}});
    m_progress = std::make_unique<SyncProgress>();
    m_pull = std::make_unique<SyncPullService>(SyncPullService::Dependencies{
        stores, m_keys, nullptr, nullptr, m_commit.get(), nullptr, m_progress.get(), SyncPullService::Config{}, nullptr});
    m_commit->setPullLink(m_pull.get());
    m_habitCompletions = std::make_unique<HabitCompletionSyncService>(stores.manager);
    m_eventStates = std::make_unique<EventStateSyncService>(stores.manager);
    m_coordinator = std::make_unique<SyncCoordinator>(trackBindings(stores));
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
    m_pull->setSession(m_session.get());
    m_pull->setClient(&client);
    m_pull->setNotesStore(&notes);
    for (SideTrackSyncService* side : {static_cast<SideTrackSyncService*>(m_habitCompletions.get()),
                                       static_cast<SideTrackSyncService*>(m_eventStates.get())})
        side->setSession(m_session.get());
    m_habitCompletions->setClient(&client);
    m_eventStates->setClient(&client);
    makePushListener(client);
}

void SyncServices::joinSession(SessionParticipants& participants)
{
    SyncCommitService* commit = m_commit.get();
    participants.add(SessionStage::resetSyncForSignOut, [commit](const SessionEvent&) { return commit->reset(); });
    participants.add(SessionStage::cancelSync,
                     [commit](const SessionEvent&) { return commit->cancelInFlightCycle(); });
    SyncPullService* pull = m_pull.get();
    SyncCoordinator* coordinator = m_coordinator.get();
    participants.add(SessionStage::resetSyncForSignOut, [pull](const SessionEvent&) { return pull->resetForSignOut(); });
    participants.add(SessionStage::cancelSync, [pull](const SessionEvent&) { return pull->cancelCurrentPull(); });
    participants.add(SessionStage::cancelHabitCompletionSync,
                     [side = m_habitCompletions.get()](const SessionEvent&) { return side->cancel(); });
    participants.add(SessionStage::cancelEventStateSync,
                     [side = m_eventStates.get()](const SessionEvent&) { return side->cancel(); });
    participants.add(SessionStage::stopSync, [this, coordinator](const SessionEvent&) -> QCoro::Task<> {
        if (m_push)
            m_push->stop();
        auto stopping = coordinator->shutDown();
        co_await std::move(stopping);
    });
}

} // namespace tev
