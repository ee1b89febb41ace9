#include "NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace tev;
using tev::notetest::makeNote;
using tev::notetest::NoteStoreFixture;
using tev::notetest::onListItem;
using tev::notetest::paragraphs;

namespace {

QStringList names(const Note& note)
{
    QStringList list;
    for (const auto& item : note.grocery->items)
        list << item.name;
    list.sort();
    return list;
}

} // namespace

TEST(GroceryNoteMerge, ListsMergeItemByItemAndNothingNewGivesNone)
{
    const Date t = Date::fromSecondsSince1970(1'800'000'000);
    Note base = makeNote(QStringLiteral("Groceries"), QString(), t);
    base.grocery = GroceryDocument{{onListItem(QStringLiteral("Milk"), t)}};
    Note here = base;
    here.grocery->items.push_back(onListItem(QStringLiteral("Eggs"), t.addingSeconds(10)));
    Note there = base;
    there.grocery->items.push_back(onListItem(QStringLiteral("Bread"), t.addingSeconds(20)));
    const Date now = t.addingSeconds(100);

    EXPECT_FALSE(NoteRepository::mergeGroceryNoteVersions(base, makeNote(QStringLiteral("x"), QString(), t), t, t, {}, now));
    const auto merged = NoteRepository::mergeGroceryNoteVersions(here, there, t.addingSeconds(10), t.addingSeconds(20), {}, now);
    ASSERT_TRUE(merged);
    EXPECT_EQ(names(*merged), (QStringList{QStringLiteral("Bread"), QStringLiteral("Eggs"), QStringLiteral("Milk")}));
    EXPECT_EQ(merged->lastModified, now);

    EXPECT_FALSE(NoteRepository::mergeGroceryNoteVersions(base, there, t, t.addingSeconds(20), {}, now))
        << "the pulled version is newer and already says everything";
}

TEST(GroceryNoteMerge, PinAgainstArchiveAndRestoreOverKnownTrash)
{
    const Date t = Date::fromSecondsSince1970(1'800'000'000);
    Note base = makeNote(QStringLiteral("Groceries"), QString(), t);
    base.grocery = GroceryDocument{{onListItem(QStringLiteral("Milk"), t)}};
    Note here = base;
    here.isPinned = true;
    here.pinOrder = 2;
    Note there = base;
    there.isArchived = true;
    NoteSyncedBaseline::Entry synced{QStringLiteral("w"), false, {}, false, 0, false, {}};
    for (const auto& baseline : {std::optional<NoteSyncedBaseline::Entry>(), std::optional(synced)}) {
        // None means the pulled note lands as it is.
        const Note result = NoteRepository::mergeGroceryNoteVersions(here, there, t, t.addingSeconds(5), baseline, t.addingSeconds(9))
                                .value_or(there);
        EXPECT_TRUE(result.isArchived);
        EXPECT_FALSE(result.isPinned) << "pinned here and archived there: an archived list is not pinned";
    }
    auto merged = NoteRepository::mergeGroceryNoteVersions(here, there, t.addingSeconds(9), t.addingSeconds(5), synced,
                                                           t.addingSeconds(9));
    ASSERT_TRUE(merged) << "local newer";
    EXPECT_TRUE(merged->isArchived);
    EXPECT_FALSE(merged->isPinned);

    // Restored here from the trash the other side still reports: stays out, even with a thin entry.
    NoteSyncedBaseline::Entry entry{QStringLiteral("w"), true, t, {}, {}, {}, {}};
    Note trashed = base;
    trashed.deletedAt = t.addingSeconds(0.3);
    merged = NoteRepository::mergeGroceryNoteVersions(base, trashed, t, t.addingSeconds(5), entry, t.addingSeconds(9));
    ASSERT_TRUE(merged);
    EXPECT_FALSE(merged->deletedAt);
}

TEST(GroceryNoteLanding, PulledDocumentWithOtherWordsKeepsListAndMintsCopy)
{
    NoteStoreFixture f;
    Note list = makeNote(QStringLiteral("Groceries"), QString(), f.now());
    list.grocery = GroceryDocument{{onListItem(QStringLiteral("Milk"), f.now()), onListItem(QStringLiteral("Eggs"), f.now())}};
    auto row = f.syncedNote(list, 1);

    Note pulled = makeNote(QStringLiteral("Groceries"), QStringLiteral("Call the plumber"), f.now());
    pulled.id = list.id;
    const auto landed = f.repo.landPulledNoteKeepingGroceryList(pulled, 2, false);
    ASSERT_TRUE(landed);
    EXPECT_TRUE(landed->mintedCopy);
    EXPECT_EQ(GroceryDocument::decode(row->groceryJSON()), list.grocery);
    EXPECT_FALSE(landed->note.document.hasContent());
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 2);

    bool foundCopy = false;
    const auto dirtyRows = f.repo.dirtyNoteRows();
    for (const auto& r : dirtyRows.value()) {
        if (r->id() == list.id)
            continue;
        foundCopy = true;
        EXPECT_EQ(r->title(), QStringLiteral("Groceries (Conflicted copy)"));
        EXPECT_EQ(r->plainText(), QStringLiteral("Call the plumber"));
        EXPECT_FALSE(r->groceryJSON());
    }
    EXPECT_TRUE(foundCopy);
}

TEST(GroceryNoteLanding, NoneWhenThePulledWordsNameAnItemOrTheRowIsDirty)
{
    NoteStoreFixture f;
    Note list = makeNote(QStringLiteral("Groceries"), QString(), f.now());
    list.grocery = GroceryDocument{{onListItem(QStringLiteral("Milk"), f.now())}};
    auto row = f.syncedNote(list, 1);
    Note pulled = makeNote(QStringLiteral("Groceries"), QStringLiteral("milk"), f.now());
    pulled.id = list.id;
    EXPECT_FALSE(f.repo.landPulledNoteKeepingGroceryList(pulled, 2, false));
    row->setNeedsSync(true);
    pulled.document = paragraphs({QStringLiteral("Call the plumber")});
    EXPECT_FALSE(f.repo.landPulledNoteKeepingGroceryList(pulled, 2, false));
}

TEST(GroceryNoteLanding, DirtyListMeetsPulledListThroughTheRow)
{
    NoteStoreFixture f;
    Note list = makeNote(QStringLiteral("Groceries"), QString(), f.now());
    list.grocery = GroceryDocument{{onListItem(QStringLiteral("Milk"), f.now())}};
    auto row = f.syncedNote(list, 1);
    f.clock.advance(10);
    Note local = list;
    local.grocery->items.push_back(onListItem(QStringLiteral("Eggs"), f.now()));
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, local, SaveOrigin::local));
    Note pulled = list;
    pulled.grocery->items.push_back(onListItem(QStringLiteral("Bread"), f.now()));
    const auto merged = f.repo.mergePulledGroceryNote(list.id, pulled, 2, f.now().addingSeconds(5));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->grocery->items.size(), 3u);
    ASSERT_TRUE(f.repo.writeLandedNote(*merged, 2, pulled));
    f.store.manager->save(SaveOrigin::cloud);
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(f.baseline().entries.value(list.id).onList->size(), 2) << "the pulled list is the new baseline";
}
