#include "SyncTestSupport.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Models/Note.h"
#include "TevMac/Store/GoalRepository.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Sync/NoteEditorPresence.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>

#include <chrono>

namespace CommitBatchTests {
using namespace tev;
using namespace tev::synctest;

// A server stand-in: uploads take a little while (in varying order) and are counted; the
// commit answers with what the test says.
struct FakeServer {
    int inFlight = 0;
    int maxInFlight = 0;
    int uploads = 0;
    std::optional<SyncBlobUpload> uploadAnswer;
    std::vector<SyncCommitRequest> commits;
    std::function<SyncCommitResult::Outcome(const SyncCommitRequest::Entity&)> answer
        = [](const SyncCommitRequest::Entity&) { return SyncCommitResult::Outcome(SyncCommitResult::Ok{1}); };

    static QCoro::Task<BackendResult<SyncBlobUpload>> upload(FakeServer* self, int delay)
    {
        ++self->uploads;
        self->maxInFlight = std::max(self->maxInFlight, ++self->inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        --self->inFlight;
        co_return self->uploadAnswer.value_or(SyncBlobUpload{});
    }

    SyncCommitTransport transport()
    {
        FakeServer* self = this;
        return {[self](PreparedLive, CancellationToken) { return upload(self, 1 + self->uploads % 4); },
                [self](SyncCommitRequest request, CancellationToken) -> QCoro::Task<BackendResult<SyncCommitResponse>> {
                    self->commits.push_back(request);
                    SyncCommitResponse response;
                    for (const auto& entity : request.entities)
                        response.results.append({entity.entityId(), self->answer(entity)});
                    co_return response;
                }};
    }
};

class CommitBatch : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        d = device();
        d->commit().setTransport(fake.transport());
    }

    Row<CDGoal> addGoal(const QString& title, qint32 serverVersion = 0)
    {
        auto goal = d->context().insert<CDGoal>();
        goal->setId(Uuid::create());
        goal->setTitle(title);
        goal->setKind(QStringLiteral("goal"));
        goal->setCreatedAt(Date::now());
        goal->setLastModified(Date::now());
        goal->setServerVersion(serverVersion);
        goal->setNeedsSync(true);
        d->store().save(SaveOrigin::local);
        return goal;
    }

    std::vector<PendingCommitEntity> collect()
    {
        std::vector<Uuid> waits;
        return d->commit().collectPending(true, waits).value();
    }

    BatchOutcome batch(std::vector<PendingCommitEntity> group)
    {
        auto outcome = blockingWait(d->commit().commitBatch(std::move(group)));
        EXPECT_TRUE(outcome.ok()) << (outcome.ok() ? "" : outcome.failure().description().toStdString());
        return outcome.ok() ? outcome.value() : BatchOutcome{};
    }

    FakeServer fake;
    std::unique_ptr<Device> d;
};

TEST_F(CommitBatch, AFewPreparationsAndAtMostEightUploadsRunAtOnceAndTheRequestKeepsTheBatchOrder)
{
    for (int i = 0; i < 20; ++i)
        addGoal(QStringLiteral("Goal %1").arg(i));
    const auto pending = collect();
    ASSERT_EQ(pending.size(), 20u);
    const BatchOutcome outcome = batch(pending);
    EXPECT_EQ(outcome.okCount, 20);
    EXPECT_EQ(fake.uploads, 20);
    EXPECT_EQ(fake.maxInFlight, 8);
    EXPECT_GE(d->commit().peakPreparationsInFlight(), 1);
    EXPECT_LE(d->commit().peakPreparationsInFlight(), d->commit().config().prepareConcurrency);
    ASSERT_EQ(fake.commits.size(), 1u);
    for (std::size_t i = 0; i < pending.size(); ++i)
        EXPECT_EQ(fake.commits[0].entities[qsizetype(i)].entityId(), pending[i].entityId);
}

TEST_F(CommitBatch, AnEmptyGroupNeedsTheKeyAndOtherwiseDoesNothing)
{
    auto empty = blockingWait(d->commit().commitBatch({}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), BatchOutcome{});
    EXPECT_FALSE(CachedCommitId::load(d->services->sync().userKeys()).has_value());

    d->services->encryption().clearMEK();
    auto noKey = blockingWait(d->commit().commitBatch({}));
    ASSERT_FALSE(noKey.ok());
    ASSERT_NE(noKey.failure().commitError(), nullptr);
    EXPECT_EQ(noKey.failure().commitError()->kind(), SyncCommitError::Case::encryptFailed);
    EXPECT_TRUE(noKey.failure().commitError()->entityId().has_value());
}

TEST_F(CommitBatch, TombstonesAreSentWithoutUploadsAndAcknowledgedOnesLeaveTheStore)
{
    auto gone = addGoal(QStringLiteral("Gone"), 4);
    auto restored = addGoal(QStringLiteral("Restored"), 2);
    const Uuid restoredId = *restored->id();
    for (auto* row : {gone.get(), restored.get()})
        row->setMarkedAsDeleted(true);
    d->store().save(SaveOrigin::local);
    const auto pending = collect();
    ASSERT_EQ(pending.size(), 2u);
    restored->setMarkedAsDeleted(false); // restored while its tombstone is in flight

    const BatchOutcome outcome = batch(pending);
    EXPECT_EQ(fake.uploads, 0);
    const auto& tombstone = std::get<SyncCommitRequest::TombstoneEntity>(fake.commits[0].entities[0].payload);
    EXPECT_EQ(tombstone.version, 5);
    EXPECT_EQ(tombstone.expectedPreviousVersion, 4);
    EXPECT_FALSE(tombstone.structuralMetadata.has_value());
    EXPECT_EQ(outcome.okCount, 2);
    EXPECT_EQ(outcome.restoredRemintCount, 1);
    EXPECT_FALSE(d->services->goals().goalRowIncludingDeleted(pending[0].entityId).value());
    EXPECT_NE(*restored->id(), restoredId);
    EXPECT_EQ(restored->serverVersion(), 0);
    EXPECT_TRUE(restored->needsSync());
}

TEST_F(CommitBatch, EachResultSettlesItsRowAsTheServerSaid)
{
    auto landed = addGoal(QStringLiteral("Landed earlier"));
    auto keyless = addGoal(QStringLiteral("Keyless conflict"));
    auto fresh = addGoal(QStringLiteral("Never committed"));
    auto odd = addGoal(QStringLiteral("Odd status"));
    const std::map<Uuid, SyncCommitResult::Outcome> answers{
        {*landed->id(), SyncCommitResult::Conflict{1, QStringLiteral("key")}},
        {*keyless->id(), SyncCommitResult::Conflict{1, QString()}},
        {*fresh->id(), SyncCommitResult::Conflict{std::nullopt, std::nullopt}},
        {*odd->id(), SyncCommitResult::Unknown{QStringLiteral("pending_review")}},
    };
    fake.answer = [&](const SyncCommitRequest::Entity& e) { return answers.at(e.entityId()); };

    const BatchOutcome outcome = batch(collect());
    EXPECT_EQ(outcome.okCount, 1);
    EXPECT_EQ(landed->serverVersion(), 1);
    EXPECT_FALSE(landed->needsSync());
    EXPECT_EQ(outcome.conflictCount, 2); // keyless, and a base-0 conflict without a version
    EXPECT_TRUE(keyless->needsSync());
    EXPECT_TRUE(outcome.serverAhead.contains(*fresh->id()));
    EXPECT_EQ(outcome.serverRowMissingCount, 0);
    EXPECT_EQ(outcome.unknownCount, 1);
    EXPECT_TRUE(odd->needsSync());
    EXPECT_EQ(odd->serverVersion(), 0);
    const auto unknown = d->telemetry->withMessage(QStringLiteral("Sync commit returned unknown status"));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].data.value(QStringLiteral("rawStatus")), QStringLiteral("pending_review"));
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("commit conflict at the version sent, holding this device's blob: landed on an earlier attempt")).size(), 1u);
}

TEST_F(CommitBatch, ABlobTheServerAlreadyHeldDeclaresItsSizeAndKeepsTheRowDirty)
{
    auto goal = addGoal(QStringLiteral("Replayed"));
    fake.uploadAnswer = SyncBlobUpload{false, Date::now(), 500};
    const BatchOutcome outcome = batch(collect());
    const auto& live = std::get<SyncCommitRequest::LiveEntity>(fake.commits[0].entities[0].payload);
    EXPECT_EQ(live.contentSize, 500);
    EXPECT_EQ(outcome.staleReplayCount, 1);
    EXPECT_EQ(goal->serverVersion(), 1);
    EXPECT_TRUE(goal->needsSync());
}

// The notes store as the commit sees it: which notes are open.
struct OpenNotes final : NoteEditorPresence {
    QSet<Uuid> open;
    QList<Uuid> removed;
    int openEditorCount(const Uuid& id) const override { return open.contains(id) ? 1 : 0; }
    void noteRemovedBySync(const Uuid& id) override { removed.append(id); }
};

TEST_F(CommitBatch, ADocumentTheServerNoLongerHasKeepsItsUnsentEditsAsANewDocument)
{
    auto goal = addGoal(QStringLiteral("Edited here, deleted there"), 3);
    const Uuid goalId = *goal->id();

    Note value;
    value.id = Uuid::create();
    value.title = QStringLiteral("Open in an editor");
    value.createdAt = Date::now();
    value.lastModified = value.createdAt;
    auto note = d->services->notes().insertNoteRow(value).value();
    note->setServerVersion(2);
    d->store().save(SaveOrigin::local);
    OpenNotes editors;
    editors.open.insert(value.id);
    d->commit().setEditorPresence(&editors);

    int changed = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::SyncEntitiesChanged), nullptr, [&](const Notification&) { ++changed; });
    fake.answer = [](const SyncCommitRequest::Entity&) {
        return SyncCommitResult::Outcome(SyncCommitResult::Conflict{std::nullopt, std::nullopt});
    };
    const BatchOutcome outcome = batch(collect());
    QCoreApplication::processEvents();
    NotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(outcome.serverRowMissingCount, 2);
    EXPECT_EQ(outcome.droppedLiveEditCount, 2);
    EXPECT_EQ(changed, 1);
    // The goal lives on under a new id, to be committed as a new document.
    EXPECT_FALSE(d->services->goals().goalRowIncludingDeleted(goalId).value());
    EXPECT_NE(*goal->id(), goalId);
    EXPECT_EQ(goal->serverVersion(), 0);
    EXPECT_TRUE(goal->needsSync());
    // The open note is gone, but its words survive in a conflicted copy.
    EXPECT_FALSE(d->services->notes().noteRowIncludingDeleted(value.id).value());
    EXPECT_EQ(editors.removed, QList<Uuid>{value.id});
    const auto dirty = d->services->notes().dirtyNoteRows().value();
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_TRUE(dirty[0]->title()->startsWith(QStringLiteral("Open in an editor")));
}

} // namespace CommitBatchTests
