#include "SyncTestSupport.h"

#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncPullLink.h"

namespace CommitCollectionTests {
using namespace tev;
using namespace tev::synctest;

// The pull as the commit sees it: a scripted run, a quarantine ledger, and a hook that
// plays what a pull writes into the store.
struct ScriptedPull final : SyncPullLink {
    std::vector<Result<bool>> runs; // taken in order; when empty, pulls succeed
    int pulls = 0;
    std::function<void()> applies;
    std::map<Uuid, QuarantineEntry> quarantine;

    QCoro::Task<Result<bool>> runPull(bool, CancellationToken) override
    {
        ++pulls;
        if (applies)
            applies();
        if (runs.empty())
            co_return true;
        Result<bool> next = runs.front();
        runs.erase(runs.begin());
        co_return next;
    }
    std::optional<Date> lastCleanPullConclusionAt() const override { return std::nullopt; }
    std::optional<QuarantineEntry> quarantineEntry(const Uuid& id) override
    {
        const auto it = quarantine.find(id);
        return it == quarantine.end() ? std::nullopt : std::optional<QuarantineEntry>(it->second);
    }
    void forgetQuarantine(const Uuid& id) override { quarantine.erase(id); }
};

class CommitCollection : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        d = device();
        d->commit().setPullLink(&pull);
    }

    template <class T>
    Row<T> add(const QString& title, qint32 serverVersion = 0, bool deleted = false)
    {
        auto row = d->context().insert<T>();
        row->setId(Uuid::create());
        row->setValue(u"title", StoreValue(title));
        row->setCreatedAt(Date::fromSecondsSince2001(1000));
        row->setLastModified(Date::fromSecondsSince2001(2000));
        row->setServerVersion(serverVersion);
        row->setMarkedAsDeleted(deleted);
        row->setNeedsSync(true);
        d->store().save(SaveOrigin::local);
        return row;
    }

    ScriptedPull pull;
    std::unique_ptr<Device> d;
};

TEST_F(CommitCollection, KindsComeInTheirOrderAndAHabitWaitsForItsUnsyncedSeries)
{
    auto note = add<CDNote>(QStringLiteral("Note"));
    auto series = add<CDTodo>(QStringLiteral("Series carrier"));
    auto copy = add<CDTodo>(QStringLiteral("Copy"), 2);
    copy->setRepeatSeries(*series->id());
    copy->setSortOrder(7);
    auto habit = add<CDHabit>(QStringLiteral("Walk"));
    habit->setCalendarSeries(*series->id());
    auto deletedGoal = add<CDGoal>(QStringLiteral("Old goal"), 3, true);
    auto goal = add<CDGoal>(QStringLiteral("Goal"));
    d->store().save(SaveOrigin::local);

    std::vector<Uuid> waits;
    const auto pending = d->commit().collectPending(true, waits).value();
    std::vector<QString> order;
    for (const auto& p : pending)
        order.push_back(p.kind.rawValue() + (p.isDeleted ? QStringLiteral("-") : QString()));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("goal"), QStringLiteral("goal-"), QStringLiteral("todo"),
                                           QStringLiteral("todo"), QStringLiteral("note")}));
    EXPECT_EQ(waits, std::vector<Uuid>{*series->id()});
    const auto sent = std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.entityId == *copy->id(); });
    ASSERT_NE(sent, pending.end());
    EXPECT_EQ(sent->sentQuietFields, (TodoSentQuietFields{QStringLiteral("Copy"), 7}));
    EXPECT_FALSE(pending[1].plaintext.has_value());
    EXPECT_FALSE(pending[1].capturedLastModified.has_value());
}

TEST_F(CommitCollection, AQuarantinedServerVersionHoldsTheRowUnlessTheLocalEditIsNewer)
{
    const QString build = CoreDataManager::currentBuildStamp();
    auto newer = add<CDGoal>(QStringLiteral("Edited after the bad version"), 2);
    auto older = add<CDGoal>(QStringLiteral("Edited before it"), 2);
    auto trashed = add<CDNote>(QStringLiteral("Deleted note"), 2, true);
    auto weak = add<CDGoal>(QStringLiteral("Two strikes only"), 2);
    pull.quarantine[*newer->id()] = {5, Date::fromSecondsSince2001(1500), 3, build};
    pull.quarantine[*older->id()] = {5, Date::fromSecondsSince2001(2500), 3, build};
    pull.quarantine[*trashed->id()] = {5, Date::fromSecondsSince2001(1500), 3, build};
    pull.quarantine[*weak->id()] = {5, Date::fromSecondsSince2001(2500), 2, build};

    std::vector<Uuid> waits;
    const auto pending = d->commit().collectPending(true, waits).value();
    std::map<Uuid, qint32> versions;
    for (const auto& p : pending)
        versions[p.entityId] = p.serverVersion;
    EXPECT_EQ(versions, (std::map<Uuid, qint32>{{*newer->id(), 5}, {*weak->id(), 2}}));
    EXPECT_EQ(newer->serverVersion(), 5);
    EXPECT_FALSE(newer->hasChanges()); // saved
    EXPECT_FALSE(pull.quarantine.contains(*newer->id()));
    EXPECT_TRUE(pull.quarantine.contains(*older->id()));
    EXPECT_EQ(d->telemetry->withMessage(QStringLiteral("commit held — the server's newer version is quarantined on this build")).size(), 2u);
}

TEST_F(CommitCollection, ANeverSyncedDeletionLeavesOnlyOnceAPullHasRun)
{
    auto todo = add<CDTodo>(QStringLiteral("Deleted before it synced"), 0, true);
    const Uuid id = *todo->id();
    pull.runs = {Result<bool>(false), Result<bool>(Error{QStringLiteral("offline"), QString()})};
    auto failed = d->cycle();
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(pull.pulls, 2); // the first only joined a running pull
    EXPECT_TRUE(d->services->todos().todoRowIncludingDeleted(id).value());

    auto done = d->cycle();
    ASSERT_TRUE(done.ok());
    EXPECT_FALSE(d->services->todos().todoRowIncludingDeleted(id).value());
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/commit")), 0);
}

TEST_F(CommitCollection, AConflictAsksForAnotherLapOnlyWhenThePullMovedTheRowOn)
{
    auto b = device(QStringLiteral("b"));
    auto ahead = add<CDGoal>(QStringLiteral("Plan"));
    ASSERT_TRUE(d->cycle().ok());
    // Another device moves the document on to version 3; this one edits on version 1.
    auto remote = b->context().insert<CDGoal>();
    remote->setId(*ahead->id());
    remote->setTitle(QStringLiteral("Plan (b)"));
    remote->setKind(QStringLiteral("goal"));
    remote->setCreatedAt(Date::now());
    remote->setLastModified(Date::now());
    remote->setServerVersion(1);
    remote->setNeedsSync(true);
    b->store().save(SaveOrigin::local);
    ASSERT_TRUE(b->cycle().ok());
    remote->setTitle(QStringLiteral("Plan (b, again)"));
    remote->setLastModified(Date::fromSecondsSince2001(remote->lastModified()->secondsSince2001() + 1));
    remote->setNeedsSync(true);
    b->store().save(SaveOrigin::local);
    ASSERT_TRUE(b->cycle().ok());
    ASSERT_EQ(remote->serverVersion(), 3);
    ahead->setTitle(QStringLiteral("Plan (a)"));
    ahead->setLastModified(Date::now());
    ahead->setNeedsSync(true);
    d->store().save(SaveOrigin::local);

    auto unchanged = d->cycle(); // the pull leaves the row where it was
    ASSERT_TRUE(unchanged.ok());
    EXPECT_FALSE(unchanged->wantsRetryLap);
    Row<CDGoal> row = ahead;
    pull.applies = [row] { row->setServerVersion(3); };
    auto moved = d->cycle();
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(moved->wantsRetryLap);
    pull.applies = nullptr;
    ASSERT_TRUE(d->cycle().ok());
    EXPECT_EQ(ahead->serverVersion(), 4);
    EXPECT_FALSE(ahead->needsSync());
}

TEST_F(CommitCollection, ASeriesToDoKeepsTheQuietBasesOfWhatWasSentWhenEditedMidCycle)
{
    auto todo = add<CDTodo>(QStringLiteral("Sent title"), 1);
    todo->setSortOrder(4);
    todo->setQuietTitleBase(QStringLiteral("older"));
    todo->setQuietOrderBase(9);
    const TodoSentQuietFields sent{QStringLiteral("Sent title"), 4};
    const Date captured = *todo->lastModified();

    todo->setTitle(QStringLiteral("Typed meanwhile"));
    todo->setLastModified(Date::fromSecondsSince2001(captured.secondsSince2001() + 5));
    EXPECT_EQ(d->commit().applyCommittedLive(SyncEntityKind::Case::todo, *todo->id(), 2, captured, false, sent),
              SyncCommitService::CommitRowSettlement::editedMidCycle);
    EXPECT_EQ(todo->quietTitleBase(), QStringLiteral("Sent title"));
    EXPECT_EQ(todo->quietOrderBase(), std::nullopt);
    EXPECT_TRUE(todo->needsSync());

    EXPECT_EQ(d->commit().applyCommittedLive(SyncEntityKind::Case::todo, *todo->id(), 3, todo->lastModified(), false, sent),
              SyncCommitService::CommitRowSettlement::cleared);
    EXPECT_EQ(todo->quietTitleBase(), std::nullopt);
    EXPECT_FALSE(todo->needsSync());
    EXPECT_EQ(d->commit().applyCommittedLive(SyncEntityKind::unknown(QStringLiteral("x")), *todo->id(), 3, captured,
                                             false, sent),
              SyncCommitService::CommitRowSettlement::rowMissing);
}

} // namespace CommitCollectionTests
