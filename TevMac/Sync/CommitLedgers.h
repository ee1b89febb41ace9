#pragma once

#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Sync/SyncCommitRecords.h"
#include "TevMac/Sync/SyncUserKeys.h"

#include <QObject>

#include <map>
#include <optional>
#include <vector>

namespace tev {

// The commit id of the last batch, per user, so that a batch sent again within a day
// reuses its id and the server answers it as the same commit.
struct CachedCommitId {
    static inline const QString keyPrefix = QStringLiteral("TevSyncCommitIdCache.");

    Uuid commitId;
    QString fingerprint;
    Date expiresAt;
    bool operator==(const CachedCommitId&) const = default;

    static std::optional<CachedCommitId> load(const SyncUserKeys& keys);
    static void save(const SyncUserKeys& keys, const CachedCommitId& cached);
    static void clearAll(const SyncUserKeys& keys);
    // Independent of the batch's order; changes with any row's version, modification time
    // or deletion state.
    static QString batchFingerprint(const std::vector<PendingCommitEntity>& batch);
};

// Which undecodable stored documents were reported, so each is reported once per server
// version and build. One in-memory copy, tied to the user key it was read for.
class UndecodableDocumentReports {
public:
    static inline const QString keyPrefix = QStringLiteral("TevUndecodableDocumentReports.");
    static constexpr int maxReports = 200;

    struct Reported {
        qint32 version = 0;
        QString build;
        qint64 order = 0;
        bool operator==(const Reported&) const = default;
    };
    struct Reports {
        std::map<QString, Reported> reported;
        qint64 nextOrder = 0;
        bool operator==(const Reports&) const = default;
    };

    // `stage` is "commit" or "decode".
    bool shouldReport(const SyncUserKeys& keys, const Uuid& entityId, const QString& stage, qint32 version,
                      const QString& build);
    Reports load(const SyncUserKeys& keys);
    void clearAll(const SyncUserKeys& keys);

private:
    std::optional<std::pair<QString, Reports>> m_cache;
};

// Rows held back because their encrypted blob is too large, for the note views to show.
class SyncTooLargeEntities : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::map<Uuid, SyncEntityKind>& entities() const { return m_entities; }
    void mark(const Uuid& id, const SyncEntityKind& kind);
    void clear(const Uuid& id);
    void prune(const std::function<bool(const Uuid&, const SyncEntityKind&)>& keeping);
    void clearAll();

signals:
    void entitiesChanged();

private:
    void assign(std::map<Uuid, SyncEntityKind> entities);
    std::map<Uuid, SyncEntityKind> m_entities;
};

} // namespace tev
