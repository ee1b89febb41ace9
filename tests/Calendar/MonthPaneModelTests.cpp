#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Calendar/MacMonthPaneModel.h"
#include "TevMac/Day/EventTimeWording.h"
#include "tests/Day/DayPlanTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

namespace MonthPaneModelTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Month page's model over the plan fixture (Wednesday 2025-03-05 in Berlin, weeks from
// Sunday): March's grid runs from Sunday 23 February to Saturday 5 April.
class MonthPane : public DayPlanTest {
protected:
    std::unique_ptr<MacMonthPaneModel> model;
    bool separated = false;
    Date open = at(2025, 3, 5);

    void SetUp() override
    {
        DayPlanTest::SetUp();
        makeModel();
    }
    void makeModel()
    {
        MacMonthPaneModel::Dependencies deps;
        deps.calendar = calendar.get();
        deps.eventStates = &eventStateRows;
        deps.actions = actions.get();
        deps.todos = [this] { return todos.fetchTodos().valueOr({}); };
        deps.appDefaults = fixture.defaults.get();
        deps.separated = [this] { return separated; };
        deps.firstWeekday = [] { return 1; };
        deps.openDay = [this] { return open; };
        model = std::make_unique<MacMonthPaneModel>(deps, Calendar::current());
    }
    static void post(const char* name) { NotificationCenter::defaultCenter().post(QString::fromLatin1(name)); }
    QStringList lines(Date day) const
    {
        QStringList out;
        const auto found = model->cellEntries().find(day);
        if (found != model->cellEntries().end())
            for (const MacMonthEntry& line : found->second)
                out.append(line.title + (line.isCompleted ? QStringLiteral("✓") : QString()));
        return out;
    }
    int stateRows() { return int(storetest::rowsOnDisk(fixture.storePath(), QStringLiteral("CDEventState"))); }
};

TEST_F(MonthPane, IndexesTheGridWeeksWithSpillDays)
{
    addTodo("Before", at(2025, 2, 22, 9), 0);
    addTodo("Spill", at(2025, 2, 23, 9), 0);
    addTodo("Last", at(2025, 4, 5, 23), 0);
    addTodo("After", at(2025, 4, 6, 0), 0);
    addTodo("Second", at(2025, 3, 5, 9), 1);
    addTodo("FirstTie", at(2025, 3, 5, 9), 1);
    addTodo("Zero", at(2025, 3, 5, 9), 0);
    event("Trip", at(2025, 3, 10, 10), 50);
    event("Late", at(2025, 3, 6, 22), 2); // ends at midnight: not on the 7th
    model->shown();

    EXPECT_EQ(model->liveMonthRange(), std::make_pair(at(2025, 2, 23), at(2025, 4, 6)));
    EXPECT_FALSE(model->todosByDay().contains(at(2025, 2, 22)));
    EXPECT_TRUE(model->todosByDay().contains(at(2025, 2, 23)));
    EXPECT_TRUE(model->todosByDay().contains(at(2025, 4, 5)));
    EXPECT_FALSE(model->todosByDay().contains(at(2025, 4, 6)));
    EXPECT_EQ(lines(at(2025, 3, 5)), (QStringList{"Zero", "Second", "FirstTie"})) << "equal orders keep list order";
    for (const int day : {10, 11, 12})
        EXPECT_EQ(lines(at(2025, 3, day)), QStringList{"Trip"}) << day;
    EXPECT_TRUE(lines(at(2025, 3, 13)).isEmpty());
    EXPECT_EQ(lines(at(2025, 3, 6)), QStringList{"Late"});
    EXPECT_FALSE(model->eventsByDay().contains(at(2025, 3, 7)));
    // A timed event carried over from an earlier day shows no time there.
    EXPECT_TRUE(model->cellEntries().at(at(2025, 3, 10)).front().timeLabel);
    EXPECT_FALSE(model->cellEntries().at(at(2025, 3, 11)).front().timeLabel);

    // Without access the month still shows its to-dos, and reads no states.
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    calendar->recheckAccess();
    EXPECT_TRUE(model->eventsByDay().empty());
    EXPECT_TRUE(model->seedsByExternalId().empty());
    EXPECT_EQ(lines(at(2025, 3, 5)).size(), 3);
    EXPECT_EQ(stateRows(), 0);
}

TEST_F(MonthPane, CellLinesOrderAndCompletion)
{
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    const CalendarEvent reviewEvent = event("Review", at(2025, 3, 5, 8));
    CalendarStoreEvent holiday;
    holiday.identifier = QStringLiteral("Holiday");
    holiday.title = QStringLiteral("Holiday");
    holiday.start = at(2025, 3, 5);
    holiday.end = at(2025, 3, 6);
    holiday.isAllDay = true;
    holiday.calendarId = QStringLiteral("ro");
    calendarStore.add(holiday);
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    model->shown();
    const auto& day = model->cellEntries().at(at(2025, 3, 5));
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day.front().kind, MacMonthEntry::Kind::allDay);
    EXPECT_FALSE(day.front().isCompleted);
    EXPECT_EQ(day.front().order, 0);
    EXPECT_FALSE(day.front().timeLabel);
    EXPECT_TRUE(lines(at(2025, 3, 5)).contains("Standup✓"));
    const auto review = std::find_if(day.begin(), day.end(), [](const MacMonthEntry& e) { return e.title == "Review"; });
    EXPECT_EQ(review->tooltip, "Review\n" + eventTimeRangeText(reviewEvent) + QStringLiteral(" \u00B7 Home"));

    // Kept apart, the timed events are pinned and ranked by start, ahead of every to-do.
    separated = true;
    post(NotificationNames::SyncEntitiesChanged);
    EXPECT_EQ(lines(at(2025, 3, 5)), (QStringList{"Holiday", "Review", "Standup✓", "Alpha"}));
    const auto& apart = model->cellEntries().at(at(2025, 3, 5));
    EXPECT_TRUE(apart[1].isPinned);
    EXPECT_EQ(apart[1].order, 0);
    EXPECT_EQ(apart[2].order, 1);
    EXPECT_FALSE(apart[3].isPinned);

    // The day list: no all-day rows, pinned events unnumbered, the first to-do number 1.
    const MacMonthDayListContent list = model->dayList(at(2025, 3, 5, 12));
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.allDay.size(), 1u);
    EXPECT_FALSE(list.rows[0].number);
    EXPECT_TRUE(list.rows[1].completed);
    EXPECT_EQ(list.rows[2].number, 1);
    EXPECT_EQ(list.rows[2].occurrence.day, at(2025, 3, 5));
}

TEST_F(MonthPane, StepsAndMovesTheSelection)
{
    struct Case {
        const char* what;
        std::function<void(MacMonthPaneModel&)> act;
        Date month;
        Date selected;
    };
    const std::vector<Case> cases{
        {"next month selects its first", [](auto& m) { m.stepMonth(1); }, at(2025, 4, 1), at(2025, 4, 1)},
        {"back to the open day's month", [](auto& m) { m.stepMonth(1); m.stepMonth(-1); }, at(2025, 3, 1), at(2025, 3, 5)},
        {"right arrow off the last day", [](auto& m) { m.pickGoToDate(at(2025, 3, 31, 15)); m.moveSelection(1); },
         at(2025, 4, 1), at(2025, 4, 1)},
        {"a key onto a spill day turns", [](auto& m) { m.moveSelection(-7); }, at(2025, 2, 1), at(2025, 2, 26)},
        {"a click onto a spill day waits", [](auto& m) { m.selectDay(at(2025, 4, 2)); }, at(2025, 3, 1), at(2025, 4, 2)},
        {"a day outside the grid turns", [](auto& m) { m.selectDay(at(2025, 6, 9, 8)); }, at(2025, 6, 1), at(2025, 6, 9)},
        {"today", [](auto& m) { m.stepMonth(5); m.goToToday(); }, at(2025, 3, 1), at(2025, 3, 5)},
    };
    for (const Case& c : cases) {
        makeModel();
        c.act(*model);
        EXPECT_EQ(model->visibleMonth(), c.month) << c.what;
        EXPECT_EQ(model->selectedDay(), c.selected) << c.what;
    }
}

TEST_F(MonthPane, TurnsRebuildOnlySettledPages)
{
    model->shown();
    const int base = model->rebuildCount();
    EXPECT_TRUE(model->hasDrawn(at(2025, 3, 1)));
    EXPECT_FALSE(model->hasDrawn(at(2025, 4, 1)));
    model->stepMonth(1);
    model->stepMonth(1); // a second turn while the first is under way
    EXPECT_EQ(model->leavingSelection(), at(2025, 3, 5));
    EXPECT_EQ(model->drawnSelection(), at(2025, 3, 5));
    EXPECT_EQ(model->rebuildCount(), base);
    model->setLiveMonth(at(2025, 5, 1)); // April only passed by
    EXPECT_EQ(model->rebuildCount(), base + 1);
    EXPECT_EQ(model->indexedMonth(), at(2025, 5, 1));
    EXPECT_EQ(model->drawnSelection(), at(2025, 5, 1));
    EXPECT_EQ(model->stillSelection(at(2025, 3, 1)), at(2025, 3, 5));
    EXPECT_EQ(model->stillSelection(at(2025, 7, 1)), at(2025, 7, 1));
}

TEST_F(MonthPane, SpillClickTurnsOnlyWhenNothingIntervened)
{
    std::optional<int> token = model->selectClickedDay(at(2025, 4, 2));
    ASSERT_TRUE(token);
    EXPECT_TRUE(model->finishSpillClick(*token, at(2025, 3, 1), at(2025, 4, 2)));
    EXPECT_EQ(model->visibleMonth(), at(2025, 4, 1));

    makeModel();
    token = model->selectClickedDay(at(2025, 4, 2));
    model->moveSelection(1); // an arrow before the interval ends
    EXPECT_FALSE(model->finishSpillClick(*token, at(2025, 3, 1), at(2025, 4, 2)));

    makeModel();
    token = model->selectClickedDay(at(2025, 4, 2));
    model->setListDay(at(2025, 4, 2)); // the double click opened the list
    EXPECT_FALSE(model->finishSpillClick(*token, at(2025, 3, 1), at(2025, 4, 2)));
    EXPECT_EQ(model->visibleMonth(), at(2025, 3, 1));
    EXPECT_FALSE(model->selectClickedDay(at(2025, 3, 20))) << "a day of the month schedules nothing";
}

TEST_F(MonthPane, FollowsTheOpenDay)
{
    struct Case {
        const char* what;
        Date select;
        Date month;
        Date selected;
    };
    // The open day moves from 31 March to 1 April.
    const std::vector<Case> cases{
        {"on the open day", at(2025, 3, 31), at(2025, 4, 1), at(2025, 4, 1)},
        {"elsewhere", at(2025, 3, 12), at(2025, 3, 1), at(2025, 3, 12)},
    };
    for (const Case& c : cases) {
        open = at(2025, 3, 31);
        makeModel();
        model->selectDay(c.select);
        const int token = model->dayToken();
        open = at(2025, 4, 1);
        model->openDayChanged();
        EXPECT_EQ(model->visibleMonth(), c.month) << c.what;
        EXPECT_EQ(model->selectedDay(), c.selected) << c.what;
        EXPECT_EQ(model->dayToken(), token + 1);
    }
    // On another month's page, drawn as a spill day: the selection moves, the page stays.
    open = at(2025, 3, 31);
    makeModel();
    model->stepMonth(1);
    model->setLiveMonth(at(2025, 4, 1));
    model->selectDay(at(2025, 3, 31));
    open = at(2025, 4, 1);
    model->openDayChanged();
    EXPECT_EQ(model->visibleMonth(), at(2025, 4, 1));
    EXPECT_EQ(model->selectedDay(), at(2025, 4, 1));
}

TEST_F(MonthPane, AMoveRequestGoesWhenItsLineLeavesTheMonth)
{
    const Todo alpha = addTodo("Alpha", at(2025, 3, 5, 9), 0);
    model->shown();
    actions->requestMove(DayItem::todo(alpha), at(2025, 3, 5));
    ASSERT_TRUE(actions->moveRequest());
    post(NotificationNames::SyncEntitiesChanged);
    EXPECT_TRUE(actions->moveRequest());
    auto row = todos.todoRow(alpha.id).value();
    todos.moveTodo(*row, at(2025, 5, 20));
    fixture.manager->save(SaveOrigin::local);
    post(NotificationNames::SyncEntitiesChanged);
    EXPECT_FALSE(actions->moveRequest());
}

TEST_F(MonthPane, AFailedCalendarReadKeepsTheMonth)
{
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    actions->requestMove(DayItem::event(standup), at(2025, 3, 5));
    model->shown();
    ASSERT_EQ(lines(at(2025, 3, 5)), QStringList{"Standup"});
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::failing);
    post(NotificationNames::CalendarEventsChanged);
    EXPECT_EQ(lines(at(2025, 3, 5)), QStringList{"Standup"}) << "no month without events";
    EXPECT_TRUE(actions->moveRequest()) << "a pending move is not withdrawn over a failed read";
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::ready);
    event("Review", at(2025, 3, 5, 15));
    post(NotificationNames::CalendarEventsChanged);
    EXPECT_EQ(lines(at(2025, 3, 5)), (QStringList{"Standup", "Review"}));
}

const bool refusingDiskInstalled = (storetest::WriteRefusingVfs::instance(), true);

TEST_F(MonthPane, AFailedStoreReadKeepsTheStates)
{
    ASSERT_TRUE(refusingDiskInstalled);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    event("Review", at(2025, 3, 5, 8));
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    model->shown();
    const QStringList before = lines(at(2025, 3, 5));
    ASSERT_TRUE(before.contains("Standup✓"));
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        post(NotificationNames::EventStatesChanged);
        EXPECT_EQ(lines(at(2025, 3, 5)), before);
        post(NotificationNames::CalendarEventsChanged);
        EXPECT_EQ(lines(at(2025, 3, 5)), before);
    }
    EXPECT_FALSE(model->eventSlots().empty());
}

} // namespace MonthPaneModelTests
