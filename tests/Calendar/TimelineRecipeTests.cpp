#include "Platform/Calendar/InMemoryCalendarStore.h"
#include "Platform/Store/StoreContainer.h"
#include "Platform/Store/StoreReader.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Calendar/MacTimelineSources.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventStateRepository.h"
#include "tests/Calendar/TimelineTestSupport.h"
#include "tests/Store/TodoStoreTestSupport.h"

#include <QFile>

namespace tev::storetest {
namespace {

// The day's stored event states through the timeline's own read, placed by the recipe, against
// what the day list's preparation writes for the same rows.
class TimelineRecipe : public TodoStoreTest {
protected:
    InMemoryCalendarStore calendar;
    DayOrderStore days{*fixture.manager, &calendar};
    std::vector<CalendarEvent> events;

    void addEvent(const QString& id, Date start, bool allDay = false, std::optional<QString> external = std::nullopt)
    {
        CalendarEvent e;
        e.id = id;
        e.title = id;
        e.startDate = start;
        e.endDate = allDay ? start.addingSeconds(86400) : start.addingSeconds(1800);
        e.isAllDay = allDay;
        e.calendarItemExternalIdentifier = external;
        calendar.add(CalendarStoreEvent{id, id, start, e.endDate, allDay, external, false, {}, false});
        events.push_back(e);
    }
    void addState(std::optional<QString> id, std::optional<Date> start, std::int32_t order,
                  std::optional<Date> done = std::nullopt, std::optional<QString> external = std::nullopt,
                  EventSortOrderSync sync = EventSortOrderSync::local)
    {
        auto row = context().insert<CDEventState>();
        row->setId(Uuid::create());
        if (id)
            row->setEventIdentifier(*id);
        if (external)
            row->setExternalEventIdentifier(*external);
        row->setEventDate(at(2025, 3, 5));
        if (start)
            row->setEventStartTime(*start);
        row->setSortOrder(order);
        row->setCompletedAt(done);
        row->setSortOrderSync(qint16(sync));
        row->setLastModified(clock.now());
        row->setNeedsSync(false);
        row->setMarkedAsDeleted(false);
    }
    std::vector<MacTimelineStateRow> storedRows()
    {
        fixture.manager->save(SaveOrigin::local);
        auto reader = fixture.manager->persistentContainer().makeReader();
        EXPECT_TRUE(reader);
        auto rows = MacTimelineSources::readStateRows(*reader.value());
        EXPECT_TRUE(rows);
        return rows.value();
    }
    static CalendarEventSnapshot snapshot(const CalendarEvent& e)
    {
        return CalendarEventSnapshot{e.id, e.title, e.startDate, e.endDate, e.isAllDay, e.isDetached,
                                     e.calendarItemExternalIdentifier};
    }
    // Order and completion the day list's preparation leaves for each event.
    std::vector<MacTimelinePlanRecipe::Placed> prepared()
    {
        EXPECT_TRUE(days.prepareEvents(at(2025, 3, 5), events));
        const auto rows = EventStateRepository(*fixture.manager).eventStates(at(2025, 3, 5), Calendar::current()).value();
        std::vector<MacTimelinePlanRecipe::Placed> result;
        for (const auto& e : events) {
            MacTimelinePlanRecipe::Placed placed;
            for (const auto& row : rows)
                if (!row->markedAsDeleted() && row->eventIdentifier() == e.id && row->eventStartTime() == e.startDate) {
                    placed = {row->sortOrder(), row->completedAt()};
                    break;
                }
            result.push_back(placed);
        }
        return result;
    }
};

TEST_F(TimelineRecipe, PlacesEventsAsTheDayListPreparesThem)
{
    addTodo(QStringLiteral("todo"), at(2025, 3, 5, 8), 3);
    addEvent(QStringLiteral("exact"), at(2025, 3, 5, 9));
    addState(QStringLiteral("exact"), at(2025, 3, 5, 9), 4, at(2025, 3, 5, 9, 30));
    addEvent(QStringLiteral("moved"), at(2025, 3, 5, 11));
    addState(QStringLiteral("moved"), at(2025, 3, 5, 10), 2);
    addEvent(QStringLiteral("dup"), at(2025, 3, 5, 13));
    addState(QStringLiteral("dup"), at(2025, 3, 5, 13), 6);
    addState(QStringLiteral("dup"), at(2025, 3, 5, 13), 1, at(2025, 3, 5, 13, 30));
    addEvent(QStringLiteral("renamed-new"), at(2025, 3, 5, 15), false, QStringLiteral("ext-r"));
    addState(QStringLiteral("renamed-old"), at(2025, 3, 5, 15), 8, std::nullopt, QStringLiteral("ext-r"));
    addEvent(QStringLiteral("seeded"), at(2025, 3, 5, 16), false, QStringLiteral("ext-s"));
    addState(std::nullopt, at(2025, 3, 5, 16), 5, at(2025, 3, 5, 16, 30), QStringLiteral("ext-s"),
             EventSortOrderSync::synced);
    addEvent(QStringLiteral("new"), at(2025, 3, 5, 10, 30));
    addEvent(QStringLiteral("holiday"), at(2025, 3, 5), true);

    const auto rows = storedRows();
    const auto index = MacTimelineStateIndex::build(rows, Calendar::current());
    std::vector<CalendarEventSnapshot> snapshots;
    for (const auto& e : events)
        snapshots.push_back(snapshot(e));
    const auto placed = MacTimelinePlanRecipe::place(snapshots, *index.rows(at(2025, 3, 5)), index.seedsByDay, {3},
                                                     at(2025, 3, 5), Calendar::current());
    using Placed = MacTimelinePlanRecipe::Placed;
    const std::vector<Placed> expected{
        {4, at(2025, 3, 5, 9, 30)},  // exact key
        {2, std::nullopt},           // moved: the nearest state of its identifier
        {1, at(2025, 3, 5, 13, 30)}, // duplicates: the done one wins
        {8, std::nullopt},           // the calendar gave it a new identifier
        {5, at(2025, 3, 5, 16, 30)}, // seeded from another device, synced order kept
        {2, std::nullopt},           // new timed: the smallest order of the open events after it
        {9, std::nullopt},           // new all-day: after everything on the day
    };
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(placed, prepared());

    // Nothing was written by the recipe: the same rows place the same way again.
    EXPECT_TRUE(MacTimelinePlanRecipe::place({}, rows, index.seedsByDay, {}, at(2025, 3, 5), Calendar::current()).empty());
}

TEST_F(TimelineRecipe, StateRowsReadFromTheStoreFile)
{
    addState(QStringLiteral("a"), at(2025, 3, 5, 9), 2, std::nullopt, std::nullopt, EventSortOrderSync(7));
    auto undated = context().insert<CDEventState>();
    undated->setId(Uuid::create());
    undated->setEventIdentifier(QStringLiteral("undated"));
    undated->setMarkedAsDeleted(false);
    addState(QStringLiteral("b"), std::nullopt, -1, std::nullopt, QStringLiteral("ext"), EventSortOrderSync::unsendable);
    auto deleted = context().insert<CDEventState>();
    deleted->setId(Uuid::create());
    deleted->setEventDate(at(2025, 3, 5));
    deleted->setMarkedAsDeleted(true);
    auto rows = storedRows();
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.ordinal < y.ordinal; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ordinal, 0);
    EXPECT_EQ(rows[1].ordinal, 1);
    for (const auto& row : rows) {
        if (row.identifier == QStringLiteral("a")) {
            EXPECT_EQ(row.sortOrderSync, EventSortOrderSync::local);
            EXPECT_EQ(row.sortOrder, 2);
            EXPECT_EQ(row.eventStartTime, at(2025, 3, 5, 9));
        } else {
            EXPECT_EQ(row.sortOrderSync, EventSortOrderSync::unsendable);
            EXPECT_EQ(row.externalIdentifier, QStringLiteral("ext"));
            EXPECT_FALSE(row.eventStartTime);
        }
    }
}

TEST_F(TimelineRecipe, AStoreFileThatCannotBeReadKeepsTheInstalledStateIndex)
{
    addEvent(QStringLiteral("exact"), at(2025, 3, 5, 9));
    addState(QStringLiteral("exact"), at(2025, 3, 5, 9), 4, at(2025, 3, 5, 9, 30));
    fixture.manager->save(SaveOrigin::local);
    timelinetest::ManualExecutor executor;
    StoreContainer& container = fixture.manager->persistentContainer();
    MacTimelineSources sources = MacTimelineSources::live(&calendar, container);
    sources.run = [&executor](MacTimelinePriority priority, std::function<void()> work) {
        executor.add(priority, std::move(work));
    };
    MacTimelineStore timeline(sources);
    timeline.hold();
    executor.drain();
    ASSERT_TRUE(timeline.stateIndex());
    EXPECT_EQ(timeline.doneFigures(at(2025, 3, 5)).eventsDone, 1);

    const auto path = container.storePath();
    const QString garbage = fixture.dir.filePath(QStringLiteral("garbage.sqlite"));
    fixture.writeFile(garbage, "not a store\n");
    container.setStorePath(garbage);
    timeline.eventStatesChanged();
    executor.drain();
    container.setStorePath(path);
    EXPECT_EQ(timeline.doneFigures(at(2025, 3, 5)).eventsDone, 1);
    EXPECT_TRUE(timeline.statesOwed());
    EXPECT_TRUE(executor.jobs.empty());

    timeline.eventStatesChanged();
    executor.drain();
    EXPECT_FALSE(timeline.statesOwed());
    EXPECT_EQ(timeline.doneFigures(at(2025, 3, 5)).eventsDone, 1);
}

TEST_F(TimelineRecipe, NewOrdersCountFromTheDaysStatesAndToDos)
{
    using MacTimelinePlanRecipe::Slot;
    std::vector<Slot> slotList;
    for (const auto& [order, removed] : std::vector<std::pair<int, bool>>{{0, false}, {4, false}, {2, false}, {9, true}})
        slotList.push_back(Slot{std::nullopt, QStringLiteral("e"), std::nullopt, at(2025, 3, 5), at(2025, 3, 5, 9), order,
                             std::nullopt, false, EventSortOrderSync::local, removed});
    std::optional<std::int64_t> counter;
    EXPECT_EQ(MacTimelinePlanRecipe::nextOrder(at(2025, 3, 5), slotList, {1, 6}, Calendar::current(), counter), 7);
    EXPECT_EQ(MacTimelinePlanRecipe::nextOrder(at(2025, 3, 5), slotList, {1, 6}, Calendar::current(), counter), 8);
    std::optional<std::int64_t> empty;
    EXPECT_EQ(MacTimelinePlanRecipe::nextOrder(at(2025, 3, 5), {}, {}, Calendar::current(), empty), 0);
    EXPECT_EQ(MacTimelinePlanRecipe::nextOrder(at(2025, 3, 5), {}, {}, Calendar::current(), empty), 1);
}

TEST_F(TimelineRecipe, PicksTheSeedOfTheEventsDay)
{
    // A three-day event: the first day takes the row written for it; the third day the row
    // whose stored day lies two days after its start.
    const Date start = at(2025, 3, 5, 9);
    const QString ext = QStringLiteral("ext");
    std::vector<MacTimelineStateRow> rows;
    for (int day = 0; day < 3; ++day)
        rows.push_back(MacTimelineStateRow{day, std::nullopt, ext, start.addingSeconds(86400.0 * day - (day ? 0 : 3600)),
                                           start, 0, std::nullopt, false, EventSortOrderSync::local});
    EXPECT_EQ(MacTimelinePlanRecipe::pickSeedRow(rows, ext, at(2025, 3, 5), start, Calendar::current())->ordinal, 0);
    EXPECT_EQ(MacTimelinePlanRecipe::pickSeedRow(rows, ext, at(2025, 3, 7), start, Calendar::current())->ordinal, 2);
    // A stored start on the next UTC day does not match, though both fall on one day in Berlin.
    rows = {MacTimelineStateRow{0, std::nullopt, ext, at(2025, 3, 5), at(2025, 3, 5, 9), 0, std::nullopt, false,
                                EventSortOrderSync::local}};
    EXPECT_FALSE(MacTimelinePlanRecipe::pickSeedRow(rows, ext, at(2025, 3, 5), at(2025, 3, 5, 0, 30), Calendar::current()));
}

TEST_F(TimelineRecipe, ComposesThePlanAsTheDayShowsIt)
{
    const auto event = [](const QString& id, Date start, bool allDay = false) {
        return CalendarEventSnapshot{id, id, start, start.addingSeconds(allDay ? 86400 : 3600), allDay, false, std::nullopt};
    };
    Todo first;
    first.id = Uuid::create();
    first.title = QStringLiteral("first");
    first.dueDate = at(2025, 3, 5);
    first.sortOrder = 0;
    Todo last = first;
    last.id = Uuid::create();
    last.title = QStringLiteral("last");
    last.sortOrder = 2;
    last.isCompleted = true;
    const MacTimelineStateRow placedAtOne{0, QStringLiteral("meet"), std::nullopt, at(2025, 3, 5), at(2025, 3, 5, 9), 1,
                                          std::nullopt, false, EventSortOrderSync::local};
    MacTimelinePreviewInputs inputs;
    inputs.day = at(2025, 3, 5, 12);
    inputs.todos = {last, first};
    inputs.events = {event(QStringLiteral("meet"), at(2025, 3, 5, 9)), event(QStringLiteral("meet"), at(2025, 3, 5, 9)),
                     event(QStringLiteral("fair"), at(2025, 3, 5), true)};
    inputs.stateRows = {placedAtOne};
    inputs.eventsKnown = true;
    auto preview = MacTimelinePreviewComposer::compose(inputs, Calendar::current());
    const QString meet = MacTimelinePreviewComposer::eventId(inputs.events[0]);
    QStringList ids;
    std::vector<std::optional<int>> numbers;
    for (const auto& row : preview.plan) {
        ids.append(row.id);
        numbers.push_back(row.number);
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("todo-") + first.id.uuidString(), meet, meet + QStringLiteral("#1"),
                                QStringLiteral("todo-") + last.id.uuidString()}));
    EXPECT_EQ(numbers, (std::vector<std::optional<int>>{1, 2, 3, 4}));
    EXPECT_TRUE(preview.plan.back().isCompleted);
    EXPECT_TRUE(preview.record.empty());
    ASSERT_EQ(preview.allDay.size(), 1u);
    EXPECT_EQ(preview.allDay.front().title, QStringLiteral("fair"));
    EXPECT_TRUE(preview.hasTodoRow());
    EXPECT_TRUE(preview.hasEventRow());

    // Apart: the timed events are pinned above the to-dos and, as on the Day list, unnumbered.
    inputs.separated = true;
    preview = MacTimelinePreviewComposer::compose(inputs, Calendar::current());
    ASSERT_EQ(preview.pinned.size(), 2u);
    EXPECT_TRUE(preview.pinned.front().isPinned);
    EXPECT_EQ(preview.pinned.back().id, meet + QStringLiteral("#1"));
    EXPECT_FALSE(preview.pinned.front().number);
    ASSERT_EQ(preview.plan.size(), 2u);
    EXPECT_EQ(preview.plan.front().number, 1);
    EXPECT_TRUE(preview.plan.front().isTodo());
}

} // namespace
} // namespace tev::storetest
