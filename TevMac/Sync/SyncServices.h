#pragma once

#include "TevMac/Sync/CommitLedgers.h"
#include "TevMac/Sync/SyncCommitService.h"
#include "TevMac/Sync/EventStateSyncService.h"
#include "TevMac/Sync/HabitCompletionSyncService.h"
#include "TevMac/Sync/SyncCoordinator.h"
#include "TevMac/Sync/SyncProgress.h"
#include "TevMac/Sync/SyncPullService.h"
#include "TevMac/Sync/SyncPushListener.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace tev {

class BackendClient;
class CoreDataManager;
class EncryptionManager;
class NoteEditorPresence;
class NotesStore;
class SessionParticipants;
class SyncSessionSource;
class UserDefaults;

// The sync area's long-lived services, owned by the app's services: the commit and pull
// services, the coordinator that drains them, the pull's progress, and the ledgers the commit
// shares with the views and the notes store. The account session, the pull
// and the notes store are handed in when they exist (`commit().setSession(...)`).
class SyncServices : public QObject {
    Q_OBJECT
public:
    SyncServices(SyncCommitStores stores, UserDefaults& defaults, QObject* parent = nullptr);
    ~SyncServices() override;

    SyncCommitService& commit() const { return *m_commit; }
    SyncPullService& pull() const { return *m_pull; }
    SyncProgress& progress() const { return *m_progress; }
    HabitCompletionSyncService& habitCompletions() const { return *m_habitCompletions; }
    EventStateSyncService& eventStates() const { return *m_eventStates; }
    // Starts and stops with the session; `syncNow` is the one entry for sync requests.
    SyncCoordinator& coordinator() const { return *m_coordinator; }
    SyncTooLargeEntities& tooLargeEntities() const { return *m_tooLarge; }
    UndecodableDocumentReports& undecodableReports() { return m_reports; }
    const SyncUserKeys& userKeys() const { return m_keys; }

    // For the notes store: the staged own-write versions after a save go to the ledger's
    // prune; an unreadable stored note document is reported once per version and build.
    std::function<void(const QHash<Uuid, qint64>&)> ownWriteLedgerSink();
    std::function<bool(const Uuid&, qint64)> undecodableReportGate();

    // Hands the commit the app's session (the backend client and the MEK), its network calls
    // and the notes store's open editors. The three must outlive these services.
    void connect(BackendClient& client, EncryptionManager& encryption, NotesStore& notes);
    // Sign-out and account changes stop, reset or cancel the commit, the pull, the side tracks,
    // the coordinator and the push channel at their stages. Starting them once a session is in
    // place (coordinator().start(), pushListener()->start()) is the app coordinator's.
    void joinSession(SessionParticipants& participants);

    // The push channel, made by `connect` (none before).
    SyncPushListener* pushListener() const { return m_push.get(); }
    // Where the push channel connects; unset: the backend's configured URL.
    void setPushBaseURL(QUrl url) { m_pushBaseURL = std::move(url); }
    // Work after a drain that changed something (the widgets' refresh).
    void setAfterProductiveDrain(std::function<void()> work) { m_afterProductiveDrain = std::move(work); }

private:
    SyncTrackExecutors trackBindings(const SyncCommitStores& stores);
    void makePushListener(BackendClient& client);

    SyncUserKeys m_keys;
    UndecodableDocumentReports m_reports;
    std::unique_ptr<SyncTooLargeEntities> m_tooLarge;
    std::unique_ptr<SyncCommitService> m_commit;
    std::unique_ptr<SyncProgress> m_progress;
    std::unique_ptr<SyncPullService> m_pull;
    std::unique_ptr<HabitCompletionSyncService> m_habitCompletions;
    std::unique_ptr<EventStateSyncService> m_eventStates;
    std::unique_ptr<SyncCoordinator> m_coordinator;
    std::unique_ptr<SyncPushListener> m_push;
    CoreDataManager* m_manager = nullptr;
    std::optional<QUrl> m_pushBaseURL;
    std::function<void()> m_afterProductiveDrain;
    std::unique_ptr<SyncSessionSource> m_session;
    std::unique_ptr<NoteEditorPresence> m_editors;
};

} // namespace tev
