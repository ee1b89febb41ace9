#include "NotesTestSupport.h"

namespace NotesStoreFoldersTests {
using namespace tev;
using namespace tev::notestest;
using Change = NoteFolderCascade::Change;

TEST(NoteFolders, CreatingTrimsTheNameAndStampsWholeSeconds)
{
    NotesFixture f;
    f.clock.advance(0.75);
    const NoteFolder top = f.notes.createFolder(QStringLiteral("  Trip\n"), std::nullopt);
    EXPECT_EQ(top.name, QStringLiteral("Trip"));
    EXPECT_EQ(top.createdAt, f.now());
    EXPECT_EQ(top.nameSet, f.now().roundedDownToSecond());
    EXPECT_NE(top.nameSet, top.createdAt);
    EXPECT_FALSE(top.parent) << "no parent: no filing at all";
    const NoteFolder inner = f.notes.createFolder(QStringLiteral("Day 1"), top.id);
    EXPECT_EQ(inner.parent, (NoteFiling{top.id, f.now().roundedDownToSecond()}));
    EXPECT_EQ(f.notes.folders().size(), 2u) << "the store reloads after creating";
    EXPECT_EQ(f.notes.folderTree().parentId(inner.id, NoteFolderTree::Shelf::active), top.id);
}

TEST(NoteFolders, RenamingRefusesEmptyAndUnchangedNames)
{
    NotesFixture f;
    const NoteFolder folder = f.notes.createFolder(QStringLiteral("Caf\u00E9"), std::nullopt);
    const Date written = *f.repo.noteFolderRow(folder.id).value()->lastModified();
    f.clock.advance(5);
    EXPECT_FALSE(f.notes.renameFolder(folder.id, QStringLiteral("   ")));
    EXPECT_FALSE(f.notes.renameFolder(folder.id, QStringLiteral(" Cafe\u0301 "))) << "the same name, decomposed";
    EXPECT_EQ(f.repo.noteFolderRow(folder.id).value()->lastModified(), written);
    EXPECT_TRUE(f.notes.renameFolder(folder.id, QStringLiteral("Bar")));
    EXPECT_EQ(f.notes.folders().front().name, QStringLiteral("Bar"));
}

TEST(NoteFolders, PinningGoesAfterEveryPinnedNoteAndFolder)
{
    NotesFixture f;
    const NoteFolder first = f.notes.createFolder(QStringLiteral("First"), std::nullopt);
    f.notes.pinFolder(first.id);
    EXPECT_EQ(f.repo.noteFolderRow(first.id).value()->pinOrder(), 0);

    f.created(QStringLiteral("pinned note"), QStringLiteral("x"), true, 5);
    const NoteFolder archived = f.notes.createFolder(QStringLiteral("Archived"), std::nullopt);
    f.repo.pinFolder(archived.id, 9);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::archive, archived.id);
    f.repo.pinFolder(archived.id, 9);
    const NoteFolder next = f.notes.createFolder(QStringLiteral("Next"), std::nullopt);
    f.notes.pinFolder(next.id);
    EXPECT_EQ(f.repo.noteFolderRow(next.id).value()->pinOrder(), 10);
}

TEST(NoteFolders, CascadeReachFitsTheFoldersScope)
{
    NotesFixture f;
    const NoteFolder active = f.notes.createFolder(QStringLiteral("Active"), std::nullopt);
    const NoteFolder sub = f.notes.createFolder(QStringLiteral("Sub"), active.id);
    Note locked = makeNote(QStringLiteral("secret"), QStringLiteral("x"), f.now());
    locked.isLocked = true;
    locked.folder = NoteFiling{sub.id, f.now().roundedDownToSecond()};
    ASSERT_TRUE(f.notes.createNote(locked, false, false, std::nullopt));
    Note list = makeNote(QStringLiteral("list"), QStringLiteral("x"), f.now());
    list.grocery = GroceryDocument{};
    list.folder = NoteFiling{active.id, f.now().roundedDownToSecond()};
    ASSERT_TRUE(f.notes.createNote(list, false, false, std::nullopt));
    const NoteFolder archived = f.notes.createFolder(QStringLiteral("Old"), std::nullopt);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::archive, archived.id);
    f.notes.reload();

    const auto reach = f.notes.cascadeReach(Change::archive, active.id);
    EXPECT_EQ(reach.folders, (QSet<Uuid>{active.id, sub.id}));
    EXPECT_EQ(reach.notes, (QSet<Uuid>{locked.id, list.id}));
    EXPECT_EQ(reach.lockedNotes, QSet<Uuid>{locked.id});
    EXPECT_TRUE(f.notes.cascadeReach(Change::archive, archived.id).folders.isEmpty());
    EXPECT_TRUE(f.notes.cascadeReach(Change::moveToFolder, archived.id).folders.isEmpty());
    EXPECT_EQ(f.notes.cascadeReach(Change::moveToTrash, archived.id).folders, QSet<Uuid>{archived.id});
    EXPECT_TRUE(f.notes.cascadeReach(Change::restore, active.id).folders.isEmpty());
    EXPECT_TRUE(f.notes.cascadeReach(Change::archive, Uuid::create()).folders.isEmpty());

    EXPECT_EQ(f.notes.analyticsKind(list.id), QStringLiteral("grocery_list"));
    f.notes.moveToRecentlyDeleted({list.id});
    EXPECT_EQ(f.notes.analyticsKind(list.id), QStringLiteral("note"));
}

TEST(NoteFolders, LoopsAndDuplicatesStillGiveFiniteShelvesAndCounts)
{
    NotesFixture f;
    const NoteFolder a = f.notes.createFolder(QStringLiteral("A"), std::nullopt);
    const NoteFolder b = f.notes.createFolder(QStringLiteral("B"), a.id);
    // Another device filed A inside B later: a loop, and a second record of A.
    NoteFolder looped = a;
    looped.parent = NoteFiling{b.id, f.now().roundedDownToSecond().addingSeconds(5)};
    const NoteFolderTree tree({a, b, looped});
    EXPECT_EQ(tree.folders.size(), 2);
    for (const Uuid& id : {a.id, b.id})
        EXPECT_LE(tree.ancestry(id, NoteFolderTree::Shelf::active).size(), 2u);
    NoteListItem inB;
    inB.id = Uuid::create();
    inB.folderId = b.id;
    const auto counts = NotesStore::folderNoteCounts({inB}, tree, NoteFolderTree::Shelf::active);
    EXPECT_EQ(counts.value(b.id), 1);
    qint64 total = 0;
    for (qint64 c : counts)
        total += c;
    EXPECT_LE(total, 2) << "a note counts once per folder above it, never round a loop";
    const auto counted = f.notes.folderNoteCounts(NoteFolderTree::Shelf::active);
    EXPECT_EQ(f.notes.folderNoteCounts(NoteFolderTree::Shelf::active), counted);
}

} // namespace NotesStoreFoldersTests
