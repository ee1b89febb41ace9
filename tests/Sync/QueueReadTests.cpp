// The queues of rows waiting to be sent, read from a disk that refuses reads: a failed read is
// never an empty queue. The cycle ends failed, sends nothing, and the rows go out once the
// disk reads.

#include "PullTestSupport.h"

#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Sync/HabitCompletionSyncService.h"
#include "tests/Store/WriteRefusingVfs.h"

namespace QueueReadTests {
using namespace tev;
using namespace tev::synctest;
using tev::storetest::WriteRefusingVfs;

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDisk = (WriteRefusingVfs::instance(), true);

struct QueueReads : SyncFixture {
    ~QueueReads() override { WriteRefusingVfs::instance().setRefusingReads(false); }
};

TEST_F(QueueReads, ACommitCycleOverAnUnreadQueueFailsAndSendsNothing)
{
    ASSERT_TRUE(refusingDisk);
    auto d = device();
    auto todo = addTodo(*d, QStringLiteral("Buy milk"));
    {
        WriteRefusingVfs::ReadScope failing;
        auto cycle = d->cycle();
        ASSERT_FALSE(cycle.ok()) << "an unread queue is not \"nothing pending\"";
        ASSERT_NE(cycle.failure().commitError(), nullptr);
        EXPECT_EQ(cycle.failure().commitError()->kind(), SyncCommitError::Case::storeReadFailed);
    }
    EXPECT_EQ(server->requestCount(QStringLiteral("/sync/commit")), 0);
    EXPECT_TRUE(d->telemetry->withMessage(QStringLiteral("commitIfNeeded skipped")).empty());
    EXPECT_TRUE(todo->needsSync());

    auto retried = d->cycle();
    ASSERT_TRUE(retried.ok()) << retried.failure().description().toStdString();
    EXPECT_TRUE(retried->committedAny);
    EXPECT_EQ(todo->serverVersion(), 1);
    EXPECT_FALSE(todo->needsSync());
}

TEST_F(QueueReads, ACheckInTrackOverAnUnreadQueueFailsAndSendsNothing)
{
    auto d = device();
    HabitCompletionSyncService& track = d->services->sync().habitCompletions();
    track.setClient(d->client.get());
    track.setSession(d->session.get());
    const Uuid habit = Uuid::create();
    HabitCompletionRepository(d->store()).addHabitCompletion(habit, Calendar::current().startOfDay(Date::now()));
    {
        WriteRefusingVfs::ReadScope failing;
        EXPECT_FALSE(track.collectPending().ok());
        EXPECT_FALSE(blockingWait(track.syncIfNeeded()).ok());
    }
    ASSERT_EQ(HabitCompletionRepository(d->store()).dirtyHabitCompletionRows().value().size(), 1u) << "still waiting";
    ASSERT_TRUE(blockingWait(track.syncIfNeeded()).ok());
    EXPECT_TRUE(HabitCompletionRepository(d->store()).dirtyHabitCompletionRows().value().empty());
}

} // namespace QueueReadTests
