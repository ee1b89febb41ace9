#include "NotesTestSupport.h"

#include "TevCore/EncryptionManager.h"
#include "TevMac/Models/GroceryLogic.h"

#include <limits>

namespace NotesStoreTests {
using namespace tev;
using namespace tev::notestest;

TEST(NotesStore, ReloadOrdersEveryListAndStaysQuietWhenNothingChanged)
{
    NotesFixture f;
    for (const char* title : {"Note 10", "Note 1", "Note 3"})
        f.created(QString::fromLatin1(title));
    const Note b = f.created(QStringLiteral("B"), QStringLiteral("x"), true, 2);
    f.created(QStringLiteral("Z"), QStringLiteral("x"), true, 0);
    f.created(QStringLiteral("A"), QStringLiteral("x"), true, 0);
    const Note old = f.created(QStringLiteral("old"));
    const Note young = f.created(QStringLiteral("young"));
    f.notes.moveToRecentlyDeleted({old.id}, {{old.id, f.now().addingSeconds(-60)}});
    f.notes.moveToRecentlyDeleted({young.id});

    f.notes.reload();
    EXPECT_EQ(NotesFixture::titles(f.notes.pinnedNotes()), (std::vector<QString>{"A", "Z", "B"}));
    EXPECT_EQ(NotesFixture::titles(f.notes.notes()), (std::vector<QString>{"Note 1", "Note 3", "Note 10"}));
    EXPECT_EQ(NotesFixture::titles(f.notes.trashedNotes()), (std::vector<QString>{"young", "old"}));

    ListSpies spies(f.notes);
    QSignalSpy folders(&f.notes, &NotesStore::foldersChanged);
    f.notes.reload();
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(folders.count(), 0);
    EXPECT_TRUE(f.notes.laggingLastModified().isEmpty());
    (void)b;
}

TEST(NotesStore, SavingOnlyNewWordsLeavesTheListsAloneAndLagsTheDate)
{
    NotesFixture f;
    Note note = f.created(QStringLiteral("Groceries"));
    f.notes.reload();
    f.widgetUpdates = 0;
    ListSpies spies(f.notes);
    QSignalSpy lagging(&f.notes, &NotesStore::laggingLastModifiedChanged);

    f.clock.advance(90);
    note.document = paragraphs({QStringLiteral("new words")});
    note.lastModified = f.now();
    ASSERT_TRUE(f.notes.save(note, true));
    EXPECT_EQ(spies.total(), 0) << "a date-only change must not redraw the lists";
    EXPECT_EQ(f.widgetUpdates, 0);
    EXPECT_EQ(lagging.count(), 1);
    EXPECT_EQ(f.notes.notes().front().lastModified, note.createdAt);
    EXPECT_EQ(f.notes.withLaggingLastModified(f.notes.notes().front()).lastModified, note.lastModified);

    f.notes.reload();
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(f.notes.laggingLastModified().value(note.id), note.lastModified);
    EXPECT_EQ(f.notes.withLaggingLastModified(f.notes.notes().front()).lastModified, note.lastModified);
}

TEST(NotesStore, AReloadAfterATitleChangedElsewhereReplacesTheListAndDropsTheIndex)
{
    NotesFixture f;
    const Note note = f.created(QStringLiteral("Before"));
    f.created(QStringLiteral("Other"));
    Note dated = note;
    dated.lastModified = f.now().addingSeconds(30);
    ASSERT_TRUE(f.notes.save(dated, true));
    f.notes.loadedSearchIndex();
    ASSERT_FALSE(f.notes.laggingLastModified().isEmpty());

    f.row(note.id)->setTitle(QStringLiteral("Renamed elsewhere"));
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    ListSpies spies(f.notes);
    f.notes.reload();
    EXPECT_EQ(spies.notes.count(), 1);
    EXPECT_EQ(NotesFixture::titles(f.notes.notes()), (std::vector<QString>{"Other", "Renamed elsewhere"}));
    EXPECT_TRUE(f.notes.laggingLastModified().isEmpty());
    EXPECT_FALSE(f.notes.searchIndex());
}

TEST(NotesStore, SavePlacesRowsByTitleAndPinOrderAndClampsTheStoredOrder)
{
    NotesFixture f;
    Note a = f.created(QStringLiteral("A"));
    f.created(QStringLiteral("M"));
    Note p1 = f.created(QStringLiteral("P1"), QStringLiteral("x"), true, 1);
    f.created(QStringLiteral("P2"), QStringLiteral("x"), true, 2);
    f.notes.reload();
    f.widgetUpdates = 0;

    a.title = QStringLiteral("Z");
    ASSERT_TRUE(f.notes.save(a, false));
    EXPECT_EQ(NotesFixture::titles(f.notes.notes()), (std::vector<QString>{"M", "Z"}));
    EXPECT_EQ(f.widgetUpdates, 1);

    p1.pinOrder = 40000;
    ASSERT_TRUE(f.notes.save(p1, false));
    EXPECT_EQ(NotesFixture::titles(f.notes.pinnedNotes()), (std::vector<QString>{"P2", "P1"}));
    EXPECT_EQ(f.notes.pinnedNotes().back().pinOrder, 40000) << "the list keeps the note's own order";
    EXPECT_EQ(f.row(p1.id)->pinOrder(), 32767);
    p1.pinOrder = -40000;
    ASSERT_TRUE(f.notes.save(p1, false));
    EXPECT_EQ(f.row(p1.id)->pinOrder(), -32768);

    Note archived = f.created(QStringLiteral("Filed"));
    archived.isArchived = true;
    ASSERT_TRUE(f.notes.save(archived, false));
    EXPECT_FALSE(f.notes.activeItem(archived.id));
    EXPECT_FALSE(f.notes.archivedItem(archived.id)) << "shown again only after a reload";
    f.notes.reload();
    EXPECT_TRUE(f.notes.archivedItem(archived.id));
}

TEST(NotesStore, WordsThatCannotBeEncodedLeaveTheRowAndListsAsTheyWere)
{
    NotesFixture f;
    const Note note = f.created(QStringLiteral("Kept"));
    f.notes.reload();
    const auto before = NoteRowSnapshot(*f.row(note.id));
    f.row(note.id)->setNeedsSync(false);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));

    Note broken = note;
    broken.title = QStringLiteral("Renamed");
    broken.document.blocks[0].foreign =
        ForeignBlockFields{{}, {}, {{QStringLiteral("bad"), QJsonValue(std::numeric_limits<double>::quiet_NaN())}}, {}};
    if (!broken.document.blocks[0].foreign->extraKeys.value(QStringLiteral("bad")).isDouble())
        GTEST_SKIP() << "this Qt build does not keep NaN in a JSON value";
    f.clock.advance(30);
    broken.lastModified = f.now();
    ListSpies spies(f.notes);
    EXPECT_FALSE(f.notes.save(broken, false));
    EXPECT_EQ(NoteRowSnapshot(*f.row(note.id)), before);
    EXPECT_FALSE(f.row(note.id)->needsSync()) << "the old words must not be committed under a new clock";
    EXPECT_EQ(spies.total(), 0);

    broken.id = Uuid::create();
    EXPECT_FALSE(f.notes.createNote(broken, false, true, std::nullopt));
    EXPECT_FALSE(f.row(broken.id));
    EXPECT_FALSE(f.notes.activeItem(broken.id));
}

TEST(NotesStore, RecentlyDeletedIsPurgedOnlyWhenThePurgeGateOpens)
{
    NotesFixture f;
    const Note note = f.created(QStringLiteral("Old"));
    f.notes.moveToRecentlyDeleted({note.id}, {{note.id, f.now().addingSeconds(-31 * 86400.0)}});
    f.notes.reload();
    EXPECT_FALSE(f.repo.noteRow(note.id).value()) << "no key on this Mac: nothing waits on another device";

    const Note second = f.created(QStringLiteral("Also old"));
    f.notes.moveToRecentlyDeleted({second.id}, {{second.id, f.now().addingSeconds(-31 * 86400.0)}});
    ASSERT_TRUE(f.store.services->encryption().storeMEK(EncryptionManager::generateMEK()));
    f.notes.reload();
    EXPECT_TRUE(f.repo.noteRow(second.id).value()) << "with a key, only a clean pull settles the trash";
    f.pullConcluded = true;
    f.notes.reload();
    EXPECT_FALSE(f.repo.noteRow(second.id).value());
    EXPECT_TRUE(f.notes.trashedNotes().empty());
}

TEST(NotesStore, OpenEditorRegistryKeepsStashesWhileTheNoteIsOpen)
{
    NotesFixture f;
    const Note note = f.created(QStringLiteral("Open"));
    f.notes.registerOpenEditor(note.id);
    f.notes.registerOpenEditor(note.id);
    f.notes.stashRemoteChange(note.id, note, 3);
    f.notes.unregisterOpenEditor(note.id);
    EXPECT_TRUE(f.notes.isOpenInEditor(note.id));
    f.notes.unregisterOpenEditor(note.id);
    EXPECT_FALSE(f.notes.isOpenInEditor(note.id));
    EXPECT_FALSE(f.notes.takeRemoteChange(note.id)) << "the stash goes with the last editor";

    f.notes.stashRemoteChange(note.id, note, 4);
    f.notes.unregisterOpenEditor(note.id);
    EXPECT_FALSE(f.notes.takeRemoteChange(note.id));
    EXPECT_EQ(f.notes.remoteChangeStashCount(), 2);

    // A note sync removes while open is marked only when it held unsynced words.
    f.notes.registerOpenEditor(note.id);
    f.row(note.id)->setNeedsSync(false);
    f.row(note.id)->setServerVersion(1);
    ASSERT_TRUE(f.store.manager->save(SaveOrigin::cloud));
    f.notes.noteRemovedBySync(note.id);
    EXPECT_FALSE(f.notes.takeDeletedWhileDirty(note.id));
    Note edited = note;
    edited.document = paragraphs({QStringLiteral("unsynced")});
    ASSERT_TRUE(f.notes.save(edited, true));
    f.notes.noteRemovedBySync(note.id);
    EXPECT_TRUE(f.notes.takeDeletedWhileDirty(note.id));
    EXPECT_FALSE(f.notes.takeDeletedWhileDirty(note.id));
}

TEST(NotesStore, ConflictCopyOfAnUntitledNoteKeepsItsPlaceAndLock)
{
    NotesFixture f;
    const Uuid folder = f.notes.createFolder(QStringLiteral("Home"), std::nullopt).id;
    Note note = makeNote(QStringLiteral("  "), QStringLiteral("body"), f.now());
    note.isPinned = true;
    note.pinOrder = 3;
    note.isLocked = true;
    note.isArchived = true;
    note.folder = NoteFiling{folder, f.now().roundedDownToSecond()};
    f.notes.saveConflictCopy(note);
    ASSERT_EQ(f.conflictCopies.size(), 1u);
    EXPECT_EQ(f.conflictCopies[0].first, note.id);
    const auto copy = NoteRowSnapshot(*f.row(f.conflictCopies[0].second)).toNote().note;
    EXPECT_EQ(copy.title, QStringLiteral("Conflicted copy"));
    EXPECT_FALSE(copy.isPinned);
    EXPECT_EQ(copy.pinOrder, 0);
    EXPECT_TRUE(copy.isLocked);
    EXPECT_TRUE(copy.isArchived);
    EXPECT_EQ(copy.folder, note.folder);
}

TEST(NotesStore, ConvertingToAGroceryListTakesTheLinesAndRefusesAList)
{
    NotesFixture f;
    Note note = makeNote(QStringLiteral("   "), QStringLiteral("milk"), f.now());
    note.document.blocks.append(Block::make(BlockType::paragraph, {InlineSpan(QStringLiteral("eggs"))}));
    ASSERT_TRUE(f.notes.createNote(note, false, false, std::nullopt));
    ASSERT_TRUE(f.notes.convertToGroceryList(note.id));
    const auto stored = NoteRowSnapshot(*f.row(note.id)).toNote().note;
    EXPECT_EQ(stored.title, QStringLiteral("Grocery list"));
    ASSERT_TRUE(stored.grocery);
    EXPECT_EQ(stored.grocery->items.size(), 2u);
    EXPECT_FALSE(stored.document.hasContent());
    EXPECT_TRUE(f.notes.activeItem(note.id)->isGrocery);
    EXPECT_FALSE(f.notes.convertToGroceryList(note.id));
    EXPECT_FALSE(f.notes.convertToGroceryList(Uuid::create()));
}

TEST(NotesStore, SearchFindsFoldedWordsAndKeepsTheIndexInStep)
{
    NotesFixture f;
    const Note cafe = f.created(QStringLiteral("Menu"), QStringLiteral("CAFÉ au lait"));
    const Note quote = f.created(QStringLiteral("Rock \u2019n roll"));
    const Note locked = f.created(QStringLiteral("Diary"), QStringLiteral("secret cafe"));
    f.notes.reload();
    const auto all = f.notes.notes();
    const auto ids = [](const std::vector<NoteListItem>& rows) {
        std::vector<Uuid> out;
        for (const auto& r : rows)
            out.push_back(r.id);
        return out;
    };
    EXPECT_EQ(ids(f.notes.search(QStringLiteral("cafe"), all)).size(), 2u);
    EXPECT_EQ(ids(f.notes.search(QStringLiteral("rock 'n"), all)), std::vector<Uuid>{quote.id});
    EXPECT_EQ(f.notes.search(QStringLiteral("  \"\" "), all).size(), all.size()) << "no terms: every row";
    EXPECT_TRUE(f.notes.search(QStringLiteral("cafe sushi"), all).empty()) << "every term must occur";

    f.repo.setNoteLocked(locked.id, true);
    f.notes.setLockedInRows(locked.id, true);
    f.notes.dropSearchIndex();
    EXPECT_EQ(ids(f.notes.search(QStringLiteral("cafe"), f.notes.notes())), std::vector<Uuid>{cafe.id});
    EXPECT_EQ(ids(f.notes.search(QStringLiteral("diary"), f.notes.notes())), std::vector<Uuid>{locked.id});
    EXPECT_FALSE(f.notes.matchContext(*f.notes.activeItem(locked.id), QStringLiteral("diary")));

    // Saves refresh the entry in place; Recently Deleted takes the note out.
    Note edited = cafe;
    edited.document = paragraphs({QStringLiteral("green tea")});
    ASSERT_TRUE(f.notes.save(edited, false));
    EXPECT_TRUE(f.notes.search(QStringLiteral("lait"), f.notes.notes()).empty());
    EXPECT_EQ(f.notes.matchContext(*f.notes.activeItem(cafe.id), QStringLiteral("tea")),
              (NoteMatchContext{QStringLiteral("green "), QStringLiteral("tea"), QString()}));
    EXPECT_FALSE(f.notes.matchContext(*f.notes.activeItem(cafe.id), QStringLiteral("menu"))) << "title matches give none";
    f.notes.moveToRecentlyDeleted({cafe.id});
    EXPECT_FALSE(f.notes.loadedSearchIndex().contains(cafe.id));
    f.notes.restore({cafe.id});
    EXPECT_FALSE(f.notes.searchIndex()) << "a restore rebuilds the index on next use";
}

} // namespace NotesStoreTests
