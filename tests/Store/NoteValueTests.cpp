#include "NoteTestSupport.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace noteValueTests {

using namespace tev;
using tev::notetest::makeNote;

namespace {

const auto iso = Json::DateEncoding::iso8601WithFraction;

} // namespace

TEST(NoteValue, JsonOmitsAbsentMembersAndReadsForgivingFolder)
{
    const Date t = Date::fromSecondsSince1970(1'700'000'000.5);
    Note note = makeNote(QStringLiteral("T"), QStringLiteral("body"), t);
    QJsonObject o = note.toJson(iso);
    EXPECT_FALSE(o.contains(QStringLiteral("deletedAt")) || o.contains(QStringLiteral("grocery")) || o.contains(QStringLiteral("folder")));
    EXPECT_TRUE(o.contains(QStringLiteral("isLocked")));
    auto back = Note::fromJson(o, iso);
    ASSERT_TRUE(back) << back.error().message.toStdString();
    EXPECT_EQ(*back, note);

    o.remove(QStringLiteral("isLocked"));
    o.insert(QStringLiteral("folder"), QStringLiteral("not a filing"));
    back = Note::fromJson(o, iso);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isLocked);
    EXPECT_FALSE(back->folder);
    o.insert(QStringLiteral("deletedAt"), true);
    EXPECT_FALSE(Note::fromJson(o, iso));
}

TEST(NoteValue, FolderDocumentDefaultsAndTruncatesSetTimes)
{
    const Uuid id = Uuid::create();
    auto bare = NoteFolder::fromJson(QJsonObject{{QStringLiteral("id"), id.uuidString()}}, iso);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->createdAt, Date::fromSecondsSince1970(0));
    EXPECT_EQ(bare->stateSet, Date::fromSecondsSince1970(0));
    EXPECT_FALSE(bare->parent);

    NoteFolder f = *bare;
    f.lastModified = Date::fromSecondsSince1970(100.25);
    f.nameSet = Date::fromSecondsSince1970(99.75);
    f.parent = NoteFiling{std::nullopt, Date::fromSecondsSince1970(50)};
    auto read = NoteFolder::fromJson(f.toJson(iso), iso);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nameSet, Date::fromSecondsSince1970(99));
    EXPECT_EQ(read->lastModified, f.lastModified);
    EXPECT_EQ(read->parent, f.parent) << "a filing to no folder survives as such";
}

TEST(NoteValue, FolderMergeTiesAreSymmetric)
{
    NoteFolder a;
    a.id = Uuid::create();
    a.name = QStringLiteral("a");
    NoteFolder b = a;
    b.name = QStringLiteral("ab");
    b.isArchived = true;
    a.isPinned = true;
    a.pinOrder = 3;
    EXPECT_EQ(a.merged(b).name, QStringLiteral("ab"));
    EXPECT_EQ(b.merged(a).name, QStringLiteral("ab"));
    EXPECT_TRUE(a.merged(b).isArchived);
    EXPECT_FALSE(a.merged(b).isPinned) << "an archived result is never pinned";
    EXPECT_TRUE(a.merged(b).hasSameFields(b.merged(a)));

    const Date set = Date::fromSecondsSince1970(10);
    const NoteFiling top{std::nullopt, set};
    const NoteFiling inFolder{Uuid::create(), set};
    EXPECT_EQ(NoteFiling::latest(top, inFolder), inFolder);
    EXPECT_EQ(NoteFiling::latest(std::nullopt, top), top);
}

TEST(NoteValue, ConflictOutcomesAgainstTheBaseline)
{
    const Date t = Date::fromSecondsSince1970(36000.4);
    Note here = makeNote(QStringLiteral("t"), QString(), t);
    Note there = here;
    NoteSyncedBaseline::Entry entry{QStringLiteral("w"), false, {}, true, 3, false, {}};
    here.isPinned = there.isPinned = true;
    here.pinOrder = 4;
    there.pinOrder = 3;
    EXPECT_EQ(NoteConflict::pinOutcome(entry, here, there), NoteConflict::Outcome::onlyHereWrote);
    here.isPinned = there.isPinned = false;
    EXPECT_EQ(NoteConflict::pinOutcome(entry, here, there), NoteConflict::Outcome::bothWrote);

    entry.wasTrashed = true;
    entry.trashedAt = t;
    EXPECT_EQ(NoteConflict::trashOutcome(entry, t.addingSeconds(0.8), std::nullopt), NoteConflict::Outcome::onlyThereWrote);
    entry.archived.reset();
    EXPECT_TRUE(NoteConflict::pinOutcome(entry, here, there));
    EXPECT_FALSE(NoteConflict::archiveOutcome(entry, here, there));
    EXPECT_FALSE(NoteConflict::trashOutcome(entry, std::nullopt, std::nullopt));
}

} // namespace noteValueTests
