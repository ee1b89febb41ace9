#include "TevMac/Notes/NotesStore.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>

namespace tev {

void NotesStore::moveNoteToRecentlyDeleted(const Uuid& id)
{
    std::optional<NoteListItem> found = pinnedItem(id);
    if (!found)
        found = activeItem(id);
    if (!found)
        found = archivedItem(id);
    m_repository.moveNoteToTrash(id);
    for (List list : {List::pinned, List::notes, List::archived}) {
        std::vector<NoteListItem> rows = listRef(list);
        std::erase_if(rows, [&](const NoteListItem& r) { return r.id == id; });
        writeList(list, std::move(rows), true);
    }
    removeSearchEntry(id);
    if (found) {
        found->isPinned = false;
        found->pinOrder = 0;
        found->deletedAt = Clock::current().now();
        std::vector<NoteListItem> rows = m_trashedNotes;
        rows.insert(rows.begin(), *found);
        writeList(List::trashed, std::move(rows), true);
    }
    askWidgetsToUpdate();
}

void NotesStore::deletePermanently(const Uuid& id)
{
    m_repository.deleteNotes({id});
    // An editor still open on the note must not bring the words back as a new note.
    if (isOpenInEditor(id))
        m_deletedLocally.insert(id);
    for (List list : {List::pinned, List::notes, List::archived, List::trashed}) {
        std::vector<NoteListItem> rows = listRef(list);
        std::erase_if(rows, [&](const NoteListItem& r) { return r.id == id; });
        writeList(list, std::move(rows), true);
    }
    removeSearchEntry(id);
    askWidgetsToUpdate();
}

void NotesStore::deleteSelectedPermanently(const std::vector<Uuid>& ids)
{
    QSet<Uuid> trashed;
    for (const NoteListItem& row : m_trashedNotes)
        trashed.insert(row.id);
    std::vector<Uuid> deleting;
    for (const Uuid& id : uniqueIds(ids))
        if (trashed.contains(id))
            deleting.push_back(id);
    if (deleting.empty())
        return;
    m_repository.deleteNotes(deleting);
    const QSet<Uuid> gone(deleting.begin(), deleting.end());
    for (const Uuid& id : deleting) {
        removeSearchEntry(id);
        if (isOpenInEditor(id))
            m_deletedLocally.insert(id);
    }
    std::vector<NoteListItem> rows = m_trashedNotes;
    std::erase_if(rows, [&](const NoteListItem& r) { return gone.contains(r.id); });
    writeList(List::trashed, std::move(rows), true);
    askWidgetsToUpdate();
}

void NotesStore::emptyRecentlyDeleted()
{
    std::vector<Uuid> noteIds;
    for (const NoteListItem& row : m_trashedNotes)
        noteIds.push_back(row.id);
    std::vector<Uuid> folderIds;
    for (const NoteFolder& folder : m_folders)
        if (folder.deletedAt)
            folderIds.push_back(folder.id);
    m_repository.deleteTrashedFolders(noteIds, folderIds);
    for (const Uuid& id : noteIds) {
        removeSearchEntry(id);
        if (isOpenInEditor(id))
            m_deletedLocally.insert(id);
    }
    reload();
    askWidgetsToUpdate();
}

void NotesStore::addLockListener(const Uuid& noteId, const Uuid& token, std::function<void(bool)> listener)
{
    m_lockListeners[noteId].insert(token, std::move(listener));
}

void NotesStore::removeLockListener(const Uuid& noteId, const Uuid& token)
{
    auto it = m_lockListeners.find(noteId);
    if (it == m_lockListeners.end())
        return;
    it->remove(token);
    if (it->isEmpty())
        m_lockListeners.erase(it);
}

void NotesStore::notifyLockListeners(const Uuid& noteId, bool isLocked)
{
    // Copied: a listener may remove itself.
    const auto listeners = m_lockListeners.value(noteId);
    for (const auto& listener : listeners)
        listener(isLocked);
}

} // namespace tev
