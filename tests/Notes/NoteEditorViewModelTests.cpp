#include "NotesTestSupport.h"

#include "TevMac/Notes/NoteEditorViewModel.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <limits>
#include <memory>

namespace NoteEditorViewModelTests {
using namespace tev;
using namespace tev::notestest;
using namespace std::chrono_literals;
using Notice = NoteEditorViewModel::RemoteUpdateNotice;

struct EditorFixture : NotesFixture {
    // An editor of a stored note, shown.
    std::unique_ptr<NoteEditorViewModel> open(const Uuid& id)
    {
        notes.reload();
        std::optional<NoteListItem> item = notes.activeItem(id);
        if (!item)
            item = notes.pinnedItem(id);
        if (!item)
            item = notes.archivedItem(id);
        EXPECT_TRUE(item);
        auto vm = std::make_unique<NoteEditorViewModel>(*item, &notes, sleepClock);
        vm->activate();
        return vm;
    }
    // The row as synced: clean at a server version.
    void markSynced(const Uuid& id, qint32 serverVersion = 1)
    {
        row(id)->setNeedsSync(false);
        row(id)->setServerVersion(serverVersion);
        ASSERT_TRUE(store.manager->save(SaveOrigin::cloud));
    }
    Note stored(const Uuid& id) { return NoteRowSnapshot(*row(id)).toNote().note; }
    Note pulledFrom(const Note& note, const QString& words)
    {
        Note pulled = note;
        pulled.document = paragraphs({words});
        pulled.lastModified = now();
        return pulled;
    }
    std::vector<Note> copies()
    {
        std::vector<Note> out;
        for (const auto& [original, copy] : conflictCopies)
            out.push_back(stored(copy));
        return out;
    }
};

QString words(const RichTextDocument& document)
{
    return document.plainText();
}

TEST(NoteEditor, ANewNoteIsStoredAtItsFirstWriteInItsFolder)
{
    EditorFixture f;
    const Uuid folder = f.notes.createFolder(QStringLiteral("Work"), std::nullopt).id;
    const Uuid id = Uuid::create();
    f.clock.advance(0.75);
    NoteEditorViewModel vm(id, folder, &f.notes, f.sleepClock);
    vm.activate();
    EXPECT_FALSE(vm.isRegisteredAsOpenEditor());
    vm.setTitle(QStringLiteral("  Plan "));
    vm.flushNow();
    ASSERT_TRUE(f.row(id));
    EXPECT_EQ(f.row(id)->title(), QStringLiteral("Plan"));
    EXPECT_FALSE(f.stored(id).document.hasContent());
    EXPECT_EQ(f.row(id)->folderId(), folder);
    EXPECT_EQ(f.row(id)->folderSetAt(), vm.createdAt().roundedDownToSecond());
    EXPECT_TRUE(vm.isRegisteredAsOpenEditor());
    EXPECT_EQ(f.notes.openEditorCount(id), 1);

    f.clock.advance(10);
    vm.setDocument(paragraphs({QStringLiteral("first line")}));
    vm.flushNow();
    EXPECT_EQ(words(f.stored(id).document), QStringLiteral("first line"));
    EXPECT_EQ(f.row(id)->folderSetAt(), vm.createdAt().roundedDownToSecond()) << "later writes keep the filing";
    vm.dismiss();
    EXPECT_EQ(f.notes.openEditorCount(id), 0);

    // A new note closed without words leaves nothing behind.
    const Uuid empty = Uuid::create();
    NoteEditorViewModel blank(empty, std::nullopt, &f.notes, f.sleepClock);
    blank.activate();
    blank.dismiss();
    EXPECT_FALSE(f.row(empty));
    EXPECT_EQ(f.notes.openEditorCount(empty), 0);
}

TEST(NoteEditor, ReadsThatFailKeepTheLibraryAndTheWordsAndWriteNoSecondNote)
{
    storetest::WriteRefusingVfs& vfs = storetest::WriteRefusingVfs::instance(); // before the store opens
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Plan"));
    auto vm = f.open(note.id);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        f.notes.reload();
        EXPECT_TRUE(f.notes.lastReloadFailed());
        EXPECT_TRUE(f.notes.activeItem(note.id)) << "the library stays as it was";
        vm->setDocument(paragraphs({QStringLiteral("typed while the disk fails")}));
        vm->flushNow();
        EXPECT_TRUE(vm->hasUnsavedChanges()) << "the words wait, unsaved";
        vm->rescueIfDeletedElsewhere(); // an unread row is not a deleted one
    }
    vfs.setRefusingReads(false);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::local));
    EXPECT_EQ(storetest::rowsOnDisk(f.store.storePath(), QStringLiteral("CDNote")), 1);
    vm->flushNow();
    EXPECT_FALSE(vm->hasUnsavedChanges());
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("typed while the disk fails"));
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::local));
    EXPECT_EQ(storetest::rowsOnDisk(f.store.storePath(), QStringLiteral("CDNote")), 1);
}

TEST(NoteEditor, TwoEditorsOfANoteHoldItOpenUntilBothClose)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Shared"));
    auto first = f.open(note.id);
    auto second = f.open(note.id);
    EXPECT_EQ(f.notes.openEditorCount(note.id), 2);
    first->dismiss();
    EXPECT_TRUE(f.notes.isOpenInEditor(note.id));
    second->dismiss();
    EXPECT_FALSE(f.notes.isOpenInEditor(note.id));
    first->activate();
    EXPECT_EQ(f.notes.openEditorCount(note.id), 1) << "shown again, it registers again";
}

TEST(NoteEditor, APulledVersionMeetingUnsavedTypingBecomesTheCopy)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Trip"), QStringLiteral("base"));
    f.markSynced(note.id);
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("typed here")}));
    vm->scheduleSave();

    f.notes.stashRemoteChange(note.id, f.pulledFrom(note, QStringLiteral("typed there")), 2);
    vm->applyRemoteChange();
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::savedAsCopy);
    EXPECT_EQ(words(vm->document()), QStringLiteral("typed here"));
    ASSERT_EQ(f.copies().size(), 1u);
    EXPECT_EQ(words(f.copies()[0].document), QStringLiteral("typed there"));
    EXPECT_EQ(f.copies()[0].title, QStringLiteral("Trip (Conflicted copy)"));

    // The editor's words reach the row after the pause, encoded in the background.
    f.sleepClock.advance(2s);
    NotesFixture::settle();
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("typed here"));
    EXPECT_FALSE(vm->hasUnsavedChanges());
}

TEST(NoteEditor, PulledVersionsWithoutTypingFollowTheRowsSyncState)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("List"), QStringLiteral("base"));
    f.markSynced(note.id);
    auto vm = f.open(note.id);

    // The words the editor last saved, only locked: nothing but the lock changes.
    Note lockedOnly = note;
    lockedOnly.isLocked = true;
    vm->setDocument(paragraphs({QStringLiteral("typing")}));
    f.notes.stashRemoteChange(note.id, lockedOnly, 2);
    vm->applyRemoteChange();
    EXPECT_TRUE(vm->isLocked());
    EXPECT_FALSE(vm->remoteUpdateNotice());
    EXPECT_TRUE(f.copies().empty());
    vm->setDocument(vm->originalDocument());

    // A synced row: the editor shows the pulled version.
    f.notes.stashRemoteChange(note.id, f.pulledFrom(note, QStringLiteral("from there")), 3);
    vm->applyRemoteChange();
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::reloaded);
    EXPECT_EQ(words(vm->document()), QStringLiteral("from there"));
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // A row with unsynced words of its own keeps them; the pulled version is copied.
    f.row(note.id)->setNeedsSync(true);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    f.notes.stashRemoteChange(note.id, f.pulledFrom(note, QStringLiteral("third")), 4);
    vm->applyRemoteChange();
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::savedAsCopy);
    EXPECT_EQ(words(vm->document()), QStringLiteral("from there"));
    EXPECT_EQ(f.copies().size(), 1u);
}

TEST(NoteEditor, AStaleStashIsCopiedOnlyWhenItMatchesNothingKnown)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Stale"), QStringLiteral("base"));
    f.markSynced(note.id, 5);
    auto vm = f.open(note.id);
    f.notes.stashRemoteChange(note.id, note, 3);
    vm->applyRemoteChange();
    EXPECT_TRUE(f.copies().empty()) << "equal to the editor's baseline";

    f.notes.stashRemoteChange(note.id, f.pulledFrom(note, QStringLiteral("superseded")), 4);
    vm->applyRemoteChange();
    ASSERT_EQ(f.copies().size(), 1u);
    EXPECT_EQ(words(f.copies()[0].document), QStringLiteral("superseded"));
    EXPECT_EQ(words(vm->document()), QStringLiteral("base"));
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::savedAsCopy);
}

TEST(NoteEditor, ANewerSchemaFromElsewhereNeverOverwritesLocalWords)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Schema"), QStringLiteral("base"));
    f.markSynced(note.id);
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("mine")}));
    Note newer = f.pulledFrom(note, QStringLiteral("from a newer build"));
    newer.document.metadata.schemaVersion = 2;
    f.notes.stashRemoteChange(note.id, newer, 2);
    vm->applyRemoteChange();
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::savedAsCopy);
    ASSERT_EQ(f.copies().size(), 1u);
    EXPECT_EQ(words(f.copies()[0].document), QStringLiteral("mine"));
    EXPECT_TRUE(vm->documentLoadFailed());

    const auto before = NoteRowSnapshot(*f.row(note.id));
    vm->setTitle(QStringLiteral("typed after"));
    vm->flushNow();
    EXPECT_EQ(NoteRowSnapshot(*f.row(note.id)), before) << "an editor that cannot read its note never writes";

    // A readable version from elsewhere brings it back.
    f.notes.stashRemoteChange(note.id, f.pulledFrom(note, QStringLiteral("readable")), 3);
    vm->applyRemoteChange();
    EXPECT_FALSE(vm->documentLoadFailed());
    EXPECT_EQ(words(vm->document()), QStringLiteral("readable"));
}

TEST(NoteEditor, AStoredDocumentThatTurnedUnreadableIsNeverOverwritten)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Bytes"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    f.row(note.id)->setDocumentJSON(QByteArray("{\"blocks\": broken"));
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));

    vm->setDocument(paragraphs({QStringLiteral("unsaved words")}));
    vm->flushNow();
    EXPECT_EQ(f.row(note.id)->documentJSON(), QByteArray("{\"blocks\": broken"));
    ASSERT_EQ(f.copies().size(), 1u);
    EXPECT_EQ(words(f.copies()[0].document), QStringLiteral("unsaved words"));
    EXPECT_TRUE(vm->documentLoadFailed());

    auto reopened = f.open(note.id);
    EXPECT_TRUE(reopened->documentLoadFailed());
}

TEST(NoteEditor, WordsOfANoteDeletedElsewhereAreRescuedAsANewNote)
{
    EditorFixture f;
    const Note note = f.created(QString(), QStringLiteral("base"));
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("keep me")}));
    f.notes.noteRemovedBySync(note.id);
    ASSERT_TRUE(f.repo.purgeNote(note.id, false));
    f.notes.reload();

    vm->rescueIfDeletedElsewhere();
    EXPECT_TRUE(vm->didRescueForExternalDelete());
    ASSERT_EQ(f.notes.notes().size(), 1u);
    const Note rescued = f.stored(f.notes.notes().front().id);
    EXPECT_NE(rescued.id, note.id);
    EXPECT_EQ(rescued.title, QString());
    EXPECT_EQ(words(rescued.document), QStringLiteral("keep me"));
    vm->flushNow();
    EXPECT_EQ(f.notes.notes().size(), 1u) << "a rescued editor writes nothing more";
}

TEST(NoteEditor, ANoteDeletedForGoodHereIsNotBroughtBack)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Delete me"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("still typing")}));
    f.notes.deletePermanently(note.id);

    vm->rescueIfDeletedElsewhere();
    vm->dismiss();
    EXPECT_TRUE(f.notes.notes().empty());
    EXPECT_TRUE(f.row(note.id)->markedAsDeleted());
    EXPECT_EQ(f.row(note.id)->title(), QStringLiteral("Delete me"));
    EXPECT_FALSE(vm->didRescueForExternalDelete());
}

TEST(NoteEditor, DiscardedEditorsWriteNothingIntoTheNextPlanner)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Private"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("unsaved")}));
    f.notes.discardOpenEditors();
    EXPECT_FALSE(f.notes.isOpenInEditor(note.id));

    auto next = f.open(note.id);
    vm->flushNow();
    vm->rescueIfDeletedElsewhere();
    vm->dismiss();
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("base"));
    EXPECT_EQ(f.notes.notes().size(), 1u);
    EXPECT_EQ(f.notes.openEditorCount(note.id), 1) << "the old editor's close does not count against the new one";
    vm.reset();
    NotesFixture::settle();
    EXPECT_EQ(f.notes.openEditorCount(note.id), 1);
}

TEST(NoteEditor, AConversionElsewhereEndsTheEditorKeepingUnsavedWords)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Shop"), QStringLiteral("base"));
    f.markSynced(note.id);
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("bread")}));
    Note list = note;
    list.grocery = GroceryDocument{};
    f.notes.stashRemoteChange(note.id, list, 2);
    vm->applyRemoteChange();
    EXPECT_TRUE(vm->convertedExternally());
    ASSERT_EQ(f.copies().size(), 1u);
    EXPECT_EQ(words(f.copies()[0].document), QStringLiteral("bread"));

    auto clean = f.open(note.id);
    f.notes.stashRemoteChange(note.id, list, 3);
    clean->applyRemoteChange();
    EXPECT_TRUE(clean->convertedExternally());
    EXPECT_EQ(f.copies().size(), 1u) << "nothing unsaved, nothing copied";
}

TEST(NoteEditor, AnEmptiedNoteGoesToRecentlyDeletedOnlyWhenClosed)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Gone soon"), QStringLiteral("last words"));
    auto vm = f.open(note.id);
    vm->setTitle(QString());
    vm->setDocument(RichTextDocument::empty());
    vm->flushNow();
    EXPECT_EQ(f.row(note.id)->title(), QStringLiteral("Gone soon")) << "emptying while editing writes nothing";
    vm->dismiss();
    ASSERT_EQ(f.notes.trashedNotes().size(), 1u);
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("last words"));
    EXPECT_TRUE(vm->didCompleteTerminalAction());

    // Already in Recently Deleted: left alone.
    const Date trashedAt = *f.row(note.id)->deletedAt();
    f.clock.advance(5);
    auto again = std::make_unique<NoteEditorViewModel>(f.notes.trashedNotes().front(), &f.notes, f.sleepClock);
    again->activate();
    again->setTitle(QString());
    again->setDocument(RichTextDocument::empty());
    again->dismiss();
    EXPECT_EQ(f.row(note.id)->deletedAt(), trashedAt);
    EXPECT_FALSE(f.row(note.id)->markedAsDeleted());
}

TEST(NoteEditor, AStaleBackgroundSaveIsDropped)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Quick"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("first edit")}));
    vm->saveInBackground(vm->title());
    vm->setDocument(paragraphs({QStringLiteral("second edit")}));
    vm->flushNow();
    NotesFixture::settle();
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("second edit"));

    // Typing during an encode stays unsaved after the write.
    vm->setDocument(paragraphs({QStringLiteral("third edit")}));
    vm->saveInBackground(vm->title());
    vm->setDocument(paragraphs({QStringLiteral("fourth edit")}));
    NotesFixture::settle();
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("third edit"));
    EXPECT_TRUE(vm->hasUnsavedChanges());
}

TEST(NoteEditor, WordsThatCannotBeEncodedStayUnsaved)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Encode"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    RichTextDocument broken = paragraphs({QStringLiteral("new")});
    broken.blocks[0].foreign =
        ForeignBlockFields{{}, {}, {{QStringLiteral("bad"), QJsonValue(std::numeric_limits<double>::quiet_NaN())}}, {}};
    if (!broken.blocks[0].foreign->extraKeys.value(QStringLiteral("bad")).isDouble())
        GTEST_SKIP() << "this Qt build does not keep NaN in a JSON value";
    const auto before = NoteRowSnapshot(*f.row(note.id));
    vm->setDocument(broken);
    vm->flushNow();
    EXPECT_EQ(NoteRowSnapshot(*f.row(note.id)), before);
    EXPECT_TRUE(vm->hasUnsavedChanges()) << "words that were not written are not marked saved";
}

TEST(NoteEditor, LockingWritesFirstAndReachesEveryEditor)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Diary"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    auto other = f.open(note.id);
    vm->setDocument(paragraphs({QStringLiteral("before locking")}));
    vm->toggleLock();
    EXPECT_TRUE(f.row(note.id)->isLocked());
    EXPECT_EQ(words(f.stored(note.id).document), QStringLiteral("before locking"));
    EXPECT_TRUE(f.notes.activeItem(note.id)->isLocked);
    EXPECT_TRUE(other->isLocked());
    EXPECT_EQ(f.unlockedNotes, std::vector<Uuid>{note.id});
    vm->toggleLock();
    EXPECT_FALSE(other->isLocked());
    EXPECT_EQ(f.unlockedNotes.size(), 1u) << "unlocking does not touch the unlocked notes";

    // A new note without words has nothing to lock.
    NoteEditorViewModel blank(Uuid::create(), std::nullopt, &f.notes, f.sleepClock);
    blank.toggleLock();
    EXPECT_FALSE(blank.hasSavedInitially());
}

TEST(NoteEditor, TurningIntoAGroceryListEndsTheEditor)
{
    EditorFixture f;
    const Uuid folder = f.notes.createFolder(QStringLiteral("Home"), std::nullopt).id;
    const Uuid id = Uuid::create();
    NoteEditorViewModel vm(id, folder, &f.notes, f.sleepClock);
    ASSERT_TRUE(vm.convertToGroceryList());
    EXPECT_TRUE(vm.didCompleteTerminalAction());
    const Note list = f.stored(id);
    EXPECT_EQ(list.title, QStringLiteral("Grocery list"));
    ASSERT_TRUE(list.grocery);
    EXPECT_TRUE(list.grocery->items.empty());
    EXPECT_EQ(f.row(id)->folderId(), folder);

    auto existing = f.open(id);
    EXPECT_FALSE(existing->convertToGroceryList()) << "already a list";
    EXPECT_FALSE(existing->didCompleteTerminalAction());
}

TEST(NoteEditor, ARestoredVersionKeepsTheSortSettingAndAsksForSync)
{
    EditorFixture f;
    Note note = f.created(QStringLiteral("Now"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    vm->setSortsCheckedItems(false);
    vm->flushNow();
    f.syncRequests = 0;
    RichTextDocument version = paragraphs({QStringLiteral("as it was")});
    version.metadata.sortCheckedItems = true;
    vm->applyRestoredVersion(QStringLiteral("Then "), version);
    EXPECT_EQ(vm->remoteUpdateNotice(), Notice::restored);
    const Note stored = f.stored(note.id);
    EXPECT_EQ(stored.title, QStringLiteral("Then"));
    EXPECT_EQ(words(stored.document), QStringLiteral("as it was"));
    EXPECT_EQ(stored.document.metadata.sortCheckedItems, vm->document().metadata.sortCheckedItems);
    EXPECT_NE(stored.document.metadata.sortCheckedItems, std::optional<bool>(true));
    EXPECT_GE(f.syncRequests, 1);
}

TEST(NoteEditor, DetailsFallBackToTheModelWithoutARow)
{
    EditorFixture f;
    NoteEditorViewModel vm(Uuid::create(), std::nullopt, &f.notes, f.sleepClock);
    vm.setDocument(paragraphs({QStringLiteral("two words")}));
    const auto details = vm.noteDetails();
    EXPECT_EQ(details.createdAt, vm.createdAt());
    EXPECT_EQ(details.lastEditedAt, vm.createdAt());
    EXPECT_EQ(details.wordCount, 2);
    EXPECT_EQ(details.characterCount, 9);
    EXPECT_FALSE(details.isSynced);
}

TEST(NoteEditor, TheHeartbeatAsksForSyncOnlyWhileTheRowNeedsIt)
{
    EditorFixture f;
    const Note note = f.created(QStringLiteral("Beat"), QStringLiteral("base"));
    auto vm = f.open(note.id);
    f.syncRequests = 0;
    f.sleepClock.advance(60s);
    NotesFixture::settle();
    EXPECT_EQ(f.syncRequests, 1);
    f.markSynced(note.id);
    f.sleepClock.advance(60s);
    NotesFixture::settle();
    EXPECT_EQ(f.syncRequests, 1);
    vm->dismiss();
    EXPECT_FALSE(vm->isHeartbeatRunning());
}

} // namespace NoteEditorViewModelTests
