#pragma once

#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/NoteListItem.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <variant>
#include <vector>

namespace tev {

// The folder hierarchy built from a flat list of folder records that may hold duplicates,
// parents not (yet) present and parent loops. Immutable once built; every query is pure.
class NoteFolderTree {
public:
    enum class Shelf { active, archived };

    NoteFolderTree() = default;
    explicit NoteFolderTree(const std::vector<NoteFolder>& folders);

    QHash<Uuid, NoteFolder> folders;
    QHash<Uuid, Uuid> resolvedParents;
    QSet<Uuid> setAside;
    QSet<Uuid> waiting;
    QHash<Uuid, Uuid> activePlaces;
    QHash<Uuid, Uuid> archivedPlaces;
    QHash<Uuid, Uuid> loopOf;

    bool operator==(const NoteFolderTree&) const = default;

    // Record a is preferred over b as the one copy of a folder.
    static bool isPreferred(const NoteFolder& a, const NoteFolder& b);

    std::optional<NoteFolderScope> scope(const Uuid& folder) const;
    std::optional<Uuid> parentId(const Uuid& folder, Shelf shelf) const;
    bool isInside(const Uuid& folder, const Uuid& ancestor) const;
    QSet<Uuid> subtree(const Uuid& folder) const;

    struct Refused {};
    struct AlreadyThere {};
    using MoveWrites = QHash<Uuid, NoteFiling>;
    std::variant<Refused, AlreadyThere, MoveWrites> moveWrites(const Uuid& folder, const std::optional<Uuid>& target, Date now,
                                                               bool settleLoop) const;

    std::optional<Uuid> trashParentId(const Uuid& folder) const;
    std::optional<Uuid> trashPlace(const std::optional<Uuid>& noteFolder, Date deletedAt) const;

    // Depth-first collection through a children map, each id once, the id itself first.
    static QSet<Uuid> subtree(const Uuid& folder, const QHash<Uuid, std::vector<Uuid>>& children);

    // ---- Shelves: where notes and folders are listed (the place maps are free of cycles) ----
    // Whether the folder's own scope is the shelf's.
    bool sitsOn(const Uuid& folder, Shelf shelf) const;
    // The folder a note is listed under on the shelf; none: the top level.
    std::optional<Uuid> place(const NoteListItem& note, Shelf shelf) const;
    // The folders listed directly inside a level (none: the top), in no defined order.
    std::vector<NoteFolder> children(const std::optional<Uuid>& folder, Shelf shelf) const;
    // 0 at the top level; fills `memo` on the way.
    int depth(const Uuid& folder, Shelf shelf, QHash<Uuid, int>& memo) const;
    // Ids from the top of the shelf down to the folder (last); empty for none.
    std::vector<Uuid> ancestry(const std::optional<Uuid>& folder, Shelf shelf) const;
    // The folders strictly below `stop` down to and including `place`, top first; nothing
    // when `place` does not lie inside `stop` (none: the top level).
    std::optional<std::vector<Uuid>> path(const std::optional<Uuid>& place, const std::optional<Uuid>& stop,
                                          Shelf shelf) const;
};

// Which folders and notes a folder's archive or trash change reaches, and what it makes of them.
namespace NoteFolderCascade {

enum class Change { archive, unarchive, moveToTrash, restore, deletePermanently, moveToFolder };

struct NoteFacts {
    Uuid id;
    std::optional<Uuid> folderId;
    bool isArchived = false;
    std::optional<Date> deletedAt;
    bool isLocked = false;
    bool operator==(const NoteFacts&) const = default;
};

struct Reach {
    QSet<Uuid> folders;
    QSet<Uuid> notes;
    QSet<Uuid> lockedNotes;
};

Reach shelfReach(const Uuid& folder, NoteFolderTree::Shelf shelf, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes);
Reach moveReach(const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes);
Reach trashReach(const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes);
// The reach a change uses for the folder's scope; empty when the change does not fit it.
Reach reach(Change change, const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes);
NoteFolder changedFolder(NoteFolder folder, Change change, Date now, Date trashedAt);

} // namespace NoteFolderCascade
} // namespace tev
