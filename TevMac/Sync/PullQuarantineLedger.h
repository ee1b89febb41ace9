#pragma once

#include "BackendClient/SyncPullRecords.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"
#include "TevMac/Sync/SyncUserKeys.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace tev {

// Why one pulled row could not be prepared. A download refused for that row (an answer that
// retrying cannot change) counts like a decrypt or decode failure; a network failure or a
// cancellation does not.
struct PullRowError {
    enum class Stage { transport, decrypt, decode };
    Stage stage = Stage::transport;
    Error error;
    bool cancelled = false;
    bool countsStrike = false; // transport only: the server answered about this row
};

struct PullRowFailure {
    Uuid entityId;
    qint64 version = 0;
    qint64 sequence = 0;
    Date serverUpdatedAt;
    PullRowError::Stage stage = PullRowError::Stage::transport;
    std::optional<QString> kind;
    bool countsStrike = false;
    bool operator==(const PullRowFailure&) const = default;

    static PullRowFailure of(const SyncEntityRow& row, const PullRowError& error);
};

// Per user, the pulled rows that keep failing under one build. Three failures of the same
// version under the same build quarantine the row: the pull skips it until the server offers
// a newer version or another build runs. Stored in the settings as JSON.
class PullQuarantineLedger {
public:
    static inline const QString keyPrefix = QStringLiteral("TevSyncPullQuarantineLedger.");
    static inline const QString legacyPrefix = QStringLiteral("TevSyncPullQuarantineFailureCounts.");
    static constexpr qint64 quarantineStrikes = 3;

    struct Entry {
        qint64 version = 0;
        qint64 sequence = 0;
        Date serverUpdatedAt;
        qint64 strikes = 1;
        QString build;
        std::optional<QString> kind;
        bool operator==(const Entry&) const = default;
        bool isQuarantined() const { return strikes >= quarantineStrikes; }
    };
    using Entries = QMap<QString, Entry>; // keyed by the upper-case entity id

    struct ChunkVerdict {
        std::vector<PullRowFailure> quarantined;
        bool stillBlocking = false;
        bool chunkWide = false;
    };

    explicit PullQuarantineLedger(SyncUserKeys keys) : m_keys(std::move(keys)) { }

    QString storageKey() const { return m_keys.key(keyPrefix); }
    Entries load() const;
    void save(const Entries& entries) const;
    // Removes the entity's entry; touches nothing when no ledger is stored.
    void release(const Uuid& entityId) const;
    void removeAllStored() const;

    static qint64 recordFailure(Entries& entries, const PullRowFailure& failure, const QString& build);
    // Counts a chunk's failures. When every row of a chunk of two or more failed the same way
    // at decryption or on the network, the cause is the key or the connection, not the rows:
    // nothing is counted.
    static ChunkVerdict recordFailures(Entries& entries, const std::vector<PullRowFailure>& failures,
                                       qsizetype chunkSize, const QString& build);
    // Drops entries of other builds; the cursor to rewind to when one of them was quarantined
    // and lies behind the cursor.
    static std::optional<qint64> rewindTargetForNewBuild(Entries& entries, const QString& build, qint64 cursor);
    static bool holdsKind(const Entries& entries, const QString& kind);
    // Skips the row: a quarantined entry of this build at or above the row's version.
    static bool skips(const Entries& entries, const SyncEntityRow& row, const QString& build);

private:
    SyncUserKeys m_keys;
};

} // namespace tev
