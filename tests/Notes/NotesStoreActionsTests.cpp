#include "NotesTestSupport.h"

namespace NotesStoreActionsTests {
using namespace tev;
using namespace tev::notestest;

TEST(NoteActions, PinningAssignsOrdersAndUnpinningHandsThemBack)
{
    NotesFixture f;
    const Note a = f.created(QStringLiteral("a"));
    const Note b = f.created(QStringLiteral("b"));
    const Note c = f.created(QStringLiteral("c"));
    auto pinned = f.notes.pin({c.id, a.id, b.id, a.id});
    EXPECT_EQ(pinned.ids, (std::vector<Uuid>{c.id, a.id, b.id}));
    EXPECT_EQ(pinned.pinOrders, (QHash<Uuid, qint64>{{c.id, 0}, {a.id, 1}, {b.id, 2}}));
    EXPECT_EQ(NotesFixture::titles(f.notes.pinnedNotes()), (std::vector<QString>{"c", "a", "b"}));
    EXPECT_TRUE(f.notes.notes().empty());
    EXPECT_TRUE(f.row(a.id)->isPinned());

    const auto unpinned = f.notes.unpin({a.id, c.id});
    EXPECT_EQ(unpinned.pinOrders, (QHash<Uuid, qint64>{{a.id, 1}, {c.id, 0}}));
    EXPECT_EQ(NotesFixture::titles(f.notes.notes()), (std::vector<QString>{"a", "c"}));
    f.notes.pin({a.id, c.id}, unpinned.pinOrders);
    EXPECT_EQ(NotesFixture::titles(f.notes.pinnedNotes()), (std::vector<QString>{"c", "a", "b"}));

    f.widgetUpdates = 0;
    EXPECT_TRUE(f.notes.pin({a.id, Uuid::create()}).isEmpty()) << "already pinned: not in the source list";
    EXPECT_EQ(f.widgetUpdates, 0);
}

TEST(NoteActions, PinningPastTheLastOrderRenumbersFirst)
{
    NotesFixture f;
    const Note top = f.created(QStringLiteral("top"), QStringLiteral("x"), true, 32767);
    const Note low = f.created(QStringLiteral("low"), QStringLiteral("x"), true, 4);
    const Note fresh = f.created(QStringLiteral("fresh"));
    const auto result = f.notes.pin({fresh.id});
    EXPECT_EQ(result.pinOrders.value(fresh.id), 2);
    EXPECT_EQ(f.row(low.id)->pinOrder(), 0);
    EXPECT_EQ(f.row(top.id)->pinOrder(), 1);
    EXPECT_EQ(NotesFixture::titles(f.notes.pinnedNotes()), (std::vector<QString>{"low", "top", "fresh"}));
}

TEST(NoteActions, ArchiveTrashAndRestoreMoveRowsBetweenLists)
{
    NotesFixture f;
    const Note pinned = f.created(QStringLiteral("pinned"), QStringLiteral("x"), true, 4);
    const Note plain = f.created(QStringLiteral("plain"));
    const auto archived = f.notes.archive({pinned.id});
    EXPECT_EQ(archived.pinOrders.value(pinned.id), 4);
    EXPECT_EQ(f.notes.archivedNotes().front().pinOrder, 0);
    EXPECT_FALSE(f.notes.archivedNotes().front().isPinned);
    f.notes.unarchive({pinned.id});
    EXPECT_TRUE(f.notes.activeItem(pinned.id)) << "unarchived notes come back unpinned";
    f.notes.archive({pinned.id});

    const Date earlier = f.now().addingSeconds(-100);
    f.notes.loadedSearchIndex();
    const auto trashed = f.notes.moveToRecentlyDeleted({plain.id, pinned.id}, {{plain.id, earlier}});
    EXPECT_EQ(trashed.deletionDates.value(plain.id), earlier);
    EXPECT_EQ(trashed.deletionDates.value(pinned.id), f.now());
    EXPECT_EQ(NotesFixture::titles(f.notes.trashedNotes()), (std::vector<QString>{"pinned", "plain"}));
    EXPECT_EQ(f.row(plain.id)->deletedAt(), earlier);
    EXPECT_TRUE(f.notes.loadedSearchIndex().isEmpty());

    const auto restored = f.notes.restore({pinned.id, plain.id});
    EXPECT_EQ(restored.deletionDates.value(plain.id), earlier);
    EXPECT_TRUE(f.notes.archivedItem(pinned.id)) << "an archived note goes back to the archive";
    EXPECT_TRUE(f.notes.activeItem(plain.id));
    EXPECT_FALSE(f.notes.searchIndex());
}

TEST(NoteActions, TheEditorsTrashAndDeleteReachWhicheverListHoldsTheNote)
{
    NotesFixture f;
    const Note pinned = f.created(QStringLiteral("pinned"), QStringLiteral("milk"), true, 2);
    f.notes.loadedSearchIndex();
    f.notes.moveNoteToRecentlyDeleted(pinned.id);
    EXPECT_TRUE(f.notes.pinnedNotes().empty());
    ASSERT_EQ(f.notes.trashedNotes().size(), 1u);
    EXPECT_FALSE(f.notes.trashedNotes().front().isPinned);
    EXPECT_EQ(f.notes.trashedNotes().front().pinOrder, 0);
    EXPECT_TRUE(f.notes.search(QStringLiteral("milk"), f.notes.trashedNotes()).empty());

    const Note active = f.created(QStringLiteral("active"));
    f.widgetUpdates = 0;
    f.notes.deleteSelectedPermanently({active.id});
    EXPECT_TRUE(f.repo.noteRow(active.id).value());
    EXPECT_EQ(f.widgetUpdates, 0);
    f.notes.deleteSelectedPermanently({pinned.id});
    EXPECT_TRUE(f.row(pinned.id)->markedAsDeleted());
    EXPECT_TRUE(f.notes.trashedNotes().empty());

    f.notes.deletePermanently(active.id);
    EXPECT_TRUE(f.notes.notes().empty());
    EXPECT_TRUE(f.row(active.id)->markedAsDeleted());
}

TEST(NoteActions, EmptyingRecentlyDeletedTakesItsFoldersButNotRestoredOnes)
{
    NotesFixture f;
    const Note kept = f.created(QStringLiteral("kept"));
    const Note gone = f.created(QStringLiteral("gone"));
    f.notes.moveToRecentlyDeleted({gone.id});
    const NoteFolder trashed = f.notes.createFolder(QStringLiteral("Trash me"), std::nullopt);
    const NoteFolder restoredMeanwhile = f.notes.createFolder(QStringLiteral("Back"), std::nullopt);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::moveToTrash, trashed.id);
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::moveToTrash, restoredMeanwhile.id);
    f.notes.reload();
    f.repo.applyFolderCascade(NoteRepository::FolderCascadeAction::restore, restoredMeanwhile.id);

    f.notes.emptyRecentlyDeleted();
    EXPECT_TRUE(f.notes.trashedNotes().empty());
    EXPECT_EQ(f.notes.notes().size(), 1u);
    EXPECT_TRUE(f.repo.noteFolderRow(trashed.id).value()->markedAsDeleted());
    EXPECT_FALSE(f.repo.noteFolderRow(restoredMeanwhile.id).value()->markedAsDeleted());
    EXPECT_TRUE(f.repo.noteRow(kept.id).value());
}

TEST(NoteActions, LockListenersHearUntilTheyLeave)
{
    NotesFixture f;
    const Uuid note = Uuid::create();
    const Uuid first = Uuid::create();
    const Uuid second = Uuid::create();
    std::vector<bool> heardFirst;
    std::vector<bool> heardSecond;
    f.notes.addLockListener(note, first, [&](bool v) { heardFirst.push_back(v); });
    f.notes.addLockListener(note, second, [&](bool v) { heardSecond.push_back(v); });
    f.notes.notifyLockListeners(note, true);
    f.notes.removeLockListener(note, first);
    f.notes.notifyLockListeners(note, false);
    EXPECT_EQ(heardFirst, std::vector<bool>{true});
    EXPECT_EQ(heardSecond, (std::vector<bool>{true, false}));
    f.notes.removeLockListener(note, second);
    EXPECT_FALSE(f.notes.hasLockListeners(note));
}

} // namespace NotesStoreActionsTests
