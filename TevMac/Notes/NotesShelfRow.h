#pragma once

#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/NoteListItem.h"

#include <QHash>
#include <variant>
#include <vector>

namespace tev {

// One row of a shelf listing: a folder with the notes shown under it, or a note.
struct NotesShelfFolderRow {
    NoteFolder folder;
    qint64 count = 0;
    bool operator==(const NotesShelfFolderRow&) const = default;
};

struct NotesShelfRow {
    std::variant<NotesShelfFolderRow, NoteListItem> value;

    static NotesShelfRow folder(const NoteFolder& folder, qint64 count) { return {NotesShelfFolderRow{folder, count}}; }
    static NotesShelfRow note(const NoteListItem& note) { return {note}; }

    bool isFolder() const { return std::holds_alternative<NotesShelfFolderRow>(value); }
    const NotesShelfFolderRow* folderRow() const { return std::get_if<NotesShelfFolderRow>(&value); }
    const NoteListItem* noteRow() const { return std::get_if<NoteListItem>(&value); }
    Uuid id() const;
    qint64 pinOrder() const;
    // The note's title or the folder's stored name, untrimmed.
    QString name() const;

    // Strict orders for stable sorts: by pin order, or by name (digits read as numbers); ties
    // fall back to the ids' upper-case text.
    static bool pinOrderPrecedes(const NotesShelfRow& a, const NotesShelfRow& b);
    static bool namePrecedes(const NotesShelfRow& a, const NotesShelfRow& b);

    bool operator==(const NotesShelfRow&) const = default;
};

// What a shelf listing shows: the pinned group, the other rows, and for search hits the
// folders between the listed level and the item.
struct NotesShelfListing {
    std::vector<NotesShelfRow> pinned;
    std::vector<NotesShelfRow> rows;
    QHash<Uuid, std::vector<Uuid>> paths;
};

} // namespace tev
