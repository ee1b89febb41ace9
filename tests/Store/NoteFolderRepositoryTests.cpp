#include "NoteTestSupport.h"
#include "TevMac/Models/NoteFolderTree.h"

#include <gtest/gtest.h>

using namespace tev;
using tev::notetest::NoteStoreFixture;

TEST(NoteFolderRepository, DuplicateRowsPreferHighestVersionAndHideItsTombstone)
{
    NoteStoreFixture f;
    const Uuid id = Uuid::create();
    auto older = f.context().insert<CDNoteFolder>();
    older->setId(id);
    older->setServerVersion(3);
    older->setName(QStringLiteral("old"));
    auto newer = f.context().insert<CDNoteFolder>();
    newer->setId(id);
    newer->setServerVersion(5);
    newer->setName(QStringLiteral("new"));
    f.store.manager->save(SaveOrigin::cloud);

    EXPECT_EQ(f.repo.noteFolderRow(id).value()->name(), QStringLiteral("new"));
    EXPECT_EQ(f.repo.fetchNoteFolders().value().count(id), 1u);
    newer->setMarkedAsDeleted(true);
    EXPECT_EQ(f.repo.fetchNoteFolders().value().count(id), 0u) << "a live less-preferred duplicate must not stand in";
}

TEST(NoteFolderRepository, LocalEditsBumpSetTimesAndClampPinOrder)
{
    NoteStoreFixture f;
    auto row = f.folderRow(QStringLiteral("A"));
    const Date first = *row->nameSetAt();
    f.repo.renameFolder(*row->id(), QStringLiteral("B"));
    const auto renamed = f.repo.renameFolder(*row->id(), QStringLiteral("C"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, QStringLiteral("C"));
    EXPECT_EQ(*row->nameSetAt(), first.addingSeconds(2)) << "two renames in one second still move forward";

    f.repo.pinFolder(*row->id(), 40000);
    EXPECT_EQ(row->pinOrder(), 32767);
    EXPECT_TRUE(row->needsSync());

    row->setMarkedAsDeleted(true);
    EXPECT_FALSE(f.repo.renameFolder(*row->id(), QStringLiteral("D")));
}

TEST(NoteFolderRepository, PulledFolderMergesWithDirtyRowAndKeepsLaterLocalFiling)
{
    NoteStoreFixture f;
    const Date t = f.now().roundedDownToSecond();
    auto parent = f.folderRow(QStringLiteral("P"));
    auto row = f.folderRow(QStringLiteral("A"), NoteFiling{parent->id(), t.addingSeconds(10)});
    row->setNeedsSync(false);
    f.store.manager->save(SaveOrigin::cloud);

    NoteFolder pulled = NoteRepository::toNoteFolder(*row);
    pulled.parent = NoteFiling{std::nullopt, t.addingSeconds(5)}; // older filing
    pulled.name = QStringLiteral("renamed there");
    pulled.nameSet = t.addingSeconds(20);
    EXPECT_TRUE(f.repo.upsertNoteFolder(pulled, 4, false).ok());
    EXPECT_EQ(row->name(), QStringLiteral("renamed there")) << "a clean row takes the pulled fields";
    EXPECT_EQ(row->parentId(), parent->id()) << "the later local filing survives";
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 4);

    // Same fields as pulled: clean.
    NoteFolder same = NoteRepository::toNoteFolder(*row);
    EXPECT_TRUE(f.repo.upsertNoteFolder(same, 5, false).ok());
    EXPECT_FALSE(row->needsSync());

    // A dirty row merges group by group: a later local name stays.
    f.repo.renameFolder(*row->id(), QStringLiteral("mine"));
    NoteFolder older = same;
    older.name = QStringLiteral("theirs");
    EXPECT_TRUE(f.repo.upsertNoteFolder(older, 6, false).ok());
    EXPECT_EQ(row->name(), QStringLiteral("mine"));
    EXPECT_TRUE(row->needsSync());

    // A tombstone is revived with the pulled fields, no merge.
    row->setMarkedAsDeleted(true);
    EXPECT_TRUE(f.repo.upsertNoteFolder(older, 7, false).ok());
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_EQ(row->name(), QStringLiteral("theirs"));
}

TEST(NoteFolderRepository, MoveNoteFilesOnlyIntoActiveFoldersAndOnlyOnChange)
{
    NoteStoreFixture f;
    auto folder = f.folderRow(QStringLiteral("F"));
    auto trashed = f.folderRow(QStringLiteral("T"));
    trashed->setDeletedAt(f.now());
    auto note = f.syncedNote(tev::notetest::makeNote(QStringLiteral("n"), QStringLiteral("w"), f.now()));
    const Uuid noteId = *note->id();

    EXPECT_FALSE(f.repo.moveNote(noteId, trashed->id()));
    EXPECT_FALSE(f.repo.moveNote(noteId, Uuid::create()));
    EXPECT_TRUE(f.repo.moveNote(noteId, folder->id()));
    EXPECT_EQ(note->folderId(), folder->id());
    EXPECT_TRUE(note->needsSync());
    const Date set = *note->folderSetAt();
    EXPECT_FALSE(f.repo.moveNote(noteId, folder->id())) << "already filed there";
    EXPECT_TRUE(f.repo.moveNote(noteId, std::nullopt));
    EXPECT_EQ(*note->folderSetAt(), set.addingSeconds(1));
    EXPECT_FALSE(note->folderId());
}

TEST(NoteFolderRepository, PurgeOfOldTrashIsASoftDeleteKeepingLastModified)
{
    NoteStoreFixture f;
    auto recent = f.folderRow(QStringLiteral("recent"));
    auto old = f.folderRow(QStringLiteral("old"));
    recent->setDeletedAt(f.now().addingSeconds(-29 * 86400.0));
    old->setDeletedAt(f.now().addingSeconds(-31 * 86400.0));
    const auto modified = old->lastModified();
    f.store.manager->save(SaveOrigin::local);

    EXPECT_EQ(f.repo.purgeTrashedFolders(30), 1);
    EXPECT_TRUE(old->markedAsDeleted());
    EXPECT_EQ(old->lastModified(), modified);
    EXPECT_FALSE(recent->markedAsDeleted());
}

TEST(FolderReidentification, ChainsFollowToTheEndAndLoopsStop)
{
    NoteStoreFixture f;
    f.repo.clearFolderReidentifications();
    const Uuid a = Uuid::create(), b = Uuid::create(), c = Uuid::create();
    const qint64 before = NoteRepository::folderReidentificationGeneration();
    f.repo.recordFolderReidentification(a, b);
    f.repo.recordFolderReidentification(b, c);
    EXPECT_EQ(NoteRepository::folderReidentificationGeneration(), before + 2);
    EXPECT_EQ(f.repo.currentFolderId(a), c);
    EXPECT_EQ(f.repo.currentFolderId(b), c);
    EXPECT_EQ(f.repo.currentFolderId(c), std::nullopt);

    f.repo.recordFolderReidentification(c, a); // a loop a → b → c → a
    EXPECT_EQ(f.repo.currentFolderId(a), c);

    const Date set = Date::fromSecondsSince1970(1000.7);
    EXPECT_EQ(f.repo.followingReidentification(NoteFiling{a, set}), (NoteFiling{c, Date::fromSecondsSince1970(1001)}));
    const NoteFiling top{std::nullopt, set};
    EXPECT_EQ(f.repo.followingReidentification(top), top);

    // Stored per user; clearing removes every user's map.
    f.store.defaults->set(NoteRepository::reidentificationKeyPrefix + QStringLiteral(".OTHER"), QVariantMap{});
    f.repo.clearFolderReidentifications();
    EXPECT_TRUE(f.store.defaults->keys(NoteRepository::reidentificationKeyPrefix).isEmpty());
    EXPECT_TRUE(f.repo.folderReidentifications().isEmpty());
}

TEST(FolderReidentification, RefilesReadableNotesAndFiledSubfoldersOneSecondLater)
{
    NoteStoreFixture f;
    const Uuid oldId = Uuid::create(), newId = Uuid::create();
    const Date set = Date::fromSecondsSince1970(1'700'000'000);
    Note filed = tev::notetest::makeNote(QStringLiteral("filed"), QStringLiteral("w"), f.now());
    filed.folder = NoteFiling{oldId, set};
    auto readable = f.syncedNote(filed);
    Note broken = tev::notetest::makeNote(QStringLiteral("broken"), QStringLiteral("w"), f.now());
    broken.folder = NoteFiling{oldId, set};
    auto unreadable = f.syncedNote(broken);
    unreadable->setDocumentJSON(QByteArray("not json"));
    auto subfolder = f.folderRow(QStringLiteral("sub"), NoteFiling{oldId, set});
    auto unfiled = f.folderRow(QStringLiteral("loose"));
    unfiled->setParentId(oldId); // a parent without a set time is no filing
    f.store.manager->save(SaveOrigin::cloud);

    f.repo.refileNotes(oldId, newId);
    f.repo.reparentFolders(oldId, newId);
    EXPECT_EQ(readable->folderId(), newId);
    EXPECT_EQ(readable->folderSetAt(), set.addingSeconds(1));
    EXPECT_TRUE(readable->needsSync());
    EXPECT_EQ(unreadable->folderId(), oldId) << "a note whose words cannot be read is never rewritten";
    EXPECT_FALSE(unreadable->needsSync());
    EXPECT_EQ(subfolder->parentId(), newId);
    EXPECT_EQ(subfolder->parentSetAt(), set.addingSeconds(1));
    EXPECT_EQ(unfiled->parentId(), oldId);

    // The pull's follow-up of a row that still names the old id.
    f.repo.clearFolderReidentifications();
    f.repo.recordFolderReidentification(oldId, newId);
    Note late = tev::notetest::makeNote(QStringLiteral("late"), QStringLiteral("w"), f.now());
    late.folder = NoteFiling{oldId, set};
    auto lateRow = f.syncedNote(late);
    f.repo.refileNoteAfterFolderReidentification(*lateRow);
    EXPECT_EQ(lateRow->folderId(), newId);
    EXPECT_TRUE(lateRow->needsSync());
    f.repo.clearFolderReidentifications();
}

TEST(NoteFolderCascade, ArchiveUnpinsTheReachAndTrashFromTheArchiveRestoresArchived)
{
    NoteStoreFixture f;
    const Date t = f.now().roundedDownToSecond();
    auto top = f.folderRow(QStringLiteral("top"));
    auto sub = f.folderRow(QStringLiteral("sub"), NoteFiling{top->id(), t});
    f.repo.pinFolder(*top->id(), 1);
    f.repo.pinFolder(*sub->id(), 2);
    Note note = tev::notetest::makeNote(QStringLiteral("n"), QStringLiteral("w"), f.now());
    note.folder = NoteFiling{sub->id(), t};
    note.isPinned = true;
    note.pinOrder = 4;
    auto noteRow = f.syncedNote(note);
    Note elsewhere = tev::notetest::makeNote(QStringLiteral("e"), QStringLiteral("w"), f.now());
    auto outside = f.syncedNote(elsewhere);

    f.clock.advance(5);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::archive, *top->id());
    for (const auto& row : {top, sub}) {
        EXPECT_TRUE(row->isArchived());
        EXPECT_FALSE(row->isPinned());
        EXPECT_EQ(row->pinOrder(), 0);
        EXPECT_TRUE(row->needsSync());
    }
    EXPECT_TRUE(noteRow->isArchived());
    EXPECT_FALSE(noteRow->isPinned());
    EXPECT_FALSE(outside->isArchived());

    f.clock.advance(5);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::moveToTrash, *top->id());
    EXPECT_TRUE(top->deletedAt());
    EXPECT_TRUE(noteRow->deletedAt());
    f.clock.advance(5);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::restore, *top->id());
    EXPECT_FALSE(top->deletedAt());
    EXPECT_TRUE(top->isArchived()) << "trashed from the archive, restored into it";
    EXPECT_FALSE(noteRow->deletedAt());
    EXPECT_TRUE(noteRow->isArchived());

    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::restore, *top->id()); // not in the trash: nothing
    EXPECT_FALSE(top->markedAsDeleted());
}

TEST(NoteFolderCascade, MoveFolderRefusesCyclesArchivedTargetsAndNoOps)
{
    NoteStoreFixture f;
    const Date t = f.now().roundedDownToSecond();
    auto a = f.folderRow(QStringLiteral("a"));
    auto b = f.folderRow(QStringLiteral("b"), NoteFiling{a->id(), t});
    auto c = f.folderRow(QStringLiteral("c"), NoteFiling{b->id(), t});
    auto archived = f.folderRow(QStringLiteral("archived"));
    archived->setIsArchived(true);
    f.store.manager->save(SaveOrigin::local);

    EXPECT_FALSE(f.repo.moveFolder(*a->id(), c->id(), false)) << "into its own grandchild";
    EXPECT_FALSE(f.repo.moveFolder(*c->id(), b->id(), false)) << "already there";
    EXPECT_FALSE(f.repo.moveFolder(*c->id(), archived->id(), false));
    EXPECT_TRUE(f.repo.moveFolder(*c->id(), std::nullopt, false));
    EXPECT_FALSE(c->parentId());
    EXPECT_EQ(c->parentSetAt(), t.addingSeconds(1));
}

TEST(NoteFolderTree, ParentLoopsSetOneMemberAsideAndPlacesSkipOtherShelves)
{
    const Date t = Date::fromSecondsSince1970(36000);
    auto folder = [&](const char* name, std::optional<Uuid> parent, Date set) {
        NoteFolder f;
        f.id = Uuid::create();
        f.name = QString::fromLatin1(name);
        if (parent)
            f.parent = NoteFiling{parent, set};
        return f;
    };
    NoteFolder a = folder("a", std::nullopt, t);
    NoteFolder b = folder("b", a.id, t.addingSeconds(7));
    a.parent = NoteFiling{b.id, t.addingSeconds(5)};
    const NoteFolderTree loop({a, b});
    EXPECT_EQ(loop.setAside, QSet<Uuid>{b.id});
    EXPECT_EQ(loop.loopOf.value(a.id), b.id);
    EXPECT_EQ(loop.resolvedParents.value(a.id), b.id);
    EXPECT_FALSE(loop.resolvedParents.contains(b.id));

    NoteFolder top = folder("top", std::nullopt, t);
    NoteFolder mid = folder("mid", top.id, t);
    mid.isArchived = true;
    NoteFolder leaf = folder("leaf", mid.id, t);
    const NoteFolderTree shelves({leaf, mid, top});
    EXPECT_EQ(shelves.parentId(leaf.id, NoteFolderTree::Shelf::active), top.id);
    EXPECT_EQ(shelves.parentId(leaf.id, NoteFolderTree::Shelf::archived), mid.id);
    EXPECT_FALSE(shelves.parentId(mid.id, NoteFolderTree::Shelf::archived));
}
