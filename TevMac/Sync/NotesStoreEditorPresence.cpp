#include "TevMac/Sync/NotesStoreEditorPresence.h"

#include "TevMac/Notes/NotesStore.h"

namespace tev {

int NotesStoreEditorPresence::openEditorCount(const Uuid& noteId) const { return m_notes.openEditorCount(noteId); }

void NotesStoreEditorPresence::noteRemovedBySync(const Uuid& noteId) { m_notes.noteRemovedBySync(noteId); }

} // namespace tev
