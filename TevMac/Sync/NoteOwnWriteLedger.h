#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Store/NoteSyncedBaseline.h"
#include "TevMac/Sync/SyncCommitRecords.h"
#include "TevMac/Sync/SyncUserKeys.h"

#include <map>
#include <optional>
#include <vector>

namespace tev {

// The pull's answer to "is this pulled note version this device's own write?".
struct NoteOwnWriteVerdict {
    enum class Kind { ownWrite, notOwnWrite, noRecord };
    Kind kind = Kind::noRecord;
    bool hasOlderOwnWrite = false; // notOwnWrite only
    bool operator==(const NoteOwnWriteVerdict&) const = default;
};

// Per user profile, the note versions this device sent and a fingerprint of what each held,
// kept in the settings until the commit's outcome (or a pull at or above the version) has
// been saved. Every operation reads and writes the whole stored value; main thread only.
class NoteOwnWriteLedger {
public:
    static inline const QString keyPrefix = QStringLiteral("TevNoteOwnWriteLedger.");
    static constexpr std::size_t maxEntriesPerNote = 8;
    static constexpr double recentWindow = 72000; // seconds either side of a stamp

    struct Entry {
        qint64 version = 0;
        QString fingerprint;
        std::optional<qint64> scheme; // 2 now; absent: a words-only fingerprint of an older build
        std::optional<Date> stamp;
        std::optional<NoteSyncedBaseline::Entry> synced;
        std::optional<bool> followsFullPull;
        bool operator==(const Entry&) const = default;
    };
    using Entries = std::map<Uuid, std::vector<Entry>>;

    explicit NoteOwnWriteLedger(SyncUserKeys keys) : m_keys(std::move(keys)) { }

    QString storageKey() const { return m_keys.key(keyPrefix); }
    Entries load() const;
    void save(const Entries& entries) const;
    // None when nothing is stored or the stored ledger is empty.
    std::optional<Entries> loadIfStored() const;
    void clearAll() const { m_keys.removeAll(keyPrefix); }

    void record(const NoteOwnWrite& write) const { record(std::vector<NoteOwnWrite>{write}); }
    // Several writes in one read, change and write of the stored ledger.
    void record(const std::vector<NoteOwnWrite>& writes) const;
    // Drops each note's entries at or below its version.
    void prune(const QHash<Uuid, qint64>& through) const;
    // Drops each note's entries at exactly its version.
    void remove(const QHash<Uuid, qint64>& versions) const;

    // The content fingerprint (scheme 2) of a note: everything but its id and dates of
    // creation and change.
    static QString fingerprint(const Note& note);
    static QString wordsOnlyFingerprint(const Note& note);

    // Whether this device stored a blob of the note under the version, whatever its content.
    static bool holdsVersion(const Uuid& note, qint64 version, const Entries& entries);
    static std::optional<Entry> recentEntry(const Uuid& note, qint64 version, std::optional<Date> near,
                                            const Entries& entries);
    static NoteOwnWriteVerdict verdict(const Uuid& note, qint64 version, const Note& pulled, Date serverUpdatedAt,
                                       const std::optional<QString>& baselineWords, const Entries& entries);
    static std::optional<Entry> fullPullEntry(const Uuid& note, qint64 below, Date near, const Entries& entries);

private:
    void change(const std::function<void(Entries&)>& edit) const;
    void dropEntries(const QHash<Uuid, qint64>& versions,
                     const std::function<bool(qint64 entry, qint64 requested)>& drops) const;
    SyncUserKeys m_keys;
};

} // namespace tev
