#pragma once

#include "Platform/Async/SleepClock.h"
#include "Store/NoteTestSupport.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Notes/NotesStore.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace tev::notestest {

using notetest::makeNote;
using notetest::paragraphs;

// The app's services over a fresh store, their notes store (loaded), the neighbours' hooks
// recorded, and a sleep clock that only moves when told.
struct NotesFixture : notetest::NoteStoreFixture {
    NotesStore& notes = store.services->notesStore();
    TestSleepClock sleepClock;
    int widgetUpdates = 0;
    int syncRequests = 0;
    std::vector<std::pair<Uuid, Uuid>> conflictCopies;
    std::vector<Uuid> unlockedNotes;
    bool pullConcluded = false;

    NotesFixture()
    {
        NotesStore::Hooks hooks;
        hooks.widgetUpdate = [this] { ++widgetUpdates; };
        hooks.conflictCopy = [this](const Uuid& a, const Uuid& b) { conflictCopies.emplace_back(a, b); };
        hooks.markNoteUnlocked = [this](const Uuid& id) { unlockedNotes.push_back(id); };
        hooks.pullConcludedCleanly = [this] { return pullConcluded; };
        notes.setHooks(std::move(hooks));
        QObject::connect(store.services.get(), &AppServices::localChangesWantSync, [this] { ++syncRequests; });
        // The unit-test keychain lives as long as the process: start without a key.
        store.services->encryption().clearMEK();
        notes.reload();
    }

    // A stored note, created through the store.
    Note created(const QString& title, const QString& text = QStringLiteral("words"), bool pinned = false,
                 qint64 pinOrder = 0, bool archived = false)
    {
        Note note = makeNote(title, text, now());
        note.isPinned = pinned;
        note.pinOrder = pinOrder;
        note.isArchived = archived;
        EXPECT_TRUE(notes.createNote(note, false, false, std::nullopt));
        return note;
    }
    NoteListItem item(const Note& note) { return NoteListItem::from(note); }
    Row<CDNote> row(const Uuid& id) { return repo.noteRowIncludingDeleted(id).value(); }
    static std::vector<QString> titles(const std::vector<NoteListItem>& rows)
    {
        std::vector<QString> out;
        for (const auto& r : rows)
            out.push_back(r.title);
        return out;
    }
    // Lets background work finish (encodes resume through the event loop).
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

// Signal counts of the store's four lists.
struct ListSpies {
    explicit ListSpies(NotesStore& s)
        : pinned(&s, &NotesStore::pinnedNotesChanged), notes(&s, &NotesStore::notesChanged),
          archived(&s, &NotesStore::archivedNotesChanged), trashed(&s, &NotesStore::trashedNotesChanged)
    {
    }
    int total() const { return int(pinned.count() + notes.count() + archived.count() + trashed.count()); }
    QSignalSpy pinned;
    QSignalSpy notes;
    QSignalSpy archived;
    QSignalSpy trashed;
};

} // namespace tev::notestest
