#pragma once

#include "TevMac/Sync/NoteEditorPresence.h"

namespace tev {

class NotesStore;

// The notes store's open-editor registry as the commit track reads it.
class NotesStoreEditorPresence final : public NoteEditorPresence {
public:
    explicit NotesStoreEditorPresence(NotesStore& notes) : m_notes(notes) { }
    int openEditorCount(const Uuid& noteId) const override;
    void noteRemovedBySync(const Uuid& noteId) override;

private:
    NotesStore& m_notes;
};

} // namespace tev
