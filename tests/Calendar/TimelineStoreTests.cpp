#include "TimelineTestSupport.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Store/StoreContext.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Models/DayHelpers.h"

namespace tev::timelinetest {
namespace {

void post(const char* name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

TEST_F(TimelineStoreTest, TheRingWidensAroundTheNeedleInsideTheReach)
{
    struct Case {
        std::optional<MacTimelineReach> reach;
        std::vector<Date> ring;
    };
    std::vector<Date> unbounded;
    for (int i = 1; i <= 11; ++i) {
        unbounded.push_back(*Calendar::current().date(CalendarComponent::month, i, month(2025, 3)));
        unbounded.push_back(*Calendar::current().date(CalendarComponent::month, -i, month(2025, 3)));
    }
    const std::vector<Case> cases{
        {std::nullopt, unbounded},
        {MacTimelineReach{at(2025, 1, 10), at(2025, 6, 20)},
         {month(2025, 4), month(2025, 2), month(2025, 5), month(2025, 1), month(2025, 6)}},
        // A reach from the first of a month takes that month; one ending on a month's first too.
        {MacTimelineReach{at(2025, 2, 1), at(2025, 4, 1)}, {month(2025, 4), month(2025, 2)}},
    };
    for (const auto& c : cases) {
        fresh();
        store->setReach(c.reach);
        store->hold();
        store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
        EXPECT_EQ(store->queue().ring, c.ring);
        EXPECT_EQ(store->loadingMonth(), month(2025, 3)); // the needle's month is read first
        EXPECT_EQ(unbounded.front(), month(2025, 4));
        EXPECT_EQ(unbounded.back(), month(2024, 4));
    }
}

TEST_F(TimelineStoreTest, TheNeedlesMonthIsReadFirstThenTheSpanFromTheNearest)
{
    store->hold();
    store->moveNeedle(at(2025, 1, 1), at(2025, 12, 31), at(2025, 6, 15));
    EXPECT_EQ(store->loadingMonth(), month(2025, 6));
    // Only the six newest wishes stay; they are read from the end.
    EXPECT_EQ(store->queue().wanted,
              (std::vector<Date>{month(2025, 9), month(2025, 4), month(2025, 8), month(2025, 5), month(2025, 7)}));
    fake.executor.drain();

    // Another day of a month whose neighbours are read changes nothing; a new month while
    // turning queues it and its neighbours but no ring.
    const auto reads = fake.monthReads.size();
    store->followNeedle(at(2025, 6, 20));
    EXPECT_FALSE(store->loadingMonth());
    EXPECT_EQ(fake.monthReads.size(), reads);
    store->setTurning(true);
    store->followNeedle(at(2027, 3, 2));
    EXPECT_TRUE(store->queue().ring.empty());
    EXPECT_EQ(store->loadingMonth(), month(2027, 3));
    EXPECT_EQ(store->queue().wanted.back(), month(2027, 2));
}

TEST_F(TimelineStoreTest, TheEventsApartSettingRenewsThePreviewsOnlyWhenItChanges)
{
    setSeparatesEventsFromTodos(false);
    store->hold();
    store->dayPreview(at(2025, 3, 5));
    const int generation = store->generation();
    post(NotificationNames::TevDayPlanLayoutChanged);
    EXPECT_EQ(store->generation(), generation);
    EXPECT_EQ(store->previewCount(), 1u);
    setSeparatesEventsFromTodos(true);
    EXPECT_EQ(store->generation(), generation + 1);
    EXPECT_EQ(store->previewCount(), 0u);
    EXPECT_TRUE(store->dayPreview(at(2025, 3, 5)).separated);
    setSeparatesEventsFromTodos(false);
}

TEST_F(TimelineStoreTest, HoldsNestAndTheLastReleaseStops)
{
    store->hold();
    store->hold();
    EXPECT_TRUE(store->isWatching());
    store->release();
    EXPECT_EQ(store->holders(), 1);
    EXPECT_FALSE(store->isStopped());
    EXPECT_TRUE(store->isWatching());
    store->release();
    EXPECT_TRUE(store->isStopped());
    EXPECT_FALSE(store->isWatching());
    store->release();
    EXPECT_EQ(store->holders(), 0);

    // Stopped, a calendar change is not heard; the next hold reads the months again.
    fake.addEvent(QStringLiteral("swim"), at(2025, 3, 7, 9), at(2025, 3, 7, 10));
    const int epoch = store->eventsEpoch();
    post(NotificationNames::CalendarEventsChanged);
    EXPECT_EQ(store->eventsEpoch(), epoch);
    store->hold();
    EXPECT_EQ(store->eventsEpoch(), epoch + 1);
}

TEST_F(TimelineStoreTest, AZoneChangeWhileReleasedResetsAtTheNextHold)
{
    fake.addEvent(QStringLiteral("swim"), at(2025, 3, 7, 9), at(2025, 3, 7, 10));
    store->setReach(MacTimelineReach{at(2025, 3, 1), at(2025, 3, 31)});
    store->hold();
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    ASSERT_TRUE(store->months().contains(month(2025, 3)));
    store->release();
    {
        ScopedTimeZoneOverride tokyo(TimeZone::fromIdentifier(QStringLiteral("Asia/Tokyo")).value());
        const int generation = store->generation();
        store->hold();
        EXPECT_EQ(store->generation(), generation + 1);
        EXPECT_TRUE(store->months().empty());
        fake.executor.drain();
        EXPECT_TRUE(store->months().contains(timelineMonthStart(at(2025, 3, 5), Calendar::current())));
        store->release();
    }
    // Back in Berlin the next hold resets again; after that an unchanged zone only makes the
    // months stale.
    store->hold();
    fake.executor.drain();
    store->release();
    const int epoch = store->eventsEpoch();
    store->hold();
    EXPECT_EQ(store->eventsEpoch(), epoch + 1);
    EXPECT_TRUE(store->months().contains(month(2025, 3)));
    EXPECT_FALSE(store->isMonthCurrent(month(2025, 3)));
}

TEST_F(TimelineStoreTest, AMonthReadAgainUnchangedKeepsThePreviewsAndTheGeneration)
{
    fake.addEvent(QStringLiteral("swim"), at(2025, 3, 7, 9), at(2025, 3, 7, 10));
    store->setReach(MacTimelineReach{at(2025, 3, 1), at(2025, 3, 31)});
    store->hold();
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    store->dayPreview(at(2025, 3, 7));
    ASSERT_EQ(store->previewCount(), 1u);

    // A pause and a new hold make the month stale (and read the states again); the month read
    // again as it was leaves the previews and the generation as they were.
    store->release();
    store->hold();
    fake.executor.drain();
    EXPECT_FALSE(store->isMonthCurrent(month(2025, 3)));
    store->dayPreview(at(2025, 3, 7));
    const int generation = store->generation();
    const auto reads = fake.monthReads.size();
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    EXPECT_EQ(fake.monthReads.size(), reads + 1);
    EXPECT_TRUE(store->isMonthCurrent(month(2025, 3)));
    EXPECT_EQ(store->generation(), generation);
    EXPECT_EQ(store->previewCount(), 1u);

    // Read again with an event more, the previews go and the generation moves on.
    fake.addEvent(QStringLiteral("run"), at(2025, 3, 8, 9), at(2025, 3, 8, 10));
    store->eventsChanged();
    fake.executor.drain();
    EXPECT_GT(store->generation(), generation);
    EXPECT_EQ(store->previewCount(), 0u);
    EXPECT_EQ(store->dayCounts().at(at(2025, 3, 8)), 1);
}

TEST_F(TimelineStoreTest, MonthsBeyondTwentyFourLetTheirEventsGoButKeepTheirMarks)
{
    fake.addEvent(QStringLiteral("far"), at(2024, 4, 10, 9), at(2024, 4, 10, 10));
    store->hold();
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    EXPECT_EQ(store->months().size(), 23u); // March and its ring of 22
    ASSERT_TRUE(store->events(at(2024, 4, 10)));
    EXPECT_EQ(store->events(at(2024, 4, 10))->size(), 1u);

    // Moving to June asks for March to May 2026: the 25th month read lets go of April 2024.
    store->moveNeedle(at(2025, 6, 5), at(2025, 6, 5), at(2025, 6, 5));
    fake.executor.runQueued(); // March 2026: 24 months hold events
    EXPECT_TRUE(store->events(at(2024, 4, 10)));
    fake.executor.runQueued(); // April 2026
    EXPECT_FALSE(store->events(at(2024, 4, 10)));
    EXPECT_TRUE(store->markedDays().contains(at(2024, 4, 10)));
    EXPECT_EQ(store->dayCounts().at(at(2024, 4, 10)), 1);
    // Its month is read again when it comes up.
    EXPECT_FALSE(store->isMonthCurrent(month(2024, 4)));
}

TEST_F(TimelineStoreTest, ReadsLandingAfterSignOutOrAnEventsChangeDoNothing)
{
    fake.addEvent(QStringLiteral("swim"), at(2025, 3, 7, 9), at(2025, 3, 7, 10));
    fake.rows.push_back(MacTimelineStateRow{0, QStringLiteral("swim"), std::nullopt, at(2025, 3, 7), at(2025, 3, 7, 9), 0,
                                            at(2025, 3, 7, 10), false, EventSortOrderSync::local});
    store->hold();
    store->setLatestTodos({todo(QStringLiteral("Buy stamps"), at(2025, 3, 6, 8))}, 1);
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    const int generation = store->generation();
    store->forgetAccount();
    EXPECT_EQ(store->generation(), generation + 1);
    fake.executor.runQueued();
    EXPECT_TRUE(store->months().empty());
    EXPECT_FALSE(store->todoIndex());
    EXPECT_FALSE(store->stateIndex());
    EXPECT_TRUE(store->markedDays().empty());
    EXPECT_EQ(store->generation(), generation + 1);

    // An events change while March is read: the read stores nothing, March is read again.
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.monthReads.clear();
    store->eventsChanged();
    EXPECT_FALSE(store->months().contains(month(2025, 3)));
    fake.executor.runQueued(); // the old read lands, the next starts
    EXPECT_FALSE(store->months().contains(month(2025, 3)));
    fake.executor.runQueued();
    ASSERT_TRUE(store->months().contains(month(2025, 3)));
    EXPECT_EQ(store->months().at(month(2025, 3)).epoch, store->eventsEpoch());
    EXPECT_EQ(std::count(fake.monthReads.begin(), fake.monthReads.end(), month(2025, 3)), 2);
}

TEST_F(TimelineStoreTest, ChangesDuringATurnWaitAndEndInOneResetAfterTheHeldIndexes)
{
    store->hold();
    store->setLatestTodos({todo(QStringLiteral("one"), at(2025, 3, 5, 8))}, 1);
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    store->setLatestTodos({todo(QStringLiteral("one"), at(2025, 3, 5, 8)), todo(QStringLiteral("two"), at(2025, 3, 6))}, 2);
    store->setTurning(true);
    fake.executor.runQueued(); // the to-do index of revision 2 lands during the turn
    EXPECT_EQ(store->todoIndex()->revision, 1);

    const int epoch = store->eventsEpoch();
    const auto months = store->months().size();
    post(NotificationNames::CalendarEventsChanged);
    NotificationCenter::defaultCenter().post(MacOpenDayObserver::timeZoneChangedNotification);
    EXPECT_EQ(store->eventsEpoch(), epoch);
    EXPECT_EQ(store->months().size(), months);

    int installedRevision = 0;
    QObject::connect(store.get(), &MacTimelineStore::generationChanged, store.get(), [&] {
        if (installedRevision == 0 && store->todoIndex())
            installedRevision = store->todoIndex()->revision;
    });
    store->setTurning(false);
    EXPECT_EQ(installedRevision, 2); // the held index came first
    EXPECT_EQ(store->eventsEpoch(), epoch + 1); // one reset, no separate events change
    EXPECT_TRUE(store->months().empty());
    EXPECT_EQ(store->loadingMonth(), month(2025, 3));
    store->setTurning(false);
    EXPECT_EQ(store->eventsEpoch(), epoch + 1);
}

TEST_F(TimelineStoreTest, TheSixtyFifthPreviewEmptiesTheCache)
{
    store->hold();
    for (int i = 0; i < 64; ++i)
        store->dayPreview(at(2025, 1, 1).addingSeconds(86400.0 * i + 3600));
    EXPECT_EQ(store->previewCount(), 64u);
    store->dayPreview(at(2025, 1, 1, 15)); // cached: no change
    EXPECT_EQ(store->previewCount(), 64u);
    store->dayPreview(at(2025, 6, 1));
    EXPECT_EQ(store->previewCount(), 1u);
}

TEST_F(TimelineStoreTest, AFailedStateOrOrderReadKeepsTheIndexAndStaysOwed)
{
    const Todo stamps = todo(QStringLiteral("Buy stamps"), at(2025, 3, 5, 8), 0, true);
    fake.orders.insert(stamps.id, 5);
    fake.rows.push_back(MacTimelineStateRow{0, QStringLiteral("swim"), std::nullopt, at(2025, 3, 5), at(2025, 3, 5, 9), 2,
                                            at(2025, 3, 5, 10), false, EventSortOrderSync::local});
    store->hold();
    store->setLatestTodos({stamps}, 1);
    fake.executor.drain();
    ASSERT_TRUE(store->stateIndex());
    EXPECT_EQ(store->doneFigures(at(2025, 3, 5)), (MacTimelineStore::DoneFigures{1, 1, 2}));

    fake.statesFail = true;
    fake.ordersFail = true;
    const int reads = fake.stateReads;
    post(NotificationNames::EventStatesChanged);
    store->setLatestTodos({stamps}, 2);
    fake.executor.drain();
    EXPECT_EQ(fake.stateReads, reads + 1); // no loop of failing reads
    EXPECT_EQ(store->stateIndex()->doneTotal, 1);
    EXPECT_EQ(store->doneFigures(at(2025, 3, 5)), (MacTimelineStore::DoneFigures{1, 1, 2}));
    EXPECT_TRUE(store->statesOwed());
    EXPECT_EQ(store->todoIndex()->revision, 2);
    EXPECT_EQ(store->todoIndex()->sortOrders.value(stamps.id), 5);
    EXPECT_TRUE(store->todosOwed());

    // The next change notice reads again.
    fake.statesFail = false;
    fake.rows.clear();
    post(NotificationNames::EventStatesChanged);
    fake.executor.drain();
    EXPECT_EQ(store->stateIndex()->doneTotal, 0);
    EXPECT_FALSE(store->statesOwed());
}

TEST_F(TimelineStoreTest, AFailedCalendarReadStoresNothingAndIsNotRetriedInItsEpoch)
{
    fake.addEvent(QStringLiteral("swim"), at(2025, 3, 7, 9), at(2025, 3, 7, 10));
    store->setReach(MacTimelineReach{at(2025, 3, 1), at(2025, 3, 31)});
    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::failing);
    store->hold();
    store->moveNeedle(at(2025, 3, 5), at(2025, 3, 5), at(2025, 3, 5));
    fake.executor.drain();
    EXPECT_FALSE(store->months().contains(month(2025, 3)));
    EXPECT_FALSE(store->loadingMonth());
    EXPECT_FALSE(store->dayPreview(at(2025, 3, 7)).eventsKnown);
    EXPECT_TRUE(store->markedDays().empty());
    const auto marchReads = [&] { return std::count(fake.monthReads.begin(), fake.monthReads.end(), month(2025, 3)); };
    EXPECT_EQ(marchReads(), 1);
    store->followNeedle(at(2025, 3, 20));
    store->moveNeedle(at(2025, 3, 20), at(2025, 3, 20), at(2025, 3, 20));
    fake.executor.drain();
    EXPECT_EQ(marchReads(), 1);

    // The next epoch reads it; a later failure keeps the stale month's events.
    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::ready);
    store->eventsChanged();
    fake.executor.drain();
    ASSERT_TRUE(store->events(at(2025, 3, 7)));
    EXPECT_TRUE(store->dayPreview(at(2025, 3, 7)).eventsKnown);
    EXPECT_TRUE(store->markedDays().contains(at(2025, 3, 7)));
    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::failing);
    store->eventsChanged();
    fake.executor.drain();
    ASSERT_TRUE(store->events(at(2025, 3, 7)));
    EXPECT_EQ(store->events(at(2025, 3, 7))->size(), 1u);
    EXPECT_TRUE(store->markedDays().contains(at(2025, 3, 7)));
}

TEST_F(TimelineStoreTest, EventDaysOfAMonthKeepTheMonthAndRenewItsPreviews)
{
    fake.addEvent(QStringLiteral("fair"), at(2025, 5, 9, 9), at(2025, 5, 9, 10));
    const auto before = store->dayPreview(at(2025, 5, 9));
    EXPECT_FALSE(before.eventsKnown);
    std::optional<std::set<Date>> days;
    store->eventDays(month(2025, 5), month(2025, 6), Calendar::current(), [&](std::set<Date> found) { days = found; });
    fake.executor.drain();
    ASSERT_TRUE(days);
    EXPECT_EQ(*days, std::set<Date>{at(2025, 5, 9)});
    const auto after = store->dayPreview(at(2025, 5, 9));
    EXPECT_TRUE(after.eventsKnown);
    EXPECT_TRUE(after.hasEventRow());

    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::failing);
    days.reset();
    store->eventDays(month(2025, 7), month(2025, 8), Calendar::current(), [&](std::set<Date> found) { days = found; });
    fake.executor.drain();
    ASSERT_TRUE(days);
    EXPECT_TRUE(days->empty());
    EXPECT_FALSE(store->months().contains(month(2025, 7)));
}

TEST_F(TimelineStoreTest, PlannedDayFindsTheNearestToDoOrEvent)
{
    struct Case {
        std::optional<Date> event;
        Date todoDay;
        std::optional<Date> expected;
    };
    const std::vector<Case> cases{
        {at(2025, 3, 11, 9), at(2025, 3, 12), at(2025, 3, 11)},
        {at(2025, 3, 12, 9), at(2025, 3, 12), at(2025, 3, 12)},
        {at(2025, 4, 2, 9), at(2025, 4, 20), at(2025, 4, 2)},
    };
    for (const auto& c : cases) {
        fresh();
        if (c.event)
            fake.addEvent(QStringLiteral("event"), *c.event, c.event->addingSeconds(3600));
        store->hold();
        store->setLatestTodos({todo(QStringLiteral("todo"), c.todoDay.addingSeconds(3600 * 8))}, 1);
        fake.executor.drain();
        std::optional<std::optional<Date>> found;
        store->plannedDay(at(2025, 3, 10), true, MacTimelineReach{at(2024, 1, 1), at(2026, 12, 31)},
                          [&](std::optional<Date> day) { found = day; });
        fake.executor.drain();
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, c.expected);
    }
    // Backward from the reach's first day: nothing.
    std::optional<std::optional<Date>> found;
    store->plannedDay(at(2024, 1, 1), false, MacTimelineReach{at(2024, 1, 1), at(2026, 12, 31)},
                      [&](std::optional<Date> day) { found = day; });
    fake.executor.drain();
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
}

TEST_F(TimelineStoreTest, SavesOfStatesAndToDosRebuildTheirIndexes)
{
    StoreChangeSet changes;
    changes.updated.push_back(StoreObjectRef{QStringLiteral("CDEventState"), 1, std::nullopt, {}});
    EXPECT_EQ(MacTimelineStore::savedEntityFlags(changes), std::make_pair(true, false));
    changes.inserted.push_back(StoreObjectRef{QStringLiteral("CDTodo"), 2, std::nullopt, {}});
    EXPECT_EQ(MacTimelineStore::savedEntityFlags(changes), std::make_pair(true, true));

    store->hold();
    fake.executor.drain();
    const int reads = fake.stateReads;
    store->storeDidSave(false, true); // no to-do list yet: nothing
    EXPECT_TRUE(fake.executor.jobs.empty());
    store->storeDidSave(true, false);
    fake.executor.drain();
    EXPECT_EQ(fake.stateReads, reads + 1);
}

} // namespace
} // namespace tev::timelinetest
