#pragma once

#include "BackendClient/SyncEntityKind.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/NoteSyncedBaseline.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <variant>

namespace tev {

// The values that pass between the stages of a commit cycle: collection, preparation,
// upload, commit and the application of each row's result. Plain values: they cross into
// worker threads and back, and hold no rows.

// The title and sort order a series to-do was sent with.
struct TodoSentQuietFields {
    QString title; // empty when the row has none
    qint32 sortOrder = 0;
    bool operator==(const TodoSentQuietFields&) const = default;
};

// A note whose document is built during preparation, from its row's columns and the raw
// server document kept for it.
struct NoteCommitSource {
    NoteRowSnapshot snapshot;
    std::optional<QByteArray> blobRaw;
};

// The document of a live row: finished JSON, or a note to build.
using CommitPlaintext = std::variant<QByteArray, NoteCommitSource>;

// One dirty row chosen for this cycle.
struct PendingCommitEntity {
    SyncEntityKind kind;
    Uuid entityId;
    qint32 serverVersion = 0; // the version this commit is based on; 0 = never committed
    bool isDeleted = false;
    std::optional<CommitPlaintext> plaintext; // live rows only
    std::optional<Date> capturedLastModified; // live rows only
    std::optional<TodoSentQuietFields> sentQuietFields; // series to-dos only

    qint64 nextVersion() const { return qint64(serverVersion) + 1; }
};

struct LiveCommitInput {
    Uuid entityId;
    SyncEntityKind kind;
    qint64 nextVersion = 0;
    qint32 serverVersion = 0;
    CommitPlaintext plaintext;
};

// A live document ready to upload.
struct PreparedLive {
    Uuid entityId;
    SyncEntityKind kind;
    qint64 nextVersion = 0;
    QByteArray encryptedBytes;
    QString contentSHA256Hex; // of the encrypted bytes
    qint32 serverVersion = 0;
    std::optional<QString> noteFingerprint;                    // notes only
    std::optional<NoteSyncedBaseline::Entry> noteSyncedBaseline; // notes only
};

// A live document whose plaintext could not be built; it stays dirty.
struct PlaintextBuildFailure {
    Uuid entityId;
    SyncEntityKind kind;
    qint32 serverVersion = 0;
    bool undecodableStoredDocument = false; // else the encoder failed
    QString errorType;
    QString errorDescription;
};

using PrepareOutcome = std::variant<PreparedLive, PlaintextBuildFailure>;

// What the server said about one uploaded blob.
struct SyncBlobUpload {
    bool storedOnServer = true; // false: the server already held a blob under this key
    std::optional<Date> serverDate;
    std::optional<qint64> heldContentSize;
    bool operator==(const SyncBlobUpload&) const = default;
};

// This device's own write of a note version, for the own-write ledger.
struct NoteOwnWrite {
    Uuid entityId;
    qint64 version = 0;
    QString fingerprint;
    std::optional<Date> stamp;
    std::optional<NoteSyncedBaseline::Entry> synced;
    bool followsFullPull = false;
    bool operator==(const NoteOwnWrite&) const = default;
};

// The tally of one batch.
struct BatchOutcome {
    struct ServerAhead {
        SyncEntityKind kind;
        qint32 base = 0;
        bool operator==(const ServerAhead&) const = default;
    };
    qint64 okCount = 0;
    qint64 conflictCount = 0;
    qint64 blobMissingCount = 0;
    qint64 unknownCount = 0;
    qint64 uploadIsolatedCount = 0;
    qint64 staleReplayCount = 0;
    qint64 restoredRemintCount = 0;
    std::map<Uuid, ServerAhead> serverAhead;
    qint64 serverRowMissingCount = 0;
    qint64 droppedLiveEditCount = 0;
    bool operator==(const BatchOutcome&) const = default;
};

// A row's sync bookkeeping read back after the follow-up pull.
struct EntitySyncState {
    qint32 serverVersion = 0;
    bool needsSync = false;
    bool operator==(const EntitySyncState&) const = default;
};

// The blobs uploaded during the current cycle, so that a later batch of the same cycle
// commits them without encrypting or uploading again.
struct CycleUploadLedger {
    struct Key {
        Uuid entityId;
        qint64 version = 0;
        bool operator==(const Key&) const = default;
        auto operator<=>(const Key&) const = default;
    };
    struct Upload {
        PreparedLive prepared;
        bool storedOnServer = true;
        std::optional<Date> serverDate;
        std::optional<qint64> heldContentSize;
    };
    std::map<Key, Upload> uploads;
};

// Per-row strikes and too-large holds, so a row that keeps failing is not retried without end.
struct CommitRetryLedger {
    enum class Strike { conflict, blobMissing };
    struct Entry {
        qint32 baseVersion = 0;
        qint64 conflicts = 0;
        qint64 blobMissing = 0;
        Date lastStrikeAt;
        bool operator==(const Entry&) const = default;
    };
    struct TooLargeHold {
        std::optional<Date> lastModified;
        bool operator==(const TooLargeHold&) const = default;
    };

    qint64 cap = 3;
    double cooldown = 600.0;
    std::map<Uuid, Entry> entries;
    std::map<Uuid, TooLargeHold> tooLarge;
    bool operator==(const CommitRetryLedger&) const = default;

    // Counts only while strikes come less than `cooldown` apart against one base version.
    qint64 recordStrike(Strike strike, const Uuid& entityId, qint32 baseVersion, Date now);
    bool isCapped(const Uuid& entityId, qint32 serverVersion, Date now) const;
    // True when the hold is new or changed.
    bool holdTooLarge(const Uuid& entityId, std::optional<Date> lastModified);
    // Lifted by any edit that changes the row's lastModified; never for deletions.
    bool isHeldTooLarge(const Uuid& entityId, std::optional<Date> lastModified, bool isDeletion) const;
    void forget(const Uuid& entityId);
};

} // namespace tev
