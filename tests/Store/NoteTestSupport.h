#pragma once

#include "Platform/Foundation/Clock.h"
#include "StoreTestSupport.h"
#include "TevMac/Store/NoteRepository.h"

namespace tev::notetest {

inline RichTextDocument paragraphs(std::initializer_list<QString> lines)
{
    RichTextDocument doc;
    for (const QString& line : lines)
        doc.blocks.append(Block::make(BlockType::paragraph, {InlineSpan(line)}));
    return doc;
}

inline Note makeNote(const QString& title, const QString& text, Date at)
{
    Note note;
    note.id = Uuid::create();
    note.title = title;
    note.document = paragraphs({text});
    note.createdAt = at;
    note.lastModified = at;
    return note;
}

inline GroceryItem onListItem(const QString& name, Date at)
{
    GroceryItem item;
    item.id = Uuid::create();
    item.name = name;
    item.stagedAt = at.roundedDownToSecond();
    return item;
}

// The app's services over a fresh store (the note repository hooked into its saves) and a
// controllable clock.
struct NoteStoreFixture {
    TestClock clock{Date::fromSecondsSince1970(1'800'000'000)};
    ScopedClockOverride clockOverride{clock};
    storetest::StoreFixture store;
    NoteRepository& repo = store.services->notes();

    Date now() const { return clock.now(); }
    StoreContext& context() { return store.context(); }
    NoteSyncedBaseline baseline() { return NoteSyncedBaseline::load(repo.baselineLocation()); }

    // A note as pulled and committed: clean, at the given server version.
    Row<CDNote> syncedNote(const Note& note, qint64 serverVersion = 1)
    {
        if (!repo.upsertNote(note, serverVersion, false, false))
            return nullptr;
        return repo.noteRowIncludingDeleted(note.id).value();
    }
    Row<CDNoteFolder> folderRow(const QString& name, std::optional<NoteFiling> parent = std::nullopt)
    {
        NoteFolder f;
        f.id = Uuid::create();
        f.name = name;
        f.createdAt = f.lastModified = now();
        f.nameSet = f.pinSet = f.stateSet = now().roundedDownToSecond();
        f.parent = parent;
        repo.insertNoteFolderRow(f);
        return repo.noteFolderRow(f.id).value();
    }
};

} // namespace tev::notetest
