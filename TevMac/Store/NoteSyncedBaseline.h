#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;
class CDNote;

// SHA-256 (lower-case hex) over title, document bytes and grocery bytes, each preceded by its
// byte count as a little-endian signed 64-bit integer; an absent part counts as empty.
QString noteContentFingerprint(const std::optional<QString>& title, const std::optional<QByteArray>& documentJSON,
                               const std::optional<QByteArray>& groceryJSON);

// Per profile, what the server last held for each note that has local changes.
struct NoteSyncedBaseline {
    struct Entry {
        QString words; // content fingerprint of the synced version
        bool wasTrashed = false;
        std::optional<Date> trashedAt;
        std::optional<bool> pinned;
        std::optional<qint64> pinOrder;
        std::optional<bool> archived;
        std::optional<QHash<QString, bool>> onList; // normalised item name -> on the list
        bool operator==(const Entry&) const = default;

        // The entry's own JSON form, as the stored baseline writes it.
        QJsonObject toJson() const;
        static std::optional<Entry> fromJson(const QJsonValue& value);
    };

    QHash<Uuid, Entry> entries;
    bool operator==(const NoteSyncedBaseline&) const = default;

    // Where a profile's baseline is kept: the defaults and the profile id (none: "_unattributed"),
    // and the entries staged for the next save of the store (the notes repository's).
    struct Location {
        UserDefaults* defaults = nullptr;
        std::optional<Uuid> profileId;
        QHash<Uuid, Entry>* staged = nullptr;
        QString storageKey() const;
    };

    static inline const QString keyPrefix = QStringLiteral("TevNoteSyncedBaseline.");

    QByteArray encoded() const;
    static std::optional<NoteSyncedBaseline> decoded(const QByteArray& data);

    // Empty when nothing is stored or the stored value does not decode.
    static NoteSyncedBaseline load(const Location& location);
    // Writes `changed` when it differs from `loaded`; an empty baseline removes the key.
    static void write(const Location& location, const NoteSyncedBaseline& loaded, const NoteSyncedBaseline& changed);
    static void apply(NoteSyncedBaseline& baseline, const QSet<Uuid>& removing, const QHash<Uuid, Entry>& updating);
    // The pull's direct record; a staged entry for the note wins.
    static void record(const Location& location, const Entry& entry, const Uuid& noteId);
    // Keeps words and trash facts, drops pin, archive and list state (staged and stored).
    static void forgetState(const Location& location, const Uuid& noteId);
    // Every profile's baseline.
    static void clearAll(UserDefaults& defaults);
    // The synced on-list map: staged entry, else a clean row's own list, else the stored entry.
    static std::optional<QHash<QString, bool>> syncedOnList(const Location& location, const Uuid& noteId, const CDNote& row);
    // The pulled trash is the one the baseline knew and the local note was restored after it.
    static bool pulledTrashIsSyncedTrash(const std::optional<Entry>& entry, std::optional<Date> localDeletedAt,
                                         std::optional<Date> pulledDeletedAt);
};

// Both absent, or both present and less than one second apart.
bool sameInstant(std::optional<Date> a, std::optional<Date> b);

} // namespace tev
