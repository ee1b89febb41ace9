#include "BackendClient/BackendDateParser.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/NoteFolder.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Store/KeptBlobBackfill.h"
#include "TevMac/Store/JournalEntryRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "tests/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tev;
using tev::storetest::StoreFixture;

namespace {

QByteArray bytes(const QJsonObject& object)
{
    return Json::encode(object).value();
}

Goal serverGoal()
{
    Goal goal;
    goal.id = Uuid::create();
    goal.title = QStringLiteral("server title");
    goal.eventDate = Date::fromSecondsSince2001(800000000);
    goal.createdAt = Date::fromSecondsSince2001(700000000);
    goal.lastModified = Date::fromSecondsSince2001(750000000);
    goal.kind = GoalKind::countdown;
    return goal;
}

Row<CDGoal> goalRow(StoreFixture& f, const Goal& goal)
{
    auto row = f.context().insert<CDGoal>();
    row->setId(goal.id);
    row->setTitle(goal.title);
    row->setKind(QStringLiteral("goal"));
    row->setEventDate(goal.eventDate);
    row->setCreatedAt(goal.createdAt);
    row->setLastModified(goal.lastModified);
    return row;
}

} // namespace

TEST(KeptBlobBackfill, GoalAdoptsANewlyModelledMemberAndKeepsLocalEditsAndClock)
{
    StoreFixture f;
    const Goal server = serverGoal();
    QJsonObject raw = server.toJson(BackendDateParser::encodingStrategy);
    raw.insert(QStringLiteral("futureField"), 1);
    QJsonObject oldKnown = raw;
    oldKnown.remove(QStringLiteral("kind")); // the storing build did not model it
    oldKnown.remove(QStringLiteral("futureField"));

    auto row = goalRow(f, server);
    row->setTitle(QStringLiteral("local edit"));
    row->setNeedsSync(true);
    row->setServerVersion(3);
    const Date clock = Date::fromSecondsSince2001(760000000);
    row->setLastModified(clock);
    row->setBlobRawJSON(bytes(raw));
    row->setBlobRawKnownJSON(bytes(oldKnown));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(row->kind(), QStringLiteral("countdown"));
    EXPECT_EQ(row->title(), QStringLiteral("local edit"));
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 3);
    EXPECT_EQ(row->lastModified(), clock);
    EXPECT_EQ(row->blobRawJSON(), bytes(raw)) << "the kept document itself never changes";
    ASSERT_TRUE(row->blobRawKnownJSON());
    const auto knownNow = JSONValue::parse(*row->blobRawKnownJSON()).value();
    EXPECT_EQ(knownNow.member(QStringLiteral("kind"))->stringValue(), QStringLiteral("countdown"));
    EXPECT_FALSE(knownNow.member(QStringLiteral("futureField"))) << "still an extra";
    EXPECT_FALSE(row->hasChanges());
}

TEST(KeptBlobBackfill, KeptPairIsClearedOrLeftByWhatTheDocumentStillCarries)
{
    const Goal server = serverGoal();
    const QJsonObject known = server.toJson(BackendDateParser::encodingStrategy);
    QJsonObject withoutKind = known;
    withoutKind.remove(QStringLiteral("kind"));
    QJsonObject nullExtra = known;
    nullExtra.insert(QStringLiteral("futureField"), QJsonValue::Null);
    QJsonObject undecodable = known;
    undecodable.insert(QStringLiteral("title"), 5);

    struct Case {
        const char* name;
        QByteArray raw;
        QByteArray oldKnown;
        bool cleared;
    };
    const Case cases[] = {
        {"only extra now modelled", bytes(known), bytes(withoutKind), true},
        {"extras all null", bytes(nullExtra), bytes(known), true},
        {"no longer decodes", bytes(undecodable), bytes(known), false},
        {"kept document not JSON", QByteArray("{nope"), bytes(known), false},
        {"kept known form not JSON", bytes(known), QByteArray("[1,"), false},
    };
    for (const auto& c : cases) {
        StoreFixture f;
        auto row = goalRow(f, server);
        row->setKind(QStringLiteral("countdown"));
        row->setBlobRawJSON(c.raw);
        row->setBlobRawKnownJSON(c.oldKnown);
        ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
        f.manager->backfillBlobExtrasIfNewBuild();
        if (c.cleared) {
            EXPECT_FALSE(row->blobRawJSON()) << c.name;
            EXPECT_FALSE(row->blobRawKnownJSON()) << c.name;
        } else {
            EXPECT_EQ(row->blobRawJSON(), c.raw) << c.name;
            EXPECT_EQ(row->blobRawKnownJSON(), c.oldKnown) << c.name;
        }
        EXPECT_EQ(row->title(), server.title) << c.name;
        EXPECT_FALSE(row->needsSync()) << c.name;
    }
}

TEST(KeptBlobBackfill, SkipsRowsWithoutKnownFormDeletedRowsAndRepeatedBuilds)
{
    StoreFixture f;
    const Goal server = serverGoal();
    QJsonObject known = server.toJson(BackendDateParser::encodingStrategy);
    QJsonObject withoutKind = known;
    withoutKind.remove(QStringLiteral("kind"));

    auto noKnown = goalRow(f, server);
    noKnown->setBlobRawJSON(bytes(known));
    Goal other = serverGoal();
    auto deleted = goalRow(f, other);
    deleted->setMarkedAsDeleted(true);
    deleted->setBlobRawJSON(bytes(other.toJson(BackendDateParser::encodingStrategy)));
    deleted->setBlobRawKnownJSON(bytes(withoutKind));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_TRUE(noKnown->blobRawJSON());
    EXPECT_EQ(noKnown->kind(), QStringLiteral("goal"));
    EXPECT_EQ(deleted->kind(), QStringLiteral("goal"));
    EXPECT_TRUE(deleted->blobRawKnownJSON());

    // Same build: a row set up afterwards is not looked at.
    Goal later = serverGoal();
    auto fresh = goalRow(f, later);
    fresh->setBlobRawJSON(bytes(later.toJson(BackendDateParser::encodingStrategy)));
    fresh->setBlobRawKnownJSON(bytes(withoutKind));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(fresh->kind(), QStringLiteral("goal"));
    EXPECT_TRUE(fresh->blobRawJSON());
}

TEST(KeptBlobBackfill, UndecodableNoteIsReportedAndLeftAlone)
{
    StoreFixture f;
    std::vector<Uuid> reported;
    f.services->notes().setUndecodableReportGate([&](const Uuid& id, qint64) {
        reported.push_back(id);
        return false;
    });
    const Uuid id = Uuid::create();
    auto row = f.context().insert<CDNote>();
    row->setId(id);
    row->setTitle(QStringLiteral("n"));
    row->setDocumentJSON(QByteArray("not a document"));
    row->setCreatedAt(Date::fromSecondsSince2001(1));
    row->setLastModified(Date::fromSecondsSince2001(2));
    row->setBlobRawJSON(QByteArray("{\"id\":1}"));
    row->setBlobRawKnownJSON(QByteArray("{}"));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(reported, std::vector<Uuid>{id});
    EXPECT_EQ(row->blobRawJSON(), QByteArray("{\"id\":1}"));
    EXPECT_EQ(row->documentJSON(), QByteArray("not a document"));
}

TEST(KeptBlobBackfill, DirtyFolderTakesTheNewlyModelledParentAndKeepsItsLocalName)
{
    StoreFixture f;
    NoteFolder server;
    server.id = Uuid::create();
    server.name = QStringLiteral("server name");
    server.createdAt = Date::fromSecondsSince2001(1000);
    server.lastModified = Date::fromSecondsSince2001(2000);
    server.nameSet = server.pinSet = server.stateSet = Date::fromSecondsSince2001(2000);
    const Uuid parentId = Uuid::create();
    server.parent = NoteFiling{parentId, Date::fromSecondsSince2001(1500)};
    const QJsonObject raw = server.toJson(BackendDateParser::encodingStrategy);
    QJsonObject oldKnown = raw;
    oldKnown.remove(QStringLiteral("parent"));

    auto row = f.context().insert<CDNoteFolder>();
    NoteFolder local = server;
    local.name = QStringLiteral("local name");
    local.nameSet = Date::fromSecondsSince2001(3000);
    local.lastModified = Date::fromSecondsSince2001(3000);
    local.parent.reset();
    row->setId(server.id);
    row->setCreatedAt(server.createdAt);
    NoteRepository::apply(*row, local);
    row->setNeedsSync(true);
    row->setServerVersion(7);
    row->setLastModified(local.lastModified);
    row->setBlobRawJSON(bytes(raw));
    row->setBlobRawKnownJSON(bytes(oldKnown));
    ASSERT_TRUE(f.manager->save(SaveOrigin::local));

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(row->name(), QStringLiteral("local name"));
    EXPECT_EQ(NoteRepository::parentFiling(*row), server.parent);
    EXPECT_TRUE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 7);
    EXPECT_EQ(row->lastModified(), local.lastModified);
    EXPECT_FALSE(row->blobRawJSON()) << "nothing left unmodelled";
}

TEST(KeptBlobBackfill, TodoAdoptsNotesAndKeepsTheCommitBookkeeping)
{
    StoreFixture f;
    Todo server;
    server.id = Uuid::create();
    server.title = QStringLiteral("buy milk");
    server.dueDate = Date::fromSecondsSince2001(800000000);
    server.createdAt = Date::fromSecondsSince2001(700000000);
    server.lastModified = Date::fromSecondsSince2001(750000000);
    server.sortOrder = 4;
    server.notes = QStringLiteral("from the server");
    const QJsonObject raw = server.toJson(BackendDateParser::encodingStrategy);
    QJsonObject oldKnown = raw;
    oldKnown.remove(QStringLiteral("notes"));

    auto row = f.context().insert<CDTodo>();
    row->setId(server.id);
    row->setTitle(server.title);
    row->setDueDate(server.dueDate);
    row->setCreatedAt(server.createdAt);
    row->setLastModified(server.lastModified);
    row->setSortOrder(4);
    row->setServerVersion(2);
    row->setQuietTitleBase(QStringLiteral("sent title"));
    row->setQuietOrderBase(9);
    const Date act = Date::fromSecondsSince2001(760000000);
    row->setUnsentActAt(act);
    row->setBlobRawJSON(bytes(raw));
    row->setBlobRawKnownJSON(bytes(oldKnown));
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));

    f.manager->backfillBlobExtrasIfNewBuild();
    EXPECT_EQ(row->notes(), QStringLiteral("from the server"));
    EXPECT_EQ(row->quietTitleBase(), QStringLiteral("sent title"));
    EXPECT_EQ(row->quietOrderBase(), 9);
    EXPECT_EQ(row->unsentActAt(), act);
    EXPECT_FALSE(row->needsSync());
    EXPECT_EQ(row->serverVersion(), 2);
    EXPECT_FALSE(row->blobRawJSON());
}

TEST(KeptBlobBackfill, JournalEntryWithUnreadableAnswerIsLeftAlone)
{
    StoreFixture f;
    f.services->journalEntries().setUnreadableReportGate([](const Uuid&, qint64) { return false; });
    JournalEntry server;
    server.id = Uuid::create();
    server.date = Date::fromSecondsSince2001(800000000);
    server.createdAt = server.lastModified = Date::fromSecondsSince2001(800000000);
    server.promptKind = QStringLiteral("mind");
    const QJsonObject raw = server.toJson(BackendDateParser::encodingStrategy).value();
    QJsonObject oldKnown = raw;
    oldKnown.remove(QStringLiteral("promptKind"));

    for (const bool readable : {true, false}) {
        auto row = f.context().insert<CDJournalEntry>();
        row->setId(readable ? server.id : Uuid::create());
        row->setDate(server.date);
        row->setCreatedAt(server.createdAt);
        row->setLastModified(server.lastModified);
        if (readable)
            ASSERT_TRUE(storeDocument(*row, server.document));
        else
            row->setDocumentJSON(QByteArray("garbage"));
        row->setBlobRawJSON(bytes(raw));
        row->setBlobRawKnownJSON(bytes(oldKnown));
    }
    ASSERT_TRUE(f.manager->save(SaveOrigin::cloud));
    auto rows = f.context().fetch<CDJournalEntry>(FetchRequest(CDJournalEntry::entityName())).value();

    f.manager->backfillBlobExtrasIfNewBuild();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        const bool readable = row->id() == server.id;
        EXPECT_EQ(row->promptKind(), readable ? std::optional<QString>(QStringLiteral("mind")) : std::nullopt);
        EXPECT_EQ(row->blobRawJSON().has_value(), !readable);
        if (!readable) {
            EXPECT_EQ(row->documentJSON(), QByteArray("garbage"));
        }
    }
}
