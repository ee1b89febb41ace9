#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Uuid.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// A dated note-to-yourself of a habit, goal or countdown. A deleted note stays as a
// tombstone (empty text, deletedAt set) so that the deletion syncs.
struct HabitNote {
    Uuid id;
    Date createdAt;
    Date modifiedAt;
    QString text;
    std::optional<Date> deletedAt;

    bool operator==(const HabitNote&) const = default;

    static Result<HabitNote> fromJson(const QJsonValue& value, Json::DateEncoding dates);
    QJsonObject toJson(Json::DateEncoding dates) const;
    // Any unreadable element fails the whole list.
    static Result<std::vector<HabitNote>> listFromJson(const QJsonValue& value, Json::DateEncoding dates);
    static QJsonArray listToJson(const std::vector<HabitNote>& notes, Json::DateEncoding dates);

    // Ascending createdAt, then id text.
    static void sortInStoredOrder(std::vector<HabitNote>& notes);
    // Local first; later modifiedAt wins, then the deletion, then the greater text.
    static std::optional<std::vector<HabitNote>> merged(const std::optional<std::vector<HabitNote>>& local,
                                                        const std::optional<std::vector<HabitNote>>& incoming);
    static bool sameNotes(const std::optional<std::vector<HabitNote>>& a, const std::optional<std::vector<HabitNote>>& b);

    // The notes column (seconds since 2001 as numbers, keys unsorted). Absent gives no data.
    static std::optional<QByteArray> encodeList(const std::optional<std::vector<HabitNote>>& notes);
    // No data, or data that does not decode, gives none. Stores use HabitNoteColumn, which
    // keeps an unreadable column instead of reading it as empty.
    static std::optional<std::vector<HabitNote>> decodeList(const std::optional<QByteArray>& data);

    // List edits; each returns the whole list in stored order. Times written are whole seconds.
    static std::vector<HabitNote> appending(const QString& text, const std::optional<std::vector<HabitNote>>& list, Date now);
    static std::vector<HabitNote> editing(const Uuid& id, const QString& text,
                                          const std::optional<std::vector<HabitNote>>& list, Date now);
    static std::vector<HabitNote> deleting(const Uuid& id, const std::optional<std::vector<HabitNote>>& list, Date now);
    static std::vector<HabitNote> restoring(const HabitNote& note, const std::optional<std::vector<HabitNote>>& list,
                                            Date now);
    // Live notes, newest first.
    static std::vector<HabitNote> visible(const std::optional<std::vector<HabitNote>>& list);
};

// Rewrites a notes list (absent when the column holds none).
using HabitNoteListEdit = std::function<std::vector<HabitNote>(const std::optional<std::vector<HabitNote>>&)>;

// The notes column of a row as read: absent, a readable list, or bytes that do not decode.
// An unreadable column is kept whole and written back as it was, so one unreadable note
// never makes the list read as empty and then get overwritten by the next edit.
class HabitNoteColumn {
public:
    static HabitNoteColumn read(const std::optional<QByteArray>& data);
    static HabitNoteColumn fromNotes(std::optional<std::vector<HabitNote>> notes);

    bool isUnreadable() const { return m_unreadable.has_value(); }
    // The readable list (none when absent or unreadable).
    const std::optional<std::vector<HabitNote>>& notes() const { return m_notes; }
    // The list to edit: fails with "habit_notes_unreadable" for an unreadable column.
    Result<std::optional<std::vector<HabitNote>>> editableNotes() const;
    // Bytes for the column: the kept bytes when unreadable, else the encoded list.
    std::optional<QByteArray> data() const;
    // Bytes for the column after `make` rewrites the list, in stored order; fails as
    // editableNotes() does, leaving an unreadable column as it is.
    Result<std::optional<QByteArray>> edited(const HabitNoteListEdit& make) const;

private:
    std::optional<std::vector<HabitNote>> m_notes;
    std::optional<QByteArray> m_unreadable;
};

} // namespace tev
