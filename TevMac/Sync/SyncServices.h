#pragma once

#include "TevMac/Sync/CommitLedgers.h"
#include "TevMac/Sync/SyncCommitService.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace tev {

class UserDefaults;

// The sync area's long-lived services, owned by the app's services: the commit service and
// the ledgers it shares with the views and the notes store. The account session, the pull
// and the notes store are handed in when they exist (`commit().setSession(...)`).
class SyncServices : public QObject {
    Q_OBJECT
public:
    SyncServices(SyncCommitStores stores, UserDefaults& defaults, QObject* parent = nullptr);
    ~SyncServices() override;

    SyncCommitService& commit() const { return *m_commit; }
    SyncTooLargeEntities& tooLargeEntities() const { return *m_tooLarge; }
    UndecodableDocumentReports& undecodableReports() { return m_reports; }
    const SyncUserKeys& userKeys() const { return m_keys; }

    // For the notes store: the staged own-write versions after a save go to the ledger's
    // prune; an unreadable stored note document is reported once per version and build.
    std::function<void(const QHash<Uuid, qint64>&)> ownWriteLedgerSink();
    std::function<bool(const Uuid&, qint64)> undecodableReportGate();

private:
    SyncUserKeys m_keys;
    UndecodableDocumentReports m_reports;
    std::unique_ptr<SyncTooLargeEntities> m_tooLarge;
    std::unique_ptr<SyncCommitService> m_commit;
};

} // namespace tev
