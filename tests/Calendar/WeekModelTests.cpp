#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Calendar/MacCalendarWeekModel.h"
#include "tests/Day/DayPlanTestSupport.h"
#include "tests/Store/WriteRefusingVfs.h"

namespace WeekModelTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The Week page's model over the plan fixture (Wednesday 2025-03-05 in Berlin): the week of
// Sunday 2 March, the calendar with full access.
class WeekModel : public DayPlanTest {
protected:
    std::unique_ptr<MacCalendarWeekModel> model;
    std::vector<std::pair<qint64, QString>> folds;

    void SetUp() override
    {
        DayPlanTest::SetUp();
        makeModel();
    }
    void makeModel()
    {
        MacCalendarWeekModel::Dependencies deps;
        deps.dayOrder = &dayOrder;
        deps.eventStates = &eventStateRows;
        deps.calendar = calendar.get();
        deps.todos = [this] {
            if (auto read = todos.fetchTodos())
                lastTodos = std::move(read.value());
            return lastTodos;
        };
        deps.appDefaults = fixture.defaults.get();
        deps.separated = [this] { return separated; };
        deps.firstWeekday = [] { return 1; };
        deps.reportFolded = [this](qint64 n, const QString& site) { folds.emplace_back(n, site); };
        model = std::make_unique<MacCalendarWeekModel>(*actions, deps, Calendar::current(), at(2025, 3, 2));
    }
    QStringList titlesOn(Date day) const
    {
        QStringList out;
        if (const MacWeekDay* week = model->resolvedDay(day)) {
            for (const CalendarEvent& e : week->allDay)
                out.append(u'[' + e.title + u']');
            for (const DayItem& item : week->items)
                out.append(planItemTitle(item) + (week->completed.contains(item.id()) ? QStringLiteral("✓") : QString()));
        }
        return out;
    }
    MacPlanOccurrence occurrenceOf(const QString& title, Date day) const
    {
        for (const MacPlanOccurrence& o : model->occurrences(day))
            if (planItemTitle(*model->selectedItem(o)) == title)
                return o;
        ADD_FAILURE() << title.toStdString();
        return {};
    }
    int stateRows() { return int(storetest::rowsOnDisk(fixture.storePath(), QStringLiteral("CDEventState"))); }
};

TEST_F(WeekModel, LoadsSevenDaysWithEventsOnTheirDays)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    event("Standup", at(2025, 3, 5, 9));
    event("Late", at(2025, 3, 6, 22), 2); // 22:00–00:00: its start day only
    event("Trip", at(2025, 3, 3, 10), 50);
    CalendarStoreEvent holiday;
    holiday.identifier = QStringLiteral("Holiday");
    holiday.title = QStringLiteral("Holiday");
    holiday.start = at(2025, 3, 8);
    holiday.end = at(2025, 3, 9);
    holiday.isAllDay = true;
    holiday.calendarId = QStringLiteral("home");
    calendarStore.add(holiday);

    model->reloadWeekEvents();
    ASSERT_EQ(model->resolved().size(), 7u);
    EXPECT_EQ(model->resolvedWeek(), at(2025, 3, 2));
    EXPECT_EQ(titlesOn(at(2025, 3, 3)), QStringList{"Trip"});
    EXPECT_EQ(titlesOn(at(2025, 3, 4)), QStringList{"Trip"});
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Trip", "Standup"}));
    EXPECT_EQ(titlesOn(at(2025, 3, 6)), QStringList{"Late"});
    EXPECT_TRUE(titlesOn(at(2025, 3, 7)).isEmpty());
    EXPECT_EQ(titlesOn(at(2025, 3, 8)), QStringList{"[Holiday]"});
    const MacWeekDay* wednesday = model->resolvedDay(at(2025, 3, 5));
    EXPECT_EQ(wednesday->numbers.size(), 3);

    // Events kept apart: the timed events stand unnumbered at the top.
    separated = true;
    model->resolveWeek();
    wednesday = model->resolvedDay(at(2025, 3, 5));
    EXPECT_EQ(wednesday->pinned.size(), 2u);
    EXPECT_EQ(wednesday->numbers.size(), 1);
}

TEST_F(WeekModel, WithoutAccessOnlyToDosAndNoStateRows)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    event("Standup", at(2025, 3, 5, 9));
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    calendar->recheckAccess();
    model->reloadWeekEvents();
    EXPECT_FALSE(model->eventsReadWithFullAccess());
    EXPECT_TRUE(model->eventsByDay().empty());
    EXPECT_TRUE(model->boundEventsByDay().empty());
    EXPECT_EQ(model->stateMapsByDay().size(), 7u);
    for (const auto& [day, maps] : model->stateMapsByDay())
        EXPECT_EQ(maps, MacEventStateMaps{});
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), QStringList{"Alpha"});
    EXPECT_EQ(stateRows(), 0);

    // A grant while the page is open reads the week at once.
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("granted"));
    calendar->recheckAccess();
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Standup"}));
}

TEST_F(WeekModel, CompletionsShowFromStoredStatesAndFoldsAreReportedOnce)
{
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    model->reloadWeekEvents();
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), QStringList{"Standup✓"});

    dayOrder.insertEventState(standup, at(2025, 3, 5), 4, false);
    folds.clear();
    model->rereadWeekEventStates();
    ASSERT_EQ(folds.size(), 1u);
    EXPECT_EQ(folds.front(), (std::pair<qint64, QString>(1, QStringLiteral("mac_week_event_states"))));
}

TEST_F(WeekModel, AFailedCalendarReadKeepsTheDays)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    model->reloadWeekEvents();
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    model->prepareWeekEventStates();
    ASSERT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Standup✓"}));
    const int rows = stateRows();

    calendarStore.setReadState(InMemoryCalendarStore::ReadState::failing);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Standup✓"})) << "no empty day, no open event";
    EXPECT_EQ(stateRows(), rows) << "nothing prepared against an unread day";

    calendarStore.setReadState(InMemoryCalendarStore::ReadState::ready);
    event("Review", at(2025, 3, 5, 15));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), (QStringList{"Alpha", "Standup✓", "Review"}));
}

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDiskInstalled = (storetest::WriteRefusingVfs::instance(), true);

TEST_F(WeekModel, AFailedStateReadKeepsTheStates)
{
    ASSERT_TRUE(refusingDiskInstalled);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    event("Review", at(2025, 3, 5, 15));
    model->reloadWeekEvents();
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    model->prepareWeekEventStates();
    const QStringList before = titlesOn(at(2025, 3, 5));
    ASSERT_TRUE(before.contains("Standup✓"));
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
        EXPECT_EQ(titlesOn(at(2025, 3, 5)), before);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::EventStatesChanged));
        EXPECT_EQ(titlesOn(at(2025, 3, 5)), before);
    }
    model->rereadWeekEventStates();
    EXPECT_EQ(titlesOn(at(2025, 3, 5)), before);
}

TEST_F(WeekModel, SelectionAndMoveFollowTheRows)
{
    addTodo("Alpha", at(2025, 3, 5, 9), 0);
    addTodo("Bravo", at(2025, 3, 5, 9), 1);
    model->reloadWeekEvents();
    const MacPlanOccurrence alpha = occurrenceOf("Alpha", at(2025, 3, 5));
    model->setSelection(alpha);
    actions->requestMove(*model->selectedItem(alpha), at(2025, 3, 5));
    ASSERT_TRUE(actions->moveRequest());
    model->resolveWeek();
    EXPECT_EQ(model->selection(), alpha);
    EXPECT_TRUE(actions->moveRequest());

    // Gone elsewhere: the selection and the pending move go with it.
    auto row = todos.todoRow(model->selectedItem(alpha)->asTodo()->id).value();
    todos.moveTodo(*row, at(2025, 3, 20));
    fixture.manager->save(SaveOrigin::local);
    model->resolveWeek();
    EXPECT_FALSE(model->selection());
    EXPECT_FALSE(actions->moveRequest());

    // Another week clears the selection.
    model->setSelection(occurrenceOf("Bravo", at(2025, 3, 5)));
    model->setWeekStart(at(2025, 3, 9));
    EXPECT_FALSE(model->selection());
}

TEST_F(WeekModel, NeighbourAfterElseBefore)
{
    auto occ = [](const char* id) { return MacPlanOccurrence{QString::fromLatin1(id), {}, std::nullopt}; };
    const std::vector<MacPlanOccurrence> list{occ("a"), occ("b"), occ("c")};
    EXPECT_EQ(MacPlanOccurrence::neighbour(occ("a"), list), occ("b"));
    EXPECT_EQ(MacPlanOccurrence::neighbour(occ("c"), list), occ("b"));
    EXPECT_FALSE(MacPlanOccurrence::neighbour(occ("x"), list));
    EXPECT_FALSE(MacPlanOccurrence::neighbour(occ("a"), {occ("a")}));
}

TEST_F(WeekModel, ResolvesOccurrencesAmongToDosThenTheCalendar)
{
    const Todo alpha = addTodo("Alpha", at(2025, 3, 5, 9), 0);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    const std::vector<Todo> list{alpha};
    const auto todo = resolvePlanOccurrence(MacPlanOccurrence::of(DayItem::todo(alpha), at(2025, 3, 5)), list, nullptr, nullptr);
    ASSERT_TRUE(todo);
    EXPECT_FALSE(todo->isCompleted);
    const MacPlanOccurrence event = MacPlanOccurrence::of(DayItem::event(standup), at(2025, 3, 5));
    const auto found = resolvePlanOccurrence(event, list, calendar.get(), &eventStateRows);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isCompleted);
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    calendar->recheckAccess();
    EXPECT_FALSE(resolvePlanOccurrence(event, list, calendar.get(), &eventStateRows));
}

} // namespace WeekModelTests
