#include "NoteTestSupport.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace noteLandingTests {

using namespace tev;
using tev::notetest::makeNote;
using tev::notetest::NoteStoreFixture;
using tev::notetest::onListItem;

namespace {

struct Side {
    bool words = false;
    bool pin = false;
    bool archive = false;
    bool trash = false;
    bool lock = false;
};

void change(Note& note, const Side& side, const QString& who, Date at)
{
    if (side.words)
        note.title = QStringLiteral("words of ") + who;
    if (side.pin) {
        note.isPinned = true;
        note.pinOrder = 7;
    }
    if (side.archive)
        note.isArchived = true;
    if (side.trash)
        note.deletedAt = at;
    if (side.lock)
        note.isLocked = true;
}

struct Expect {
    bool lands = true;
    QString title = QStringLiteral("base");
    bool pinned = false;
    bool archived = false;
    bool trashed = false;
    bool locked = false;
    bool keptDirty = false;
};

} // namespace

TEST(NoteLanding, ThreeWayMergeOfWordsPinArchiveAndTrash)
{
    struct Case {
        const char* name;
        bool baseline;
        bool pulledNewer;
        Side here;
        Side there;
        Expect expect;
    };
    const QString here = QStringLiteral("words of here");
    const QString there = QStringLiteral("words of there");
    const Case cases[] = {
        {"only here wrote", true, true, {.words = true}, {}, {.title = here, .keptDirty = true}},
        {"only there wrote", true, true, {}, {.words = true}, {.title = there}},
        {"both wrote", true, true, {.words = true}, {.words = true}, {.lands = false}},
        {"local pin, pulled words", true, true, {.pin = true}, {.words = true}, {.title = there, .pinned = true, .keptDirty = true}},
        {"local archive unpins pulled pin", true, true, {.archive = true}, {.pin = true}, {.archived = true, .keptDirty = true}},
        {"local trash, pulled words", true, true, {.trash = true}, {.words = true}, {.title = there, .trashed = true, .keptDirty = true}},
        {"pulled trash over local words", true, true, {.words = true}, {.trash = true}, {.lands = false}},
        {"lock on either side", true, true, {.lock = true}, {.words = true}, {.title = there, .locked = true, .keptDirty = true}},
        {"no baseline, words differ", false, true, {.pin = true}, {.words = true}, {.lands = false}},
        {"no baseline, same words, pulled newer", false, true, {.pin = true}, {.archive = true}, {.archived = true}},
        {"no baseline, same words, local newer", false, false, {.pin = true}, {}, {.pinned = true, .keptDirty = true}},
        {"no baseline, local trash, pulled newer", false, true, {.trash = true}, {}, {}},
        {"no baseline, local trash, local newer", false, false, {.trash = true}, {}, {.trashed = true, .keptDirty = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteStoreFixture f;
        const Date t0 = f.now();
        Note base = makeNote(QStringLiteral("base"), QStringLiteral("body"), t0);
        auto row = f.syncedNote(base, 1);

        f.clock.advance(100);
        Note local = base;
        change(local, c.here, QStringLiteral("here"), f.now());
        ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, local, SaveOrigin::local));
        ASSERT_EQ(f.baseline().entries.contains(base.id), true);
        if (!c.baseline)
            f.store.defaults->removeObject(f.repo.baselineLocation().storageKey());

        const Date serverUpdatedAt = c.pulledNewer ? f.now().addingSeconds(100) : t0.addingSeconds(50);
        Note pulled = base;
        change(pulled, c.there, QStringLiteral("there"), serverUpdatedAt);
        pulled.lastModified = serverUpdatedAt;
        f.clock.advance(200);

        const auto landing = f.repo.landPulledNote(base.id, pulled, 2, serverUpdatedAt, f.now(), false);
        ASSERT_EQ(landing.has_value(), c.expect.lands);
        if (!landing)
            continue;
        EXPECT_EQ(landing->note.title, c.expect.title);
        EXPECT_EQ(landing->note.isPinned, c.expect.pinned);
        EXPECT_EQ(landing->note.isArchived, c.expect.archived);
        EXPECT_EQ(landing->note.deletedAt.has_value(), c.expect.trashed);
        EXPECT_EQ(landing->note.isLocked, c.expect.locked);
        EXPECT_EQ(landing->keptDirty, c.expect.keptDirty);
        EXPECT_EQ(row->title(), c.expect.title);
        EXPECT_EQ(row->needsSync(), c.expect.keptDirty);
        EXPECT_EQ(row->serverVersion(), 2);
        if (c.expect.locked) {
            EXPECT_EQ(row->plainText(), QString());
        }
        if (c.expect.keptDirty) {
            EXPECT_TRUE(f.baseline().entries.contains(base.id)) << "the landed version became the baseline";
        }
    }
}

TEST(NoteLanding, NoContextForCleanDeletedOrNotOlderRows)
{
    NoteStoreFixture f;
    Note base = makeNote(QStringLiteral("t"), QStringLiteral("w"), f.now());
    auto row = f.syncedNote(base, 3);
    EXPECT_FALSE(f.repo.prepareNoteLanding(base.id, base, 4)) << "clean";
    row->setNeedsSync(true);
    EXPECT_FALSE(f.repo.prepareNoteLanding(base.id, base, 3)) << "not older";
    EXPECT_TRUE(f.repo.prepareNoteLanding(base.id, base, 4));
    Note lists = base;
    lists.grocery = GroceryDocument{};
    row->setGroceryJSON(GroceryDocument{}.encode());
    EXPECT_FALSE(f.repo.prepareNoteLanding(base.id, lists, 4)) << "two lists merge elsewhere";
    row->setMarkedAsDeleted(true);
    EXPECT_FALSE(f.repo.prepareNoteLanding(base.id, base, 4));
}

TEST(NoteLanding, UpsertKeepsLaterLocalFilingClampsPinAndRevivesTombstones)
{
    NoteStoreFixture f;
    const Uuid folder = Uuid::create();
    Note note = makeNote(QStringLiteral("t"), QStringLiteral("w"), f.now());
    note.folder = NoteFiling{folder, Date::fromSecondsSince1970(2000)};
    auto row = f.syncedNote(note, 1);
    EXPECT_FALSE(row->needsSync());

    Note pulled = note;
    pulled.folder = NoteFiling{std::nullopt, Date::fromSecondsSince1970(1000)};
    pulled.isPinned = true;
    pulled.pinOrder = -40000;
    row->setMarkedAsDeleted(true);
    EXPECT_TRUE(f.repo.upsertNote(pulled, 2, false, false).ok());
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_EQ(row->folderId(), folder);
    EXPECT_TRUE(row->needsSync()) << "the kept local filing must be committed back";
    EXPECT_EQ(row->pinOrder(), -32768);
    EXPECT_TRUE(f.repo.stagedBaselineEntries().isEmpty()) << "no baseline recorded when not asked";
}

TEST(NoteLanding, RevivingATombstoneLowersItsClockBelowTheServer)
{
    NoteStoreFixture f;
    Note note = makeNote(QStringLiteral("t"), QStringLiteral("w"), f.now());
    auto row = f.syncedNote(note, 1);
    row->setMarkedAsDeleted(true);
    row->setNeedsSync(true);
    row->setLastModified(f.now().addingSeconds(60));
    const Date server = f.now().addingSeconds(30);
    f.repo.reviveTombstonedNote(note.id, note, server);
    EXPECT_FALSE(row->markedAsDeleted());
    EXPECT_EQ(row->lastModified(), server.addingSeconds(-0.001));
    EXPECT_TRUE(row->needsSync()) << "no baseline to match";
}

TEST(NoteConflictedCopy, ForkKeepsUnsyncedWordsInAnUnpinnedLiveCopy)
{
    NoteStoreFixture f;
    const Uuid folder = Uuid::create();
    Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("w"), f.now());
    note.folder = NoteFiling{folder, Date::fromSecondsSince1970(5000)};
    auto row = f.syncedNote(note, 2);
    Note edited = note;
    edited.document = tev::notetest::paragraphs({QStringLiteral("unsynced")});
    edited.isPinned = true;
    edited.pinOrder = 3;
    edited.isArchived = true;
    edited.deletedAt = f.now();
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, edited, SaveOrigin::local));
    row->setDeletedAt(std::nullopt); // only live rows hold unsynced words worth forking
    EXPECT_FALSE(f.repo.forkConflictedCopy(note.id, true)) << "plain note with the grocery-only flag";
    ASSERT_TRUE(f.repo.forkConflictedCopy(note.id, false));
    f.store.manager->save(SaveOrigin::local);

    Row<CDNote> copy;
    const auto dirtyRows = f.repo.dirtyNoteRows();
    for (const auto& r : dirtyRows.value())
        if (r->id() != note.id)
            copy = r;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), QStringLiteral("Plan (Conflicted copy)"));
    EXPECT_FALSE(copy->isPinned());
    EXPECT_TRUE(copy->isArchived());
    EXPECT_FALSE(copy->deletedAt());
    EXPECT_EQ(copy->folderId(), folder);
    EXPECT_EQ(copy->folderSetAt(), Date::fromSecondsSince1970(5000));
    EXPECT_EQ(copy->plainText(), QStringLiteral("unsynced"));

    // Words equal to the baseline: nothing to fork.
    Note clean = makeNote(QStringLiteral("c"), QStringLiteral("c"), f.now());
    auto cleanRow = f.syncedNote(clean, 2);
    clean.isPinned = true;
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*cleanRow, clean, SaveOrigin::local));
    EXPECT_FALSE(f.repo.forkConflictedCopy(clean.id, false));
}

TEST(NoteConflictedCopy, TitlesAndTheKeptLocalList)
{
    EXPECT_EQ(conflictedCopyTitle(QStringLiteral("  Groceries\n")), QStringLiteral("Groceries (Conflicted copy)"));
    EXPECT_EQ(conflictedCopyTitle(QStringLiteral(" \n ")), QStringLiteral("Conflicted copy"));

    const Date now = Date::fromSecondsSince1970(1'800'000'000);
    const std::vector<GroceryItem> local{onListItem(QStringLiteral("Crème"), now), onListItem(QStringLiteral("Eggs"), now)};
    auto pulledWith = [&](RichTextDocument doc) {
        Note n = makeNote(QStringLiteral("g"), QString(), now);
        n.document = std::move(doc);
        return n;
    };
    EXPECT_FALSE(keepLocalListOverPulledDocument(local, pulledWith(tev::notetest::paragraphs({QStringLiteral("creme")})), now))
        << "the same list written as text";
    const auto plumber = keepLocalListOverPulledDocument(local, pulledWith(tev::notetest::paragraphs({QStringLiteral("Call the plumber")})), now);
    ASSERT_TRUE(plumber);
    EXPECT_TRUE(plumber->needsCopy);
    const auto blank = keepLocalListOverPulledDocument(local, pulledWith(tev::notetest::paragraphs({QString(), QStringLiteral("  ")})), now);
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->needsCopy);
    RichTextDocument checklist;
    checklist.blocks.append(Block::make(BlockType::checklist, {InlineSpan(QStringLiteral("anything"))}));
    EXPECT_FALSE(keepLocalListOverPulledDocument(local, pulledWith(checklist), now));
    EXPECT_FALSE(keepLocalListOverPulledDocument(std::vector<GroceryItem>{}, pulledWith(checklist), now));
}

TEST(NoteLanding, AfterACopyThePulledWordsWinButLocalPinAndTrashStay)
{
    NoteStoreFixture f;
    Note base = makeNote(QStringLiteral("base"), QStringLiteral("body"), f.now());
    auto row = f.syncedNote(base, 1);
    f.clock.advance(10);
    Note local = base;
    local.title = QStringLiteral("local words");
    local.isPinned = true;
    local.pinOrder = 2;
    ASSERT_TRUE(f.repo.saveNoteFromLocal(*row, local, SaveOrigin::local));

    Note pulled = base;
    pulled.title = QStringLiteral("their words");
    const Date server = f.now().addingSeconds(5);
    const auto merged = f.repo.applyPulledNoteKeepingLocalState(pulled, 2, server, f.now(), false);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->title, QStringLiteral("their words"));
    EXPECT_TRUE(merged->isPinned);
    EXPECT_TRUE(row->needsSync());

    Note unseen = makeNote(QStringLiteral("new"), QStringLiteral("w"), f.now());
    EXPECT_FALSE(f.repo.applyPulledNoteKeepingLocalState(unseen, 1, server, f.now(), false));
    ASSERT_TRUE(f.repo.noteRow(unseen.id).value());
    EXPECT_FALSE(f.repo.noteRow(unseen.id).value()->needsSync());
}

} // namespace noteLandingTests
