#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Store/EventStateRepository.h"
#include "tests/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {

// A fixed zone two hours east of UTC (no daylight saving) and a pinned clock.
struct EventStateTest : ::testing::Test {
    tev::storetest::StoreFixture store;
    TimeZone zone = TimeZone::fromSecondsFromGMT(7200);
    ScopedTimeZoneOverride zoneOverride{zone};
    TestClock clock{Date::fromSecondsSince2001(800000000)};
    ScopedClockOverride clockOverride{clock};
    Calendar calendar{zone, Locale::posix()};
    EventStateRepository repo{*store.manager};

    Date at(int y, int m, int d, int h = 0, int min = 0, double s = 0)
    {
        return calendar.date(y, m, d, h, min).value().addingSeconds(s);
    }
    Row<CDEventState> row(const QString& identifier, std::optional<Date> start, std::optional<Date> day, qint32 order = 0)
    {
        auto r = store.context().insert<CDEventState>();
        r->setId(Uuid::create());
        r->setEventIdentifier(identifier);
        r->setEventStartTime(start);
        r->setEventDate(day);
        r->setSortOrder(order);
        r->setLastModified(clock.now());
        return r;
    }
    Row<CDEventState> cloudRow(const QString& external, Date utcStart, int offset = 0)
    {
        auto r = row(QString(QLatin1String("")), utcStart, utcStart.addingSeconds(offset * 86400.0));
        r->setExternalEventIdentifier(external);
        return r;
    }
    Date utcMidnight(int y, int m, int d) { return utcCalendar().date(y, m, d).value(); }
};

} // namespace

TEST_F(EventStateTest, DayListUsesStartForFirstDayRowsAndNoonShiftForOthers)
{
    auto firstDay = row("a", at(2026, 3, 10, 9), at(2026, 3, 10));
    auto laterDay = row("b", at(2026, 3, 8, 9), at(2026, 3, 9, 23, 30)); // day start stored 30 min early
    auto startless = row("c", std::nullopt, at(2026, 3, 10));
    auto otherDay = row("d", at(2026, 3, 11, 9), at(2026, 3, 11));
    auto deleted = row("e", at(2026, 3, 10, 10), at(2026, 3, 10));
    deleted->setMarkedAsDeleted(true);
    auto noDate = row("f", at(2026, 3, 10, 11), std::nullopt);

    auto rows = repo.eventStates(at(2026, 3, 10, 15), calendar).value();
    QSet<QString> ids;
    for (const auto& r : rows)
        ids.insert(*r->eventIdentifier());
    EXPECT_EQ(ids, (QSet<QString>{"a", "b", "c"}));
}

TEST_F(EventStateTest, OccurrenceLookupPicksByWholeSecondThenStartlessThenSingleFirstDay)
{
    const Date day = at(2026, 3, 10);
    auto first = row("ev", at(2026, 3, 10, 10, 0, 0.9), day, 2);
    auto second = row("ev", at(2026, 3, 10, 10, 0, 0.2), day, 1);
    // No start: the first by sort order. A start: whole seconds compared, first by order wins.
    EXPECT_EQ(repo.eventState("ev", day, std::nullopt, calendar).value(), second);
    EXPECT_EQ(repo.eventState("ev", day, at(2026, 3, 10, 10, 0, 0.5), calendar).value(), second);
    // No match and no start-less row: none with two candidates.
    EXPECT_EQ(repo.eventState("ev", day, at(2026, 3, 10, 12), calendar).value(), nullptr);
    auto startlessA = row("ev", std::nullopt, day, 7);
    auto startlessB = row("ev", std::nullopt, day, 5);
    EXPECT_EQ(repo.eventState("ev", day, at(2026, 3, 10, 12), calendar).value(), startlessB);

    // A single row whose start differs: taken only when its first-day flag matches.
    auto single = row("one", at(2026, 3, 10, 8), day);
    EXPECT_EQ(repo.eventState("one", day, at(2026, 3, 10, 9), calendar).value(), single);
    EXPECT_EQ(repo.eventState("one", day, at(2026, 3, 9, 9), calendar).value(), nullptr);
}

TEST_F(EventStateTest, CloudRowsAreFoundOnlyWithoutLocalIdentifier)
{
    EXPECT_TRUE(repo.cloudEventStates({}).value().empty());
    auto cloud = cloudRow("X", utcMidnight(2026, 3, 10));
    auto claimed = cloudRow("X", utcMidnight(2026, 3, 11));
    claimed->setEventIdentifier(QStringLiteral("local"));
    auto rows = repo.cloudEventStates({"X"}).value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), cloud);
}

TEST_F(EventStateTest, ResolvePicksTheCloudRowOfTheLaterDay)
{
    const Date u = utcMidnight(2026, 3, 10);
    auto firstDay = cloudRow("X", u);
    auto dayTwo = cloudRow("X", u, 1);
    auto dayThree = cloudRow("X", u, 2);
    const Date start = at(2026, 3, 10, 9);
    const std::vector<Row<CDEventState>> rows{firstDay, dayTwo, dayThree};
    EXPECT_EQ(EventStateRepository::resolveEventStateRows(rows, "X", at(2026, 3, 12), start, calendar), dayThree);
    EXPECT_EQ(EventStateRepository::resolveEventStateRows(rows, "X", at(2026, 3, 10, 8), start, calendar), firstDay);
}

TEST_F(EventStateTest, CompleteEventCompletesOnceAndBumpsGeneration)
{
    ScopedTimeZoneOverride same(zone);
    const Date start = at(2026, 3, 10, 10);
    auto r = row("ev", start, at(2026, 3, 10));
    store.manager->save(SaveOrigin::cloud);
    repo.completeEvent("ev", start, start);
    EXPECT_EQ(r->completedAt(), clock.now());
    EXPECT_TRUE(r->needsSync());
    EXPECT_FALSE(store.context().hasChanges());
    EXPECT_EQ(store.manager->eventStateGeneration(), 1);
    EXPECT_EQ(repo.completedEventStateCount().value(), 1);

    clock.advance(60);
    repo.completeEvent("ev", start, start);
    EXPECT_EQ(r->completedAt(), clock.now().addingSeconds(-60));
    EXPECT_EQ(store.manager->eventStateGeneration(), 1);
}

TEST_F(EventStateTest, CloudKeyForms)
{
    auto later = row("ev", at(2026, 3, 10, 9), at(2026, 3, 12));
    later->setExternalEventIdentifier("X");
    EXPECT_EQ(cloudKey(*later, calendar), QStringLiteral("tev.day2::X::2026-03-10::tev.day2"));

    // 01:30 local in a zone two hours east is the previous UTC date.
    auto early = row("ev2", at(2026, 3, 10, 1, 30), at(2026, 3, 10));
    early->setExternalEventIdentifier("Y");
    EXPECT_EQ(cloudKey(*early, calendar), QStringLiteral("Y::2026-03-09"));

    early->setExternalEventIdentifier(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(cloudKey(*early, calendar), std::nullopt);
    early->setExternalEventIdentifier(QString(300, QLatin1Char('a')));
    EXPECT_EQ(cloudKey(*early, calendar), std::nullopt);
}

TEST_F(EventStateTest, ApplyingPulledEntries)
{
    const Date u = utcMidnight(2026, 3, 10);
    auto dirty = row("ev", at(2026, 3, 10, 9), at(2026, 3, 10), 4);
    dirty->setExternalEventIdentifier("X");
    dirty->setNeedsSync(true);
    auto pendingOrder = row("ev2", at(2026, 3, 10, 9), at(2026, 3, 10), 4);
    pendingOrder->setExternalEventIdentifier("P");
    pendingOrder->setSortOrderSync(qint16(EventSortOrderSync::pending));

    auto page = repo.eventStateCloudPage({"X", "P", "N", "X"}).value();
    // A pending local change keeps its completion, but a local/synced order takes the pulled one.
    EXPECT_TRUE(repo.applyCloudEventStates({"X", u, std::nullopt, true, 9, std::nullopt}, page, calendar));
    EXPECT_FALSE(dirty->completedAt().has_value());
    EXPECT_EQ(dirty->sortOrder(), 9);
    EXPECT_EQ(sortOrderSyncOf(*dirty), EventSortOrderSync::synced);
    // A pending order is not overwritten.
    EXPECT_FALSE(repo.applyCloudEventStates({"P", u, std::nullopt, false, 1, std::nullopt}, page, calendar));
    EXPECT_EQ(pendingOrder->sortOrder(), 4);

    // No row: open without order creates nothing; completed without order creates a local row.
    EXPECT_FALSE(repo.applyCloudEventStates({"N", u, std::nullopt, false, std::nullopt, std::nullopt}, page, calendar));
    EXPECT_TRUE(repo.applyCloudEventStates({"N", u, std::nullopt, true, std::nullopt, std::nullopt}, page, calendar));
    ASSERT_EQ(page.rowsByExternalId.value("N").size(), 1u);
    auto made = page.rowsByExternalId.value("N").front();
    EXPECT_EQ(made->sortOrder(), 0);
    EXPECT_EQ(sortOrderSyncOf(*made), EventSortOrderSync::local);
    EXPECT_EQ(made->eventIdentifier(), QString(QLatin1String("")));
    EXPECT_FALSE(made->needsSync());
    // The second entry of the page for the same occurrence finds the new row.
    EXPECT_TRUE(repo.applyCloudEventStates({"N", u, std::nullopt, false, std::nullopt, std::nullopt}, page, calendar));
    EXPECT_EQ(page.rowsByExternalId.value("N").size(), 1u);
    EXPECT_FALSE(made->completedAt().has_value());

    // Offsets outside 1...3660 and unreadable days create nothing.
    EXPECT_FALSE(repo.applyCloudEventStates({"Z", u, 3661, true, std::nullopt, std::nullopt}, page, calendar));
    EXPECT_FALSE(repo.applyCloudEventStates({"Z", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt}, page, calendar));
    EXPECT_TRUE(repo.applyCloudEventStates({"Z", u, 2, true, std::nullopt, std::nullopt}, page, calendar));
    EXPECT_EQ(storedDayOffset(*page.rowsByExternalId.value("Z").front()), 2);
}

TEST_F(EventStateTest, AcknowledgementsApplyOnlyToTheStateThatWasSent)
{
    auto r = row("ev", at(2026, 3, 10, 9), at(2026, 3, 10), 3);
    r->setExternalEventIdentifier("X");
    r->setNeedsSync(true);
    r->setSortOrderSync(qint16(EventSortOrderSync::pending));
    store.manager->save(SaveOrigin::cloud);
    const auto key = cloudKey(*r, Calendar::current());

    // Sent open, completed meanwhile: stays dirty.
    r->setCompletedAt(clock.now());
    repo.acknowledgeEventStateCommit(*r->id(), false, key, true);
    EXPECT_TRUE(r->needsSync());
    repo.acknowledgeEventStateCommit(*r->id(), true, QStringLiteral("other::2026-01-01"), true);
    EXPECT_TRUE(r->needsSync());
    repo.acknowledgeEventStateCommit(*r->id(), true, key, true);
    EXPECT_FALSE(r->needsSync());

    repo.acknowledgeEventSortOrders(*r->id(), 2, key, true);
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::pending);
    repo.acknowledgeEventSortOrders(*r->id(), 3, key, false);
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::synced);
    EXPECT_FALSE(store.context().hasChanges());
}

TEST_F(EventStateTest, CarryOverFollowsEditsWithinTheDay)
{
    auto r = row("ev", at(2026, 3, 10, 10), at(2026, 3, 10));
    r->setExternalEventIdentifier("X");
    r->setCompletedAt(clock.now());
    r->setSortOrderSync(qint16(EventSortOrderSync::synced));
    store.manager->save(SaveOrigin::cloud);

    // Title only; next day; both give false and change nothing.
    EXPECT_FALSE(repo.carryOverEventState("ev", at(2026, 3, 10, 10), "ev", at(2026, 3, 10, 10, 0, 0.5), "X", "T", calendar));
    EXPECT_FALSE(repo.carryOverEventState("ev", at(2026, 3, 10, 10), "ev", at(2026, 3, 11, 10), "X", "T", calendar));
    EXPECT_EQ(r->eventStartTime(), at(2026, 3, 10, 10));

    // 10:00 → 14:00: the UTC date stays, so nothing is marked for sync.
    EXPECT_TRUE(repo.carryOverEventState("ev", at(2026, 3, 10, 10), "ev", at(2026, 3, 10, 14), std::nullopt, "T", calendar));
    EXPECT_EQ(r->eventStartTime(), at(2026, 3, 10, 14));
    EXPECT_FALSE(r->needsSync());
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::synced);
    EXPECT_EQ(store.manager->eventStateGeneration(), 1);
    EXPECT_FALSE(store.context().hasChanges());

    // 14:00 → 01:00 moves the UTC date back a day: the key changes.
    EXPECT_TRUE(repo.carryOverEventState("ev", at(2026, 3, 10, 14), "ev", at(2026, 3, 10, 1), std::nullopt, std::nullopt, calendar));
    EXPECT_TRUE(r->needsSync());
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::pending);

    // The edited occurrence already owns a row.
    row("ev", at(2026, 3, 10, 16), at(2026, 3, 10));
    EXPECT_FALSE(repo.carryOverEventState("ev", at(2026, 3, 10, 1), "ev", at(2026, 3, 10, 16), std::nullopt, std::nullopt, calendar));
}

TEST_F(EventStateTest, FollowingAMoveAdoptsAnArrivedCloudRow)
{
    auto r = row("ev", at(2026, 3, 10, 10), at(2026, 3, 10), 8);
    r->setExternalEventIdentifier("X");
    r->setCompletedAt(clock.now());
    auto arrived = cloudRow("X", utcMidnight(2026, 3, 11));
    arrived->setSortOrder(3);
    arrived->setSortOrderSync(qint16(EventSortOrderSync::synced));
    store.manager->save(SaveOrigin::cloud);

    EXPECT_TRUE(repo.followMovedEvent(*r, at(2026, 3, 11, 10), at(2026, 3, 11, 12), calendar));
    EXPECT_FALSE(r->completedAt().has_value()); // the arrived row was open
    EXPECT_EQ(r->sortOrder(), 3);
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::synced);
    EXPECT_FALSE(r->needsSync());
    EXPECT_TRUE(arrived->isDeleted());
    EXPECT_FALSE(repo.followMovedEvent(*r, at(2026, 3, 11, 10), at(2026, 3, 11), calendar));
}

TEST_F(EventStateTest, AdoptingAnExternalIdentifier)
{
    auto r = row("ev", at(2026, 3, 10, 10), at(2026, 3, 10));
    r->setSortOrderSync(qint16(EventSortOrderSync::unsendable));
    EXPECT_TRUE(repo.adoptExternalEventIdentifier("X", *r, true));
    EXPECT_FALSE(r->needsSync());
    EXPECT_EQ(sortOrderSyncOf(*r), EventSortOrderSync::pending);
    EXPECT_FALSE(repo.adoptExternalEventIdentifier("Y", *r, true));
    EXPECT_EQ(r->externalEventIdentifier(), QStringLiteral("X"));
}

TEST_F(EventStateTest, DuplicateRowsMergeIntoOneKeeper)
{
    const Date start = at(2026, 3, 10, 10);
    auto a = row("ev", start, at(2026, 3, 10), 5);
    auto b = row("ev", start, at(2026, 3, 10), 2);
    auto c = row("ev", start, at(2026, 3, 10), 2);
    c->setExternalEventIdentifier("X");
    auto kept = repo.reconcileEventStates({a, b, c});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front(), b);
    EXPECT_EQ(b->externalEventIdentifier(), QStringLiteral("X"));
    EXPECT_TRUE(a->isDeleted() || !a->context());

    auto d = row("ev2", start, at(2026, 3, 10), 5);
    d->setCompletedAt(clock.now());
    auto e = row("ev2", start, at(2026, 3, 10), 1);
    EXPECT_EQ(repo.reconcileEventStates({d, e}), std::vector<Row<CDEventState>>{d});

    // A duplicate whose pending change disagrees with the keeper's completion: the keeper's state stands.
    auto keeper = row("ev3", start, at(2026, 3, 10), 4);
    auto dup = row("ev3", start, at(2026, 3, 10), 1);
    keeper->setCompletedAt(clock.now());
    dup->setNeedsSync(true);
    EXPECT_EQ(repo.reconcileEventStates({dup, keeper}), std::vector<Row<CDEventState>>{keeper});
    EXPECT_FALSE(keeper->needsSync());
    EXPECT_EQ(keeper->completedAt(), clock.now());
}

TEST_F(EventStateTest, MonthFactsSkipRowsWithoutIdentifierOrDay)
{
    auto laterDay = row("a", at(2026, 3, 8, 9), at(2026, 3, 9, 23, 30), 3);
    laterDay->setCompletedAt(clock.now());
    row("", at(2026, 3, 10, 9), at(2026, 3, 10));
    row("c", at(2026, 3, 10, 9), std::nullopt);
    const auto facts = repo.eventStateFacts(calendar).value();
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts.front().eventIdentifier, QStringLiteral("a"));
    EXPECT_EQ(facts.front().eventDay, at(2026, 3, 10));
    EXPECT_EQ(facts.front().sortOrder, 3);
    EXPECT_TRUE(facts.front().isCompleted);
}

TEST_F(EventStateTest, CommitSelections)
{
    auto dirty = row("a", at(2026, 3, 10, 9), at(2026, 3, 10));
    dirty->setNeedsSync(true);
    auto pending = row("b", at(2026, 3, 10, 9), at(2026, 3, 10));
    pending->setSortOrderSync(qint16(EventSortOrderSync::pending));
    auto unsendable = row("c", at(2026, 3, 10, 9), at(2026, 3, 10));
    unsendable->setSortOrderSync(qint16(EventSortOrderSync::unsendable));
    auto deleted = row("d", at(2026, 3, 10, 9), at(2026, 3, 10));
    deleted->setNeedsSync(true);
    deleted->setMarkedAsDeleted(true);
    auto deletedPending = row("e", at(2026, 3, 10, 9), at(2026, 3, 10));
    deletedPending->setSortOrderSync(qint16(EventSortOrderSync::pending));
    deletedPending->setMarkedAsDeleted(true);

    const auto ids = [](const std::vector<Row<CDEventState>>& rows) {
        QSet<QString> out;
        for (const auto& r : rows)
            out.insert(*r->eventIdentifier());
        return out;
    };
    EXPECT_EQ(ids(repo.eventStatesToCommit().value()), (QSet<QString>{"a", "b"}));
    EXPECT_EQ(ids(repo.unsendableEventStates().value()), (QSet<QString>{"c"}));
    EXPECT_EQ(ids(repo.pendingEventStateDeletes().value()), (QSet<QString>{"d"}));
}
