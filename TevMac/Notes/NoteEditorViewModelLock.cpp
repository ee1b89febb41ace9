#include "TevMac/Notes/NoteEditorViewModel.h"

#include "Platform/Foundation/Clock.h"
#include "TevMac/Notes/NotesStore.h"

namespace tev {

void NoteEditorViewModel::toggleLock()
{
    const auto currentLock = [this] {
        auto r = row();
        return r ? r->isLocked() : m_isLocked;
    };
    // A conflict copy made while saving carries the lock the note is about to get.
    m_lockBeingSet = !currentLock();
    saveAtOnce();
    m_lockBeingSet.reset();
    if (!m_hasSavedInitially || m_didCompleteTerminalAction || !storeIsCurrent())
        return;
    const bool locked = !currentLock();
    setIsLocked(locked);
    m_store.repository().setNoteLocked(m_noteId, locked);
    m_store.setLockedInRows(m_noteId, locked);
    m_store.dropSearchIndex();
    if (const auto& update = m_store.hooks().widgetUpdate)
        update();
    if (auto r = row())
        m_store.notifyLockListeners(m_noteId, r->isLocked());
    if (locked) {
        if (const auto& mark = m_store.hooks().markNoteUnlocked)
            mark(m_noteId);
    }
}

bool NoteEditorViewModel::convertToGroceryList()
{
    if (!storeIsCurrent())
        return false;
    saveAtOnce();
    if (m_hasSavedInitially) {
        if (!m_store.convertToGroceryList(m_noteId))
            return false;
    } else {
        const Date now = Clock::current().now();
        Note note;
        note.id = m_noteId;
        note.title = title().trimmed().isEmpty() ? GroceryDocument::defaultTitle() : title().trimmed();
        note.document = RichTextDocument::empty();
        note.createdAt = now;
        note.lastModified = now;
        note.grocery = GroceryDocument{};
        if (m_newNoteFolderId)
            note.folder = NoteFiling{m_newNoteFolderId, m_createdAt.roundedDownToSecond()};
        if (!m_store.createNote(note, false, true, std::nullopt))
            return false;
        m_createVisit.recordMade();
    }
    m_didCompleteTerminalAction = true;
    return true;
}

} // namespace tev
