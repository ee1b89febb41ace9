#pragma once

#include "Platform/Foundation/Uuid.h"

namespace tev {

// What the commit track asks of the notes store when sync removes a note.
class NoteEditorPresence {
public:
    virtual ~NoteEditorPresence() = default;
    // In how many editors the note is open.
    virtual int openEditorCount(const Uuid& noteId) const = 0;
    // Sync removed the note: an open editor with unsynced words remembers it.
    virtual void noteRemovedBySync(const Uuid& noteId) = 0;
};

} // namespace tev
