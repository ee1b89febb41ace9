#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Note.h"

#include <QString>
#include <optional>

namespace tev {

// One row of the note lists: the list-relevant fields of a note.
struct NoteListItem {
    Uuid id;
    QString title;
    bool isPinned = false;
    qint64 pinOrder = 0;
    bool isArchived = false;
    Date createdAt;
    Date lastModified;
    std::optional<Date> deletedAt;
    bool isLocked = false;
    bool isGrocery = false;
    std::optional<Uuid> folderId;

    bool operator==(const NoteListItem&) const = default;

    // The row of a note; a filing to no folder gives no folderId.
    static NoteListItem from(const Note& note)
    {
        return {note.id,        note.title,    note.isPinned,  note.pinOrder, note.isArchived,
                note.createdAt, note.lastModified, note.deletedAt, note.isLocked, note.grocery.has_value(),
                note.folder ? note.folder->folderId : std::nullopt};
    }
};

} // namespace tev
