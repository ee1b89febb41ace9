#include "PullTestSupport.h"

#include "TevMac/Store/EventStateRepository.h"
#include "TevMac/Store/HabitCompletionRepository.h"
#include "TevMac/Sync/EventStateSyncService.h"
#include "TevMac/Sync/HabitCompletionSyncService.h"

#include <QTest>

namespace SideTrackTests {
using namespace tev;
using namespace tev::synctest;

template <class Service>
Service& sideTrackOf(Device& d, Service& service)
{
    service.setClient(d.client.get());
    service.setSession(d.session.get());
    return service;
}

HabitCompletionSyncService& habitsOf(Device& d)
{
    return sideTrackOf(d, d.services->sync().habitCompletions());
}

EventStateSyncService& statesOf(Device& d)
{
    return sideTrackOf(d, d.services->sync().eventStates());
}

Row<CDEventState> addEventState(Device& d, const std::optional<QString>& external, Date start, bool completed)
{
    auto row = d.context().insert<CDEventState>();
    row->setId(Uuid::create());
    if (external)
        row->setExternalEventIdentifier(*external);
    row->setEventStartTime(start);
    row->setEventDate(start);
    if (completed)
        row->setCompletedAt(Date::now());
    row->setLastModified(Date::now());
    row->setNeedsSync(true);
    row->setMarkedAsDeleted(false);
    d.store().save(SaveOrigin::local);
    return row;
}

using SideTrack = SyncFixture;

TEST_F(SideTrack, HabitCheckInsAndTheirRemovalConverge)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    const Uuid habit = Uuid::create();
    const Date day = Calendar::current().startOfDay(Date::now());
    HabitCompletionRepository(a->store()).addHabitCompletion(habit, day);
    ASSERT_TRUE(blockingWait(habitsOf(*a).syncIfNeeded()).ok());
    EXPECT_TRUE(HabitCompletionRepository(a->store()).dirtyHabitCompletionRows().value().empty());

    ASSERT_TRUE(blockingWait(habitsOf(*b).syncIfNeeded()).ok());
    EXPECT_EQ(HabitCompletionRepository(b->store()).habitCompletionRows(habit, day).value().size(), 1u);
    EXPECT_GT(habitsOf(*b).appliedChangeGeneration(), 0u);

    EXPECT_EQ(HabitCompletionRepository(b->store()).removeHabitCompletion(habit, day), 1);
    ASSERT_TRUE(blockingWait(habitsOf(*b).syncIfNeeded()).ok());
    ASSERT_TRUE(blockingWait(habitsOf(*a).syncIfNeeded()).ok());
    EXPECT_TRUE(HabitCompletionRepository(a->store()).habitCompletionRows(habit, day).value().empty());
    EXPECT_EQ(HabitCompletionRepository(a->store()).habitCompletionCount().value(), 0);
}

TEST_F(SideTrack, DuplicateCheckInsSettleByTimeAndRemovalsWinTies)
{
    const Uuid habit = Uuid::create();
    const Date t = Date::now();
    const auto change = [&](bool removal, double at) {
        return HabitCompletionSyncService::Pending{Uuid::create(), {habit, QStringLiteral("2026-12-17"), !removal},
                                                   removal, Date::fromSecondsSince2001(t.secondsSince2001() + at)};
    };
    struct Case {
        std::vector<HabitCompletionSyncService::Pending> changes;
        std::size_t winner;
    };
    const std::vector<Case> cases = {{{change(false, 0), change(false, 5)}, 1},
                                     {{change(false, 5), change(false, 0)}, 0},
                                     {{change(false, 0), change(true, 0)}, 1},
                                     {{change(true, 0), change(false, 0)}, 0}};
    for (const auto& c : cases) {
        const auto settled = HabitCompletionSyncService::settle(c.changes);
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].first.localId, c.changes[c.winner].localId);
        EXPECT_EQ(settled[0].second.size(), 1u);
    }
    EXPECT_FALSE(HabitCompletionSyncService::readCompletionDate(QStringLiteral("2026-02-30")));
    EXPECT_FALSE(HabitCompletionSyncService::readCompletionDate(QStringLiteral("2026-2-03")));
    EXPECT_TRUE(HabitCompletionSyncService::readCompletionDate(QStringLiteral("2024-02-29")));
}

TEST_F(SideTrack, AnEventStateCompletionReachesTheOtherDeviceAndAnUnkeyedOneWaitsReported)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    const Date start = utcCalendar().date(2026, 12, 17, 9).value();
    auto done = addEventState(*a, QStringLiteral("EXT-1"), start, true);
    auto unkeyed = addEventState(*a, std::nullopt, start, true);
    ASSERT_TRUE(blockingWait(statesOf(*a).syncIfNeeded()).ok());
    EXPECT_FALSE(done->needsSync());
    // No key: the completion is kept pending and reported, not dropped.
    EXPECT_TRUE(unkeyed->needsSync());
    EXPECT_TRUE(statesOf(*a).unkeyedChanges().contains(*unkeyed->id()));

    ASSERT_TRUE(blockingWait(statesOf(*b).syncIfNeeded()).ok());
    const auto rows = EventStateRepository(b->store()).cloudEventStates({QStringLiteral("EXT-1")}).value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->completedAt().has_value());

    // Once the occurrence has a key the waiting completion goes out.
    unkeyed->setExternalEventIdentifier(QStringLiteral("EXT-2"));
    a->store().save(SaveOrigin::local);
    ASSERT_TRUE(blockingWait(statesOf(*a).syncIfNeeded()).ok());
    EXPECT_FALSE(unkeyed->needsSync());
    EXPECT_TRUE(statesOf(*a).unkeyedChanges().isEmpty());
}

TEST_F(SideTrack, EventStateKeysReadBack)
{
    const Date day = utcCalendar().date(2024, 3, 2).value();
    struct Case {
        const char* key;
        EventStateKeyParts parts;
    };
    const Case cases[] = {
        {"ABC-1::2024-03-02", {QStringLiteral("ABC-1"), day, std::nullopt}},
        {"tev.day1::ABC-1::2024-03-02::tev.day1", {QStringLiteral("ABC-1"), day, 1}},
        {"tev.day1::ABC-1::2024-03-02::tev.day2", {QStringLiteral("tev.day1::ABC-1::2024-03-02::tev.day2"), {}, {}}},
        {"tev.day01::X::2024-03-02::tev.day01", {QStringLiteral("tev.day01::X::2024-03-02::tev.day01"), {}, {}}},
        {"tev.day0::X::2024-03-02::tev.day0", {QStringLiteral("tev.day0::X::2024-03-02::tev.day0"), {}, {}}},
        {"a::b::2024-03-02", {QStringLiteral("a::b"), day, std::nullopt}},
        {"ABC-1", {QStringLiteral("ABC-1"), {}, {}}},
        {"ABC-1::2024-3-2", {QStringLiteral("ABC-1::2024-3-2"), {}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseEventStateKey(QString::fromLatin1(c.key)), c.parts) << c.key;
}

TEST_F(SideTrack, APageThatPromisesMoreWithoutMovingOnEndsTheRun)
{
    auto b = device(QStringLiteral("b"));
    auto fault = testbackend::Fault::respond(QStringLiteral("/sync/habit-completions"), 200,
                                             R"({"completions":[],"nextTimestamp":null,"hasMore":true})");
    fault.remaining = 100;
    server->injectFault(fault);
    auto result = blockingWait(habitsOf(*b).syncIfNeeded());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, QStringLiteral("feed_stalled"));
    EXPECT_EQ(requestsUnder(*server, QStringLiteral("/sync/habit-completions")), 1);
}

// Sign-out cancels each side track and then writes its initial cursor: a page that arrives
// after the cancel must not move the cursor past that reset.
TEST_F(SideTrack, APageArrivingAfterSignOutCancelledTheRunLeavesTheInitialCursor)
{
    auto a = device(QStringLiteral("a"));
    auto b = device(QStringLiteral("b"));
    HabitCompletionRepository(a->store()).addHabitCompletion(Uuid::create(), Calendar::current().startOfDay(Date::now()));
    ASSERT_TRUE(blockingWait(habitsOf(*a).syncIfNeeded()).ok());
    ASSERT_TRUE(blockingWait(habitsOf(*b).syncIfNeeded()).ok());
    ASSERT_NE(b->store().userProfile()->habitCompletionsCursor(), SideTrackSyncService::initialCursor);

    HabitCompletionRepository(a->store()).addHabitCompletion(Uuid::create(), Calendar::current().startOfDay(Date::now()));
    ASSERT_TRUE(blockingWait(habitsOf(*a).syncIfNeeded()).ok());
    const QString path = QStringLiteral("/sync/habit-completions");
    server->injectFault(testbackend::Fault::delay(path, 300));
    const int before = server->requestCount(path);
    auto running = habitsOf(*b).syncIfNeeded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requestCount(path) > before; }, 5000)); // the page is on its way
    blockingWait(habitsOf(*b).cancel());
    b->store().userProfile()->setHabitCompletionsCursor(SideTrackSyncService::initialCursor);
    b->store().save(SaveOrigin::local);

    EXPECT_FALSE(blockingWait(std::move(running)).ok());
    QTest::qWait(400); // the delayed page has come and gone
    EXPECT_EQ(b->store().userProfile()->habitCompletionsCursor(), SideTrackSyncService::initialCursor);
}

} // namespace SideTrackTests
