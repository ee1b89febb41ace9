#include "TevMac/Models/NoteFolderTree.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

bool withinASecond(Date a, Date b)
{
    return std::abs(a.secondsSince(b)) < 1.0;
}

std::vector<Uuid> sortedIds(const QHash<Uuid, NoteFolder>& folders)
{
    std::vector<Uuid> ids(folders.keyBegin(), folders.keyEnd());
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool onShelf(NoteFolderScope scope, NoteFolderTree::Shelf shelf)
{
    return shelf == NoteFolderTree::Shelf::active ? scope == NoteFolderScope::active : scope == NoteFolderScope::archived;
}

NoteFolderScope noteScope(const NoteFolderCascade::NoteFacts& note)
{
    if (note.deletedAt)
        return NoteFolderScope::deleted;
    return note.isArchived ? NoteFolderScope::archived : NoteFolderScope::active;
}

} // namespace

bool NoteFolderTree::isPreferred(const NoteFolder& a, const NoteFolder& b)
{
    if (a.lastModified != b.lastModified)
        return a.lastModified > b.lastModified;
    if (a.stateSet != b.stateSet)
        return a.stateSet > b.stateSet;
    if (a.nameSet != b.nameSet)
        return a.nameSet > b.nameSet;
    if (a.pinSet != b.pinSet)
        return a.pinSet > b.pinSet;
    if (a.parent != b.parent)
        return NoteFiling::latest(a.parent, b.parent) == a.parent;
    if (a.name != b.name)
        return folderNameSortsAfter(a.name, b.name);
    if (a.deletedAt != b.deletedAt)
        return a.deletedAt.value_or(Date::distantPast()) > b.deletedAt.value_or(Date::distantPast());
    if (a.isArchived != b.isArchived)
        return a.isArchived;
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    if (a.pinOrder != b.pinOrder)
        return a.pinOrder > b.pinOrder;
    return a.createdAt > b.createdAt;
}

NoteFolderTree::NoteFolderTree(const std::vector<NoteFolder>& input)
{
    for (const NoteFolder& folder : input) {
        auto it = folders.find(folder.id);
        if (it == folders.end())
            folders.insert(folder.id, folder);
        else if (isPreferred(folder, *it))
            *it = folder;
    }
    const std::vector<Uuid> ids = sortedIds(folders);
    for (const Uuid& id : ids) {
        const NoteFolder& f = folders[id];
        if (!f.parent || !f.parent->folderId)
            continue;
        if (folders.contains(*f.parent->folderId))
            resolvedParents.insert(id, *f.parent->folderId);
        else
            waiting.insert(id);
    }

    // Loops: walk upward once from every folder; a folder met twice on one walk closes a loop.
    QSet<Uuid> done;
    for (const Uuid& start : ids) {
        if (done.contains(start))
            continue;
        std::vector<Uuid> walk;
        QHash<Uuid, int> position;
        std::optional<Uuid> current = start;
        while (current && !done.contains(*current)) {
            if (auto p = position.constFind(*current); p != position.constEnd()) {
                std::vector<Uuid> loop(walk.begin() + *p, walk.end());
                Uuid chosen = loop.front();
                for (const Uuid& member : loop) {
                    const Date memberSet = folders[member].parent->set;
                    const Date chosenSet = folders[chosen].parent->set;
                    if (memberSet > chosenSet || (memberSet == chosenSet && member.uuidString() > chosen.uuidString()))
                        chosen = member;
                }
                setAside.insert(chosen);
                for (const Uuid& member : loop)
                    loopOf.insert(member, chosen);
                break;
            }
            position.insert(*current, int(walk.size()));
            walk.push_back(*current);
            auto parent = resolvedParents.constFind(*current);
            current = parent == resolvedParents.constEnd() ? std::nullopt : std::optional<Uuid>(*parent);
        }
        for (const Uuid& id : walk)
            done.insert(id);
    }
    for (const Uuid& id : setAside)
        resolvedParents.remove(id);

    // Places, parents first.
    QHash<Uuid, std::vector<Uuid>> children;
    std::vector<Uuid> order;
    for (const Uuid& id : ids) {
        if (auto p = resolvedParents.constFind(id); p != resolvedParents.constEnd())
            children[*p].push_back(id);
        else
            order.push_back(id);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const Uuid parent = order[i];
        for (const Uuid& child : children.value(parent)) {
            order.push_back(child);
            const NoteFolderScope parentScope = folders[parent].scope();
            if (parentScope == NoteFolderScope::active)
                activePlaces.insert(child, parent);
            else if (auto up = activePlaces.constFind(parent); up != activePlaces.constEnd())
                activePlaces.insert(child, *up);
            if (parentScope == NoteFolderScope::archived)
                archivedPlaces.insert(child, parent);
            else if (auto up = archivedPlaces.constFind(parent); up != archivedPlaces.constEnd())
                archivedPlaces.insert(child, *up);
        }
    }
}

std::optional<NoteFolderScope> NoteFolderTree::scope(const Uuid& folder) const
{
    auto it = folders.constFind(folder);
    return it == folders.constEnd() ? std::nullopt : std::optional(it->scope());
}

std::optional<Uuid> NoteFolderTree::parentId(const Uuid& folder, Shelf shelf) const
{
    const auto& places = shelf == Shelf::active ? activePlaces : archivedPlaces;
    auto it = places.constFind(folder);
    return it == places.constEnd() ? std::nullopt : std::optional(*it);
}

bool NoteFolderTree::isInside(const Uuid& folder, const Uuid& ancestor) const
{
    QSet<Uuid> seen;
    std::optional<Uuid> current = folder;
    while (current && !seen.contains(*current)) {
        if (*current == ancestor)
            return true;
        seen.insert(*current);
        auto p = resolvedParents.constFind(*current);
        current = p == resolvedParents.constEnd() ? std::nullopt : std::optional(*p);
    }
    return false;
}

QSet<Uuid> NoteFolderTree::subtree(const Uuid& folder, const QHash<Uuid, std::vector<Uuid>>& children)
{
    QSet<Uuid> result{folder};
    std::vector<Uuid> stack{folder};
    while (!stack.empty()) {
        const Uuid id = stack.back();
        stack.pop_back();
        for (const Uuid& child : children.value(id)) {
            if (result.contains(child))
                continue;
            result.insert(child);
            stack.push_back(child);
        }
    }
    return result;
}

QSet<Uuid> NoteFolderTree::subtree(const Uuid& folder) const
{
    QHash<Uuid, std::vector<Uuid>> children;
    for (const Uuid& id : sortedIds(folders)) {
        if (auto p = resolvedParents.constFind(id); p != resolvedParents.constEnd())
            children[*p].push_back(id);
    }
    return subtree(folder, children);
}

std::variant<NoteFolderTree::Refused, NoteFolderTree::AlreadyThere, NoteFolderTree::MoveWrites>
NoteFolderTree::moveWrites(const Uuid& folder, const std::optional<Uuid>& target, Date now, bool settleLoop) const
{
    if (scope(folder) != NoteFolderScope::active)
        return Refused{};
    if (target && (scope(*target) != NoteFolderScope::active || isInside(*target, folder)))
        return Refused{};
    if (parentId(folder, Shelf::active) == target)
        return AlreadyThere{};
    MoveWrites writes;
    const NoteFolder& moved = folders[folder];
    if (settleLoop) {
        if (auto s = loopOf.constFind(folder); s != loopOf.constEnd() && *s != folder && folders.contains(*s)
            && folders[*s].parent) {
            writes.insert(*s, NoteFiling{std::nullopt, folders[*s].parent->set.roundedDownToSecond().addingSeconds(1)});
        }
    }
    writes.insert(folder, NoteFiling{target, bumpedSetTime(moved.parent ? std::optional(moved.parent->set) : std::nullopt, now)});
    return writes;
}

std::optional<Uuid> NoteFolderTree::trashParentId(const Uuid& folder) const
{
    auto it = folders.constFind(folder);
    if (it == folders.constEnd() || !it->deletedAt)
        return std::nullopt;
    const Date at = *it->deletedAt;
    QSet<Uuid> seen{folder};
    auto p = resolvedParents.constFind(folder);
    while (p != resolvedParents.constEnd() && folders.contains(*p) && !seen.contains(*p)) {
        const NoteFolder& ancestor = folders[*p];
        if (ancestor.deletedAt && withinASecond(*ancestor.deletedAt, at))
            return ancestor.id;
        seen.insert(*p);
        p = resolvedParents.constFind(*p);
    }
    return std::nullopt;
}

std::optional<Uuid> NoteFolderTree::trashPlace(const std::optional<Uuid>& noteFolder, Date deletedAt) const
{
    if (!noteFolder || !folders.contains(*noteFolder))
        return std::nullopt;
    std::optional<Uuid> best;
    std::optional<Date> bestAt;
    const NoteFolder& own = folders[*noteFolder];
    if (own.deletedAt && deletedAt.secondsSince(*own.deletedAt) > -1.0) {
        best = own.id;
        bestAt = own.deletedAt;
    }
    QSet<Uuid> seen{*noteFolder};
    auto p = resolvedParents.constFind(*noteFolder);
    while (p != resolvedParents.constEnd() && folders.contains(*p) && !seen.contains(*p)) {
        const NoteFolder& ancestor = folders[*p];
        if (ancestor.deletedAt && withinASecond(*ancestor.deletedAt, deletedAt) && (!bestAt || *ancestor.deletedAt > *bestAt)) {
            best = ancestor.id;
            bestAt = ancestor.deletedAt;
        }
        seen.insert(*p);
        p = resolvedParents.constFind(*p);
    }
    return best;
}

namespace NoteFolderCascade {

namespace {

void addNote(Reach& reach, const NoteFacts& note)
{
    reach.notes.insert(note.id);
    if (note.isLocked)
        reach.lockedNotes.insert(note.id);
}

} // namespace

Reach shelfReach(const Uuid& folder, NoteFolderTree::Shelf shelf, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes)
{
    QHash<Uuid, std::vector<Uuid>> children;
    for (const Uuid& id : sortedIds(tree.folders)) {
        if (!onShelf(tree.folders[id].scope(), shelf))
            continue;
        if (auto place = tree.parentId(id, shelf))
            children[*place].push_back(id);
    }
    Reach reach;
    reach.folders = NoteFolderTree::subtree(folder, children);
    for (const NoteFacts& note : notes) {
        if (!onShelf(noteScope(note), shelf) || !note.folderId)
            continue;
        const auto folderScope = tree.scope(*note.folderId);
        if (!folderScope)
            continue;
        const auto place = onShelf(*folderScope, shelf) ? note.folderId : tree.parentId(*note.folderId, shelf);
        if (place && reach.folders.contains(*place))
            addNote(reach, note);
    }
    return reach;
}

Reach moveReach(const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes)
{
    Reach reach;
    reach.folders = tree.subtree(folder);
    for (const NoteFacts& note : notes) {
        if (!note.deletedAt && note.folderId && reach.folders.contains(*note.folderId))
            addNote(reach, note);
    }
    return reach;
}

Reach trashReach(const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes)
{
    QHash<Uuid, std::vector<Uuid>> children;
    for (const Uuid& id : sortedIds(tree.folders)) {
        if (auto parent = tree.trashParentId(id))
            children[*parent].push_back(id);
    }
    Reach reach;
    reach.folders = NoteFolderTree::subtree(folder, children);
    for (const NoteFacts& note : notes) {
        if (!note.deletedAt)
            continue;
        if (auto place = tree.trashPlace(note.folderId, *note.deletedAt); place && reach.folders.contains(*place))
            addNote(reach, note);
    }
    return reach;
}

Reach reach(Change change, const Uuid& folder, const NoteFolderTree& tree, const std::vector<NoteFacts>& notes)
{
    const auto scope = tree.scope(folder);
    if (!scope)
        return {};
    switch (change) {
    case Change::archive:
        return *scope == NoteFolderScope::active ? shelfReach(folder, NoteFolderTree::Shelf::active, tree, notes) : Reach{};
    case Change::unarchive:
        return *scope == NoteFolderScope::archived ? shelfReach(folder, NoteFolderTree::Shelf::archived, tree, notes) : Reach{};
    case Change::moveToTrash:
        if (*scope == NoteFolderScope::deleted)
            return {};
        return shelfReach(folder, *scope == NoteFolderScope::active ? NoteFolderTree::Shelf::active : NoteFolderTree::Shelf::archived,
                          tree, notes);
    case Change::restore:
    case Change::deletePermanently:
        return *scope == NoteFolderScope::deleted ? trashReach(folder, tree, notes) : Reach{};
    case Change::moveToFolder:
        return *scope == NoteFolderScope::active ? moveReach(folder, tree, notes) : Reach{};
    }
    return {};
}

NoteFolder changedFolder(NoteFolder f, Change change, Date now, Date trashedAt)
{
    // A folder that leaves the active shelf leaves the pinned list with it.
    const auto unpin = [&f, now] {
        f.isPinned = false;
        f.pinOrder = 0;
        f.pinSet = bumpedSetTime(f.pinSet, now);
    };
    switch (change) {
    case Change::archive:
        f.isArchived = true;
        unpin();
        break;
    case Change::unarchive:
        f.isArchived = false;
        break;
    case Change::moveToTrash:
        f.deletedAt = trashedAt;
        unpin();
        break;
    case Change::restore:
        f.deletedAt.reset();
        break;
    case Change::deletePermanently:
    case Change::moveToFolder:
        return f;
    }
    f.stateSet = bumpedSetTime(f.stateSet, now);
    f.lastModified = now;
    return f;
}

} // namespace NoteFolderCascade
} // namespace tev
