#pragma once

#include "BackendClient/SyncPullRecords.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace tev {

// The running pull's snapshot of local sync facts per kind and id: filled once per page with
// one store query per kind for ids not seen before, and kept current as the pull writes.
class PullLocalLookups {
public:
    struct Facts {
        std::optional<LocalSyncMetadata> live;
        std::optional<LocalSyncMetadata> tombstone;
    };

    // With `memoizeRows`, the page's query reads the rows themselves into the view context's
    // id memo, where the apply steps' row lookups find them (the caller forgets the memo).
    explicit PullLocalLookups(CoreDataManager& manager, bool memoizeRows = false)
        : m_manager(manager), m_memoizeRows(memoizeRows) { }

    void loadForPage(const QList<SyncEntityRow>& rows);
    Facts metadata(const SyncEntityRow& row) const;
    void recordLive(const SyncEntityRow& row, Date lastModified, bool needsSync);
    void recordApplied(const SyncEntityRow& row);
    void forget(const SyncEntityRow& row);
    int storeQueries() const { return m_queries; }

    // The store's kind text ("journalEntry", …), empty for kinds this build does not know.
    static QString storeKind(const SyncEntityKind& kind);

private:
    struct KindMaps {
        LocalSyncMetadataMaps maps;
        QSet<Uuid> known;
    };
    KindMaps* mapsFor(const SyncEntityKind& kind);
    const KindMaps* mapsFor(const SyncEntityKind& kind) const;

    CoreDataManager& m_manager;
    QHash<QString, KindMaps> m_kinds;
    int m_queries = 0;
    bool m_memoizeRows = false;
};

} // namespace tev
