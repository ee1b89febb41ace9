#include "PullTestSupport.h"

#include "TevMac/Models/Note.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"

#include <QJsonArray>

namespace CommitCycleTests {
using namespace tev;
using namespace tev::synctest;

using CommitCycle = SyncFixture;

TEST_F(CommitCycle, NewTodoCommitsAtVersionOneAndItsEditAtTwo)
{
    auto d = device();
    auto todo = addTodo(*d, QStringLiteral("Buy milk"));
    const Uuid id = *todo->id();

    auto first = d->cycle();
    ASSERT_TRUE(first.ok()) << first.failure().description().toStdString();
    EXPECT_TRUE(first->committedAny);
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_FALSE(todo->needsSync());
    EXPECT_EQ(serverDocument(*d, id, QStringLiteral("todo"), 1).value(QStringLiteral("title")).toString(),
              QStringLiteral("Buy milk"));

    editTodo(*d, *todo, QStringLiteral("Buy oat milk"));
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 2);
    EXPECT_FALSE(todo->needsSync());
    const QJsonObject entity = server->lastRequest(QStringLiteral("/sync/commit"))
                                   ->jsonObject().value(QStringLiteral("entities")).toArray().first().toObject();
    EXPECT_EQ(entity.value(QStringLiteral("version")).toInteger(), 2);
    EXPECT_EQ(entity.value(QStringLiteral("expected_previous_version")).toInteger(), 1);
    EXPECT_EQ(serverDocument(*d, id, QStringLiteral("todo"), 2).value(QStringLiteral("title")).toString(),
              QStringLiteral("Buy oat milk"));

    // Nothing left: the cycle says so and commits nothing.
    auto idle = d->cycle();
    ASSERT_TRUE(idle.ok());
    EXPECT_EQ(idle.value(), SyncCommitService::CycleResult{});
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("commitIfNeeded skipped")).back().data.value(QStringLiteral("reason")),
              QStringLiteral("nothing_pending"));
}

TEST_F(CommitCycle, SecondDeviceOnAStaleBaseMeetsAConflictAndKeepsItsEdit)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    auto todo = addTodo(*a, QStringLiteral("Plan"));
    ASSERT_TRUE(a->cycle().ok());
    editTodo(*a, *todo, QStringLiteral("Plan trip"));
    ASSERT_TRUE(a->cycle().ok());

    // Device b holds the same document, still believing the server has none.
    auto copy = b->context().insert<CDTodo>();
    copy->setId(*todo->id());
    copy->setTitle(QStringLiteral("Plan trip to Oslo"));
    copy->setCreatedAt(Date::now());
    copy->setLastModified(Date::now());
    copy->setNeedsSync(true);
    b->store().save(SaveOrigin::local);

    auto result = b->cycle();
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->committedAny);
    EXPECT_TRUE(copy->needsSync());
    EXPECT_EQ(copy->serverVersion(), 0);
    EXPECT_EQ(b->commit().retryLedger().entries.at(*todo->id()).conflicts, 1);
    const auto conflict = b->telemetry->withMessage(QStringLiteral("commit row conflict"));
    ASSERT_EQ(conflict.size(), 1u);
    EXPECT_EQ(conflict[0].data.value(QStringLiteral("serverVersion")).toLongLong(), 2);
    EXPECT_EQ(serverDocument(*a, *todo->id(), QStringLiteral("todo"), 2).value(QStringLiteral("title")).toString(),
              QStringLiteral("Plan trip"));
}

TEST_F(CommitCycle, AnEditWhileTheCommitIsInFlightStaysDirtyAndGoesOutNext)
{
    auto d = device();
    auto todo = addTodo(*d, QStringLiteral("Draft"));
    SyncCommitTransport live = SyncCommitTransport::live(*d->client);
    Device* dp = d.get();
    Row<CDTodo> row = todo;
    d->commit().setTransport({live.uploadSyncBlob, [live, dp, row](SyncCommitRequest request, CancellationToken token) {
                                  editTodo(*dp, *row, QStringLiteral("Draft, edited"));
                                  return live.commit(std::move(request), token);
                              }});
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_TRUE(todo->needsSync());
    const auto guard = d->telemetry->withMessage(
        QStringLiteral("D4-P0-3 lost-write race avoided: user edited mid-cycle; preserving needsSync=true"));
    ASSERT_EQ(guard.size(), 1u);
    EXPECT_NE(guard[0].data.value(QStringLiteral("captured")), guard[0].data.value(QStringLiteral("current")));

    d->commit().setTransport(live);
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 2);
    EXPECT_FALSE(todo->needsSync());
    EXPECT_EQ(serverDocument(*d, *todo->id(), QStringLiteral("todo"), 2).value(QStringLiteral("title")).toString(),
              QStringLiteral("Draft, edited"));
}

TEST_F(CommitCycle, AStaleReplayKeepsTheRowDirtyUntilItsOwnContentIsCommitted)
{
    auto d = device();
    auto todo = addTodo(*d, QStringLiteral("First words"));
    // The blob lands, the commit is refused: the server holds a blob nobody committed.
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/sync/commit"), 400,
                                                    R"({"error":{"code":"invalid_commit"}})"));
    ASSERT_FALSE(d->cycle().ok());
    editTodo(*d, *todo, QStringLiteral("Second words"));

    auto replay = d->cycle();
    ASSERT_TRUE(replay.ok());
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_TRUE(todo->needsSync()); // version 1 holds the first words, not ours
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("Sync commit stale-blob replay detected — commit-ok preserved needsSync")).size(), 1u);
    EXPECT_EQ(serverDocument(*d, *todo->id(), QStringLiteral("todo"), 1).value(QStringLiteral("title")).toString(),
              QStringLiteral("First words"));

    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 2);
    EXPECT_FALSE(todo->needsSync());
    EXPECT_EQ(serverDocument(*d, *todo->id(), QStringLiteral("todo"), 2).value(QStringLiteral("title")).toString(),
              QStringLiteral("Second words"));
}

// The server keeps the first blob uploaded under a version key. The first device's blob for
// version 2 arrives but its commit does not; the second device then commits version 2 and the
// server commits the blob it holds, the first device's. The second device never stored a blob
// there, so it keeps its base and its words, and the pull lands the other words beside them.
TEST_F(CommitCycle, AVersionCommittedWithAnotherDevicesBlobLosesNeitherEdit)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    pullOf(*a);
    pullOf(*b);
    auto note = addNote(*a, QStringLiteral("Trip"));
    const Uuid id = *note->id();
    ASSERT_TRUE(a->cycle().ok());
    ASSERT_TRUE(runPull(*b).ok());
    auto bNote = b->services->notes().noteRowIncludingDeleted(id).value();
    ASSERT_TRUE(bNote);

    const auto write = [](Device& d, CDNote& row, const QString& title) {
        row.setTitle(title);
        row.setLastModified(Date::now());
        row.setNeedsSync(true);
        d.store().save(SaveOrigin::local);
    };
    write(*a, *note, QStringLiteral("Trip to Oslo"));
    server->injectFault(testbackend::Fault::drop(QStringLiteral("/sync/commit")));
    ASSERT_FALSE(a->cycle().ok());

    write(*b, *bNote, QStringLiteral("Trip to Bergen"));
    auto cycle = b->cycle();
    ASSERT_TRUE(cycle.ok()) << cycle.failure().description().toStdString();
    EXPECT_EQ(serverDocument(*b, id, QStringLiteral("note"), 2).value(QStringLiteral("title")).toString(),
              QStringLiteral("Trip to Oslo"));
    EXPECT_EQ(b->telemetry->withMessage(QStringLiteral("commit at the version sent kept another device's blob — row stays dirty for the pull")).size(),
              1u);

    // Both drain; each device ends with both sets of words, one of them in a conflicted copy.
    for (int pass = 0; pass < 3; ++pass)
        for (Device* d : {a.get(), b.get()}) {
            ASSERT_TRUE(d->cycle().ok());
            ASSERT_TRUE(runPull(*d).ok());
        }
    for (Device* d : {a.get(), b.get()}) {
        QStringList titles;
        for (const auto& row : d->services->notes().activeNoteRowsByTitle().valueOr({}))
            titles << row->title().value_or(QString());
        const QString all = titles.join(u'|');
        EXPECT_TRUE(all.contains(QStringLiteral("Trip to Oslo"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Trip to Bergen"))) << all.toStdString();
    }
}

TEST_F(CommitCycle, ACommitWhoseAnswerWasLostIsSentAgainUnderTheSameIdAndLandsOnce)
{
    auto d = device();
    Note value;
    value.id = Uuid::create();
    value.title = QStringLiteral("Groceries for Sunday");
    value.createdAt = Date::now();
    value.lastModified = value.createdAt;
    auto inserted = d->services->notes().insertNoteRow(value);
    ASSERT_TRUE(inserted.ok());
    Row<CDNote> note = inserted.value();
    d->store().save(SaveOrigin::local);

    server->injectFault(testbackend::Fault::loseAnswer(QStringLiteral("/sync/commit")));
    ASSERT_FALSE(d->cycle().ok());
    const QString firstId = server->lastRequest(QStringLiteral("/sync/commit"))->jsonObject().value(QStringLiteral("commit_id")).toString();
    EXPECT_EQ(note->serverVersion(), 0);
    EXPECT_TRUE(note->needsSync());

    auto retried = d->cycle();
    ASSERT_TRUE(retried.ok()) << retried.failure().description().toStdString();
    EXPECT_EQ(server->lastRequest(QStringLiteral("/sync/commit"))->jsonObject().value(QStringLiteral("commit_id")).toString(),
              firstId);
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("D4-P2-17 commitId cache hit — reusing prior id for retry")).size(), 1u);
    // The server kept the first upload; the own-write ledger knows it as this note's content.
    EXPECT_EQ(note->serverVersion(), 1);
    EXPECT_FALSE(note->needsSync());
    auto versions = blockingWait(d->client->fetchEntityVersions(value.id));
    ASSERT_TRUE(versions.ok());
    EXPECT_EQ(versions->versions.size(), 1);
}

TEST_F(CommitCycle, ABlobThatFailsItsDigestIsRetriedAndNeverCommitted)
{
    auto d = device();
    auto todo = addTodo(*d, QStringLiteral("Check digest"));
    server->injectFault(testbackend::Fault::respond(QStringLiteral("/sync/upload"), 400,
                                                    R"({"error":{"code":"content_integrity_failed"}})"));
    auto first = d->cycle();
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->committedAny);
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/commit")), 0);
    EXPECT_EQ(todo->serverVersion(), 0);
    EXPECT_TRUE(todo->needsSync());
    EXPECT_EQ(d->commit().retryLedger().entries.at(*todo->id()).blobMissing, 1);

    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_FALSE(todo->needsSync());
    EXPECT_TRUE(d->commit().retryLedger().entries.empty());
}

TEST_F(CommitCycle, ADocumentOverItsKindsCeilingIsHeldWithAClearErrorAndNeverUploaded)
{
    auto d = device();
    auto todo = addTodo(*d, QString(1100 * 1024, QLatin1Char('x')));
    auto small = addTodo(*d, QStringLiteral("Fits"));
    auto result = d->cycle();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/upload")), 1);
    EXPECT_EQ(small->serverVersion(), 1);
    EXPECT_EQ(todo->serverVersion(), 0);
    EXPECT_TRUE(todo->needsSync());
    EXPECT_EQ(d->services->sync().tooLargeEntities().entities().count(*todo->id()), 1u);
    const auto held = d->telemetry->withMessage(QStringLiteral("Sync commit blob too large — entity held until its content changes"));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].data.value(QStringLiteral("ceiling")).toLongLong(), 1048576);

    // Held until it changes: the next cycle leaves it alone, an edit lets it try again.
    server->clearRequests();
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/upload")), 0);
    editTodo(*d, *todo, QStringLiteral("Short now"));
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_TRUE(d->services->sync().tooLargeEntities().entities().empty());
}

TEST_F(CommitCycle, WithoutASessionOrKeyNothingIsRead)
{
    auto d = device();
    addTodo(*d, QStringLiteral("Waiting"));
    d->services->encryption().clearMEK();
    auto noKey = d->cycle();
    ASSERT_TRUE(noKey.ok());
    EXPECT_EQ(noKey.value(), SyncCommitService::CycleResult{});
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/upload")), 0);

    d->client->setCredentials(std::nullopt);
    auto signedOut = d->cycle();
    ASSERT_FALSE(signedOut.ok());
    ASSERT_NE(signedOut.failure().commitError(), nullptr);
    EXPECT_EQ(signedOut.failure().description(), QStringLiteral("Not signed in"));
}

// Overlapping callers share one cycle; a cancelled cycle starts no further batch.
TEST_F(CommitCycle, OverlappingCallersShareOneCycleAndCancellingStopsIt)
{
    auto d = device();
    for (int i = 0; i < 3; ++i) {
        auto todo = d->context().insert<CDTodo>();
        todo->setId(Uuid::create());
        todo->setTitle(QStringLiteral("t%1").arg(i));
        todo->setCreatedAt(Date::now());
        todo->setLastModified(Date::now());
        todo->setNeedsSync(true);
    }
    d->store().save(SaveOrigin::local);
    int commits = 0;
    SyncCommitTransport live = SyncCommitTransport::live(*d->client);
    d->commit().setTransport({live.uploadSyncBlob, [&commits, live](SyncCommitRequest r, CancellationToken t) {
                                  ++commits;
                                  return live.commit(std::move(r), t);
                              }});
    auto both = [](SyncCommitService& s) -> QCoro::Task<std::pair<bool, bool>> {
        auto first = s.commitIfNeeded();
        auto second = s.commitIfNeeded();
        auto a = co_await std::move(first);
        auto b = co_await std::move(second);
        co_return std::make_pair(a.ok() && a->committedAny, b.ok() && b->committedAny);
    };
    EXPECT_EQ(blockingWait(both(d->commit())), std::make_pair(true, true));
    EXPECT_EQ(commits, 1);

    // Two groups (updates, then creates); the cycle is cancelled while the first uploads.
    auto old = d->context().insert<CDTodo>();
    old->setId(Uuid::create());
    old->setServerVersion(0);
    auto ahead = d->context().insert<CDGoal>();
    ahead->setId(Uuid::create());
    ahead->setKind(QStringLiteral("goal"));
    ahead->setServerVersion(7);
    ahead->setLastModified(Date::now());
    ahead->setNeedsSync(true);
    old->setTitle(QStringLiteral("new one"));
    old->setLastModified(Date::now());
    old->setNeedsSync(true);
    d->store().save(SaveOrigin::local);
    SyncCommitService* service = &d->commit();
    auto cancelDuring = [service]() -> QCoro::Task<bool> {
        auto cycle = service->commitIfNeeded();
        auto cancelling = service->cancelInFlightCycle();
        co_await std::move(cancelling);
        auto result = co_await std::move(cycle);
        co_return result.ok();
    };
    commits = 0;
    EXPECT_FALSE(blockingWait(cancelDuring()));
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(old->needsSync());
}

} // namespace CommitCycleTests
