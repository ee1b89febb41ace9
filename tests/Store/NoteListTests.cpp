#include "NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace tev;
using tev::notetest::makeNote;
using tev::notetest::NoteStoreFixture;

TEST(NoteLists, PlacesCountsAndTrashOrder)
{
    NoteStoreFixture f;
    auto make = [&](const QString& title) { return f.syncedNote(makeNote(title, title, f.now())); };
    auto active = make(QStringLiteral("active"));
    auto archived = make(QStringLiteral("archived"));
    archived->setIsArchived(true);
    auto trashedOld = make(QStringLiteral("old trash"));
    trashedOld->setDeletedAt(f.now().addingSeconds(-100));
    trashedOld->setIsArchived(true);
    trashedOld->setIsPinned(true);
    trashedOld->setPinOrder(5);
    auto trashedNew = make(QStringLiteral("new trash"));
    trashedNew->setDeletedAt(f.now().addingSeconds(-10));
    auto gone = make(QStringLiteral("gone"));
    gone->setMarkedAsDeleted(true);
    f.store.manager->save(SaveOrigin::cloud);

    EXPECT_EQ(f.repo.noteCount().value(), 2);
    ASSERT_EQ(f.repo.noteListItems(false).value().size(), 1u);
    EXPECT_EQ(f.repo.noteListItems(true).value().front().title, QStringLiteral("archived"));
    const auto trash = f.repo.trashedNoteListItems().value();
    ASSERT_EQ(trash.size(), 2u);
    EXPECT_EQ(trash[0].title, QStringLiteral("new trash"));
    EXPECT_TRUE(trash[1].isArchived);
    EXPECT_FALSE(trash[1].isPinned);
    EXPECT_EQ(trash[1].pinOrder, 0);
    EXPECT_EQ(f.repo.noteSearchTexts().value().value(*active->id()), QStringLiteral("active active"));
    EXPECT_EQ(f.repo.widgetNoteTitles().value().size(), 1u);
}

TEST(NoteLists, PurgeAndDeleteAreSoftDeletes)
{
    NoteStoreFixture f;
    auto recent = f.syncedNote(makeNote(QStringLiteral("a"), QString(), f.now()));
    auto old = f.syncedNote(makeNote(QStringLiteral("b"), QString(), f.now()));
    recent->setDeletedAt(f.now().addingSeconds(-29 * 86400.0));
    old->setDeletedAt(f.now().addingSeconds(-30 * 86400.0 - 60));
    const auto modified = old->lastModified();
    f.store.manager->save(SaveOrigin::cloud);
    EXPECT_EQ(f.repo.purgeTrashedNotes(30), 1);
    EXPECT_TRUE(old->markedAsDeleted());
    EXPECT_EQ(old->lastModified(), modified);
    EXPECT_FALSE(recent->markedAsDeleted());
    EXPECT_EQ(f.repo.deleteNotes({}), 0);
    EXPECT_EQ(f.repo.deleteNotes({*recent->id(), *old->id()}), 1);
    EXPECT_EQ(f.repo.pendingNoteDeletes().value().size(), 2u);
    EXPECT_TRUE(f.repo.purgeNote(*old->id(), false));
    EXPECT_FALSE(f.repo.noteRowIncludingDeleted(*old->id()).value());
}

TEST(NoteBatchEdits, EditLiveRowsWithOneStampAndClampPins)
{
    NoteStoreFixture f;
    auto a = f.syncedNote(makeNote(QStringLiteral("a"), QString(), f.now()));
    auto b = f.syncedNote(makeNote(QStringLiteral("b"), QString(), f.now()));
    auto dead = f.syncedNote(makeNote(QStringLiteral("c"), QString(), f.now()));
    dead->setMarkedAsDeleted(true);
    const Date at = f.now().addingSeconds(3);

    EXPECT_TRUE(f.repo.unpinNotes({}, at).isEmpty());
    const auto pinned = f.repo.pinNotes({{*a->id(), 40000}, {*b->id(), -40000}, {*dead->id(), 1}}, at);
    EXPECT_EQ(pinned, (QSet<Uuid>{*a->id(), *b->id()}));
    EXPECT_EQ(a->pinOrder(), 32767);
    EXPECT_EQ(b->pinOrder(), -32768);
    EXPECT_EQ(a->lastModified(), at);
    EXPECT_EQ(b->lastModified(), at);
    EXPECT_TRUE(a->needsSync());

    f.repo.trashNotes({{*a->id(), at.addingSeconds(-1)}}, at);
    EXPECT_FALSE(a->isPinned());
    EXPECT_EQ(a->deletedAt(), at.addingSeconds(-1));
    f.repo.archiveNotes({*b->id()}, at);
    EXPECT_FALSE(b->isPinned());
    b->setIsPinned(true);
    f.repo.unarchiveNotes({*b->id()}, at);
    EXPECT_TRUE(b->isPinned()) << "bringing back from the archive leaves the pin alone";
    f.repo.restoreNotes({*a->id()}, at);
    EXPECT_FALSE(a->deletedAt());
}
