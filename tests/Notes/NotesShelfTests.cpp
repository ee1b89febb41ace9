#include "TevMac/Notes/NoteRowActions.h"
#include "TevMac/Notes/NotesStore.h"

#include <gtest/gtest.h>

namespace NotesShelfTests {
using namespace tev;
using Shelf = NoteFolderTree::Shelf;

const Date kAt = Date::fromSecondsSince1970(1'800'000'000);

NoteFolder shelfFolder(const QString& name, std::optional<Uuid> parent = std::nullopt, bool archived = false,
                       std::optional<Date> deletedAt = std::nullopt)
{
    NoteFolder f;
    f.id = Uuid::create();
    f.name = name;
    f.isArchived = archived;
    f.deletedAt = deletedAt;
    f.createdAt = f.lastModified = f.nameSet = f.pinSet = f.stateSet = kAt;
    if (parent)
        f.parent = NoteFiling{parent, kAt};
    return f;
}

NoteListItem shelfNote(const QString& title, std::optional<Uuid> folder = std::nullopt, bool archived = false)
{
    NoteListItem n;
    n.id = Uuid::create();
    n.title = title;
    n.isArchived = archived;
    n.folderId = folder;
    n.createdAt = n.lastModified = kAt;
    return n;
}

std::vector<QString> names(const std::vector<NotesShelfRow>& rows)
{
    std::vector<QString> out;
    for (const auto& r : rows)
        out.push_back(r.name());
    return out;
}

TEST(NotesShelf, CountsClimbThroughNestedFoldersOnEachShelf)
{
    const NoteFolder a = shelfFolder("A");
    const NoteFolder b = shelfFolder("B", a.id);
    const NoteFolder c = shelfFolder("C", b.id);
    const NoteFolder x = shelfFolder("X", a.id, true);
    const NoteFolder g = shelfFolder("G", x.id);
    const NoteFolderTree tree({a, b, c, x, g});

    const std::vector<NoteListItem> active{shelfNote("in C", c.id), shelfNote("in A", a.id), shelfNote("top"),
                                           shelfNote("stray", Uuid::create()), shelfNote("in G", g.id)};
    const auto counts = NotesStore::folderNoteCounts(active, tree, Shelf::active);
    EXPECT_EQ(counts, (QHash<Uuid, qint64>{{c.id, 1}, {b.id, 1}, {g.id, 1}, {a.id, 3}}));
    EXPECT_EQ(tree.parentId(g.id, Shelf::active), a.id) << "an active folder inside an archived one sits in its nearest active ancestor";

    // An archived note in an active folder counts where the archived shelf places that folder.
    const auto archived = NotesStore::folderNoteCounts({shelfNote("old", g.id, true), shelfNote("old top", a.id, true)}, tree,
                                                       Shelf::archived);
    EXPECT_EQ(archived, (QHash<Uuid, qint64>{{x.id, 1}}));
}

TEST(NotesShelf, ChildrenAncestryAndPathsFollowTheShelf)
{
    const NoteFolder a = shelfFolder("A");
    const NoteFolder b = shelfFolder("B", a.id);
    const NoteFolder archived = shelfFolder("Old", a.id, true);
    const NoteFolder deleted = shelfFolder("Gone", a.id, false, kAt);
    const NoteFolderTree tree({a, b, archived, deleted});

    const auto children = tree.children(a.id, Shelf::active);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].id, b.id);
    EXPECT_TRUE(tree.ancestry(std::nullopt, Shelf::active).empty());
    EXPECT_EQ(tree.ancestry(a.id, Shelf::active), std::vector<Uuid>{a.id});
    EXPECT_EQ(tree.ancestry(b.id, Shelf::active), (std::vector<Uuid>{a.id, b.id}));
    EXPECT_EQ(tree.path(b.id, b.id, Shelf::active), std::vector<Uuid>{}) << "inside the listed folder itself";
    EXPECT_FALSE(tree.path(a.id, b.id, Shelf::active)) << "outside the listed folder";
    EXPECT_EQ(tree.path(b.id, std::nullopt, Shelf::active), tree.ancestry(b.id, Shelf::active));
    QHash<Uuid, int> memo;
    EXPECT_EQ(tree.depth(b.id, Shelf::active, memo), 1);
    EXPECT_EQ(memo.value(a.id), 0);
}

TEST(NotesShelf, ActiveLevelsInterleaveByNameAndPinByOrder)
{
    const NoteFolder beta = shelfFolder("Beta");
    NoteFolder pinnedFolder = shelfFolder("Pinned folder");
    pinnedFolder.isPinned = true;
    pinnedFolder.pinOrder = 1;
    const NoteFolder a = shelfFolder("Folder A");
    const NoteFolderTree tree({beta, pinnedFolder, a});
    NoteListItem pinnedTop = shelfNote("Pinned note");
    pinnedTop.isPinned = true;
    NoteListItem pinnedInA = shelfNote("Pinned in A", a.id);
    pinnedInA.isPinned = true;
    const std::vector<NoteListItem> notes{shelfNote("Gamma"), shelfNote("Alpha")};

    const auto top = NotesStore::activeShelfListing({pinnedTop, pinnedInA}, notes, tree, {{beta.id, 7}}, std::nullopt);
    EXPECT_EQ(names(top.pinned), (std::vector<QString>{"Pinned note", "Pinned folder"}));
    EXPECT_EQ(names(top.rows), (std::vector<QString>{"Alpha", "Beta", "Folder A", "Gamma"}));
    EXPECT_EQ(top.rows[1].folderRow()->count, 7);
    EXPECT_EQ(names(NotesStore::activeShelfListing({pinnedTop, pinnedInA}, notes, tree, {}, a.id).pinned),
              std::vector<QString>{"Pinned in A"});

    NoteFolder old = shelfFolder("Old", std::nullopt, true);
    old.isPinned = true;
    const auto shelf = NotesStore::archivedShelfListing({}, NoteFolderTree({old}), {}, std::nullopt);
    EXPECT_TRUE(shelf.pinned.empty());
    EXPECT_EQ(names(shelf.rows), std::vector<QString>{"Old"});
}

TEST(NotesShelf, RowOrdersReadNumbersAndFallBackToIds)
{
    NoteFolder two = shelfFolder("Trip 2");
    NoteFolder ten = shelfFolder("Trip 10");
    EXPECT_TRUE(NotesShelfRow::namePrecedes(NotesShelfRow::folder(two, 0), NotesShelfRow::folder(ten, 0)));
    NoteFolder same = shelfFolder("Trip 2");
    EXPECT_EQ(NotesShelfRow::namePrecedes(NotesShelfRow::folder(two, 0), NotesShelfRow::folder(same, 0)),
              two.id.uuidString() < same.id.uuidString());
    two.pinOrder = 2;
    NoteListItem note = shelfNote("n");
    note.pinOrder = 3;
    EXPECT_TRUE(NotesShelfRow::pinOrderPrecedes(NotesShelfRow::folder(two, 0), NotesShelfRow::note(note)));
}

TEST(NotesShelf, SearchListsHitsBelowTheLevelWithTheirPaths)
{
    const NoteFolder b = shelfFolder("B");
    const NoteFolder a = shelfFolder("A", b.id);
    const NoteFolder plans = shelfFolder("Plans", a.id);
    const NoteFolder curly = shelfFolder("Tom\u2019s plan", b.id);
    const NoteFolderTree tree({b, a, plans, curly});
    const NoteListItem inA = shelfNote("plan in A", a.id);
    const NoteListItem outside = shelfNote("plan at top");

    const auto top = NotesStore::searchShelfListing({}, {inA, outside}, tree, {{plans.id, 7}}, QStringLiteral("plan"),
                                                    Shelf::active, std::nullopt);
    EXPECT_EQ(top.paths.value(plans.id), (std::vector<Uuid>{b.id, a.id}));
    EXPECT_EQ(top.paths.value(inA.id), (std::vector<Uuid>{b.id, a.id}));
    EXPECT_FALSE(top.paths.contains(outside.id));
    const auto plansRow = std::find_if(top.rows.begin(), top.rows.end(), [&](const auto& r) { return r.id() == plans.id; });
    ASSERT_NE(plansRow, top.rows.end());
    EXPECT_EQ(plansRow->folderRow()->count, 7) << "folder rows count every note under them";

    const auto insideA = NotesStore::searchShelfListing({}, {inA, outside}, tree, {}, QStringLiteral("a"), Shelf::active, a.id);
    auto inside = names(insideA.rows);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<QString>{"Plans", "plan in A"}));
    EXPECT_FALSE(insideA.paths.contains(inA.id));

    const auto apostrophe = NotesStore::searchShelfListing({}, {}, tree, {}, QStringLiteral("tom's"), Shelf::active, std::nullopt);
    EXPECT_EQ(names(apostrophe.rows), std::vector<QString>{"Tom\u2019s plan"});
}

TEST(NotesShelf, RecentlyDeletedGathersNotesUnderTheirDeletedFolders)
{
    const NoteFolder parent = shelfFolder("Parent", std::nullopt, false, kAt);
    const NoteFolder child = shelfFolder("Child", parent.id, false, kAt.addingSeconds(-600));
    const NoteFolderTree tree({parent, child});
    const auto deleted = [](const QString& title, std::optional<Uuid> folder, Date at) {
        NoteListItem n = shelfNote(title, folder);
        n.deletedAt = at;
        return n;
    };
    const std::vector<NoteListItem> notes{deleted("p1", parent.id, kAt), deleted("p2", parent.id, kAt),
                                          deleted("c1", child.id, kAt.addingSeconds(-600)),
                                          deleted("alone", std::nullopt, kAt.addingSeconds(60)), shelfNote("live")};
    const auto listing = NotesStore::recentlyDeletedListing(notes, tree);
    EXPECT_EQ(names(listing.rows), (std::vector<QString>{"alone", "Parent", "Child"}));
    EXPECT_EQ(listing.rows[1].folderRow()->count, 2);
    EXPECT_EQ(listing.rows[2].folderRow()->count, 1) << "a subfolder deleted on its own counts its own notes";
    EXPECT_EQ(names(NotesStore::recentlyDeletedListing(notes, NoteFolderTree(std::vector<NoteFolder>{})).rows),
              (std::vector<QString>{"alone", "p1", "p2", "c1"}));
}

TEST(NoteRowActionMenus, OfferWhatFitsWhereTheNoteSits)
{
    using A = NoteRowAction;
    using Sections = std::vector<std::vector<A>>;
    EXPECT_EQ(noteRowActionSections(NoteFolderScope::active, true, false, true),
              (Sections{{A::unpin, A::moveToFolder, A::lock, A::turnIntoRegularNote}, {A::archive, A::moveToTrash}}));
    EXPECT_EQ(noteRowActionSections(NoteFolderScope::active, false, true, true),
              (Sections{{A::pin, A::moveToFolder, A::unlock}, {A::archive, A::moveToTrash}}));
    EXPECT_EQ(noteRowActionSections(NoteFolderScope::archived, true, true, true), (Sections{{A::unarchive}, {A::moveToTrash}}));
    EXPECT_EQ(noteRowActionSections(NoteFolderScope::deleted, false, false, false),
              (Sections{{A::restore}, {A::deletePermanently}}));

    const Uuid locked = Uuid::create();
    EXPECT_FALSE(needsUnlock(NoteFolderAction::archive, {locked}, {locked}));
    EXPECT_TRUE(needsUnlock(NoteFolderAction::archive, {locked, Uuid::create()}, {locked}));
    EXPECT_FALSE(needsUnlock(NoteFolderAction::unarchive, {locked}, {}));
    EXPECT_FALSE(needsUnlock(NoteFolderAction::moveToTrash, {}, {}));
    EXPECT_EQ(cascadeChange(NoteFolderAction::rename), std::nullopt);
    EXPECT_EQ(cascadeChange(NoteFolderAction::moveToFolder), NoteFolderCascade::Change::moveToFolder);
    EXPECT_EQ(NoteListCaptions::daysCaption(0), QStringLiteral("Today"));
    EXPECT_EQ(NoteListCaptions::daysCaption(12), QStringLiteral("12 days"));
    EXPECT_EQ(NoteListCaptions::shownTitle(QStringLiteral(" \n")), QStringLiteral("(no title)"));
}

} // namespace NotesShelfTests
