#include "DayPlanTestSupport.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "tests/Store/WriteRefusingVfs.h"

#include <QSignalSpy>

namespace DayPlanDriverTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// A Day list's driver over the plan fixture's store and calendar, with its own model.
class DayPlanDriver : public DayPlanTest {
protected:
    std::unique_ptr<MacDayPlanModel> model;
    std::unique_ptr<MacDayPlanDriver> list;

    void SetUp() override
    {
        DayPlanTest::SetUp();
        model = std::make_unique<MacDayPlanModel>(false, planDeps());
        model->actions().setUndoManager(&undo);
        list = std::make_unique<MacDayPlanDriver>(*model, listDeps());
        list->setDay(at(2025, 3, 5, 12));
    }

    QStringList titles() const
    {
        QStringList out;
        for (const auto& item : model->rows())
            out.append(planItemTitle(item));
        return out;
    }
    QString key(const QString& title) const
    {
        for (const auto& item : model->rows())
            if (planItemTitle(item) == title)
                return item.id();
        ADD_FAILURE() << title.toStdString();
        return {};
    }
    void select(const QStringList& names, const QString& lead)
    {
        MacDayPlanSelection s;
        for (const auto& n : names)
            s.ids.insert(key(n));
        s.anchor = key(names.front());
        s.lead = key(lead);
        model->setSelection(s);
    }
    QStringList selected() const
    {
        QStringList out;
        for (const auto& item : model->rows())
            if (model->selection().contains(item.id()))
                out.append(planItemTitle(item));
        return out;
    }
    // A change made elsewhere (another device, a sync): no undo, straight to the store.
    void moveElsewhere(const QString& title, Date day)
    {
        auto row = todos.todoRow(model->rows()[size_t(titles().indexOf(title))].asTodo()->id).value();
        todos.moveTodo(*row, day);
        fixture.manager->save(SaveOrigin::local);
    }
    void fiveTodos()
    {
        int order = 0;
        for (const char* name : {"A", "B", "C", "D", "E"})
            addTodo(name, list->day(), order++);
        list->reload();
    }
};

TEST_F(DayPlanDriver, OwedWorkIsPaidOnceWhenLive)
{
    QSignalSpy loads(model.get(), &MacDayPlanModel::revisionChanged);
    list->setLive(false);
    list->reload();
    list->reload();
    list->reload();
    EXPECT_EQ(list->owed().rawValue, MacDayPlanOwed::reload);
    list->reloadEvents();
    EXPECT_EQ(list->owed().rawValue, MacDayPlanOwed::reload | MacDayPlanOwed::events);
    EXPECT_EQ(loads.count(), 0);
    addTodo("Later", at(2025, 3, 5, 9), 0);
    list->setLive(true);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_TRUE(list->owed().isEmpty());
    EXPECT_EQ(titles(), QStringList{"Later"});
}

TEST_F(DayPlanDriver, ReadsTheDaysTodosAndEvents)
{
    addTodo("Late", at(2025, 3, 5, 23, 59), 0);
    addTodo("Tomorrow", at(2025, 3, 6, 0, 0), 0);
    event("Standup", at(2025, 3, 5, 9));
    for (const char* title : {"Holiday", "holiday "}) {
        CalendarStoreEvent allDay;
        allDay.identifier = title;
        allDay.title = title;
        allDay.start = at(2025, 3, 5);
        allDay.end = at(2025, 3, 6);
        allDay.isAllDay = true;
        allDay.calendarId = QStringLiteral("home");
        calendarStore.add(allDay);
    }
    list->reloadEvents();
    EXPECT_TRUE(list->eventsReadable());
    EXPECT_EQ(list->allDayEvents().size(), 1u) << "duplicate all-day events fold into one chip";
    EXPECT_EQ(titles(), (QStringList{"Late", "Standup"}));
    defaults().set(QStringLiteral("hideDuplicateAllDayEvents"), false);
    list->reloadEvents();
    EXPECT_EQ(list->allDayEvents().size(), 2u);

    // A failed read is no empty day: the last events stand.
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::failing);
    list->reloadEvents();
    EXPECT_EQ(titles(), (QStringList{"Late", "Standup"}));
    EXPECT_EQ(list->allDayEvents().size(), 2u);

    // Without access the to-dos stand alone.
    calendarStore.setReadState(InMemoryCalendarStore::ReadState::ready);
    fixture.defaults->set(EventKitManager::accessKey, QStringLiteral("denied"));
    calendar->recheckAccess();
    list->reloadEvents();
    EXPECT_FALSE(list->eventsReadable());
    EXPECT_TRUE(list->allDayEvents().empty());
    EXPECT_EQ(titles(), QStringList{"Late"});
}

TEST_F(DayPlanDriver, OutsideChangesReachTheList)
{
    // An outside edit of the calendar folder: the notice re-reads the events.
    event("Standup", at(2025, 3, 5, 9));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
    EXPECT_EQ(titles(), QStringList{"Standup"});

    // While not live each notice is owed, and paid once when the list is live again.
    list->setLive(false);
    addTodo("Synced", at(2025, 3, 5, 10), 0);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
    EXPECT_EQ(list->owed().rawValue, MacDayPlanOwed::stateMaps);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::EventStatesChanged));
    EXPECT_EQ(list->owed().rawValue, MacDayPlanOwed::stateMaps | MacDayPlanOwed::events);
    EXPECT_EQ(titles(), QStringList{"Standup"});
    list->setLive(true);
    EXPECT_TRUE(list->owed().isEmpty());
    EXPECT_EQ(titles(), (QStringList{"Synced", "Standup"}));

    // A driver that is gone hears nothing more.
    list.reset();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::CalendarEventsChanged));
}

// Every store of these tests opens over the file system that can refuse reads.
const bool refusingDiskInstalled = (storetest::WriteRefusingVfs::instance(), true);

TEST_F(DayPlanDriver, AFailedEventStateReadKeepsTheDaysStates)
{
    ASSERT_TRUE(refusingDiskInstalled);
    const CalendarEvent standup = event("Standup", at(2025, 3, 5, 9));
    list->reloadEvents();
    ASSERT_TRUE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::EventStatesChanged));
    ASSERT_EQ(list->stateMaps().completionDates.size(), 1);
    {
        storetest::WriteRefusingVfs::ReadScope failing;
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::EventStatesChanged));
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::SyncEntitiesChanged));
        EXPECT_EQ(list->stateMaps().completionDates.size(), 1) << "an unread day keeps its states";
        EXPECT_FALSE(dayOrder.completeEventOccurrence(standup, at(2025, 3, 5)));
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::EventStatesChanged));
    EXPECT_EQ(list->stateMaps().completionDates.size(), 1);
    EXPECT_EQ(storetest::rowsOnDisk(fixture.storePath(), QStringLiteral("CDEventState")), 1);
}

TEST_F(DayPlanDriver, MoveRequestEndsWhenItsItemLeaves)
{
    const Todo a = addTodo("A", at(2025, 3, 5, 9), 0);
    addTodo("B", at(2025, 3, 5, 9), 1);
    list->reload();
    model->actions().requestMove(model->rows().front(), at(2025, 3, 5));
    ASSERT_TRUE(model->actions().moveRequest());
    list->reload();
    EXPECT_TRUE(model->actions().moveRequest());
    moveElsewhere("A", at(2025, 3, 8));
    list->reload();
    EXPECT_FALSE(model->actions().moveRequest());
}

TEST_F(DayPlanDriver, KeyboardMovesReorderWithUndo)
{
    fiveTodos();
    select({"A", "C"}, "C");
    EXPECT_FALSE(list->keyboardMovePlan(-1));
    list->moveSelection(-1);
    EXPECT_EQ(beeps, 1);
    list->moveSelection(1);
    EXPECT_EQ(titles(), (QStringList{"B", "D", "A", "C", "E"}));
    EXPECT_EQ(selected(), (QStringList{"A", "C"})) << "keys stay selected";
    EXPECT_EQ(list->moveScrollTick(), 1);
    ASSERT_EQ(undo.undoActionName(), "Reorder");
    undo.undo();
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(undo.redoActionName(), "Reorder");
    undo.redo();
    EXPECT_EQ(titles(), (QStringList{"B", "D", "A", "C", "E"}));

    // One lead row: B up twice, the second at the top beeps.
    model->setSelection(MacDayPlanSelection::only(key("A")));
    list->moveSelection(-1);
    EXPECT_EQ(titles(), (QStringList{"B", "A", "D", "C", "E"}));
    list->moveSelection(-1);
    list->moveSelection(-1);
    EXPECT_EQ(beeps, 2);
}

TEST_F(DayPlanDriver, UndoOfReorderLeavesATodoMovedAwaySince)
{
    fiveTodos();
    list->reorder(key("E"), key("B"), true);
    EXPECT_EQ(titles(), (QStringList{"A", "E", "B", "C", "D"}));
    moveElsewhere("E", at(2025, 3, 9));
    list->reload();
    ASSERT_EQ(titles(), (QStringList{"A", "B", "C", "D"}));
    undo.undo();
    list->reload();
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C", "D"}));
    list->setDay(at(2025, 3, 9));
    EXPECT_EQ(titles(), QStringList{"E"}) << "E keeps its new day";
}

TEST_F(DayPlanDriver, DrawnTargetsAndFreshCreates)
{
    fiveTodos();
    model->setDraggingRowId(key("E"));
    EXPECT_EQ(list->drawnDropTarget({key("B"), true}), (MacRowDropTarget{key("A"), false}));
    model->setDraggingRowId(key("A"));
    EXPECT_EQ(list->drawnDropTarget({key("C"), true}), (MacRowDropTarget{key("B"), false}));
    EXPECT_EQ(list->drawnDropTarget({key("B"), true}), (MacRowDropTarget{key("B"), true})) << "no change: as hovered";
    list->dropRow(key("A"), true, key("B"));
    EXPECT_FALSE(model->draggingRowId());
    EXPECT_FALSE(undo.canUndo()) << "a drop that changes nothing writes nothing";

    struct Case {
        double minutes;
        bool fresh;
    };
    for (const Case c : {Case{4, true}, Case{5, false}}) {
        events.clear();
        Todo made;
        made.id = Uuid::create();
        made.title = "New";
        made.dueDate = at(2025, 3, 5, 9);
        made.sortOrder = 9;
        made.createdAt = clock.now().addingSeconds(-c.minutes * 60);
        made.lastModified = made.createdAt;
        todos.insertTodo(made);
        list->reload();
        list->dropRow(made.id.uuidString().prepend("todo-"), true, model->listedItems().plan.front().id());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "todo_reordered");
        EXPECT_EQ(events[0].second.value("to_top").toBool(), true);
        EXPECT_EQ(events[0].second.value("fresh_create").toBool(), c.fresh) << c.minutes;
        model->actions().deleteTodo(made, false);
    }
}

TEST_F(DayPlanDriver, SelectionFollowsReloads)
{
    struct Case {
        const char* name;
        QStringList selection;
        QStringList leaving;
        QStringList after;
    };
    const std::vector<Case> cases{
        {"single row goes", {"B"}, {"B"}, {"C"}},
        {"last row goes", {"E"}, {"E"}, {"D"}},
        {"block goes", {"B", "C"}, {"B", "C"}, {"D"}},
        {"block and its neighbour go", {"B", "C"}, {"B", "C", "D"}, {}},
        {"one of two goes", {"B", "C"}, {"C"}, {"B"}},
    };
    for (const Case& c : cases) {
        list->setDay(at(2025, 3, 5, 12).addingSeconds(86400.0 * double(&c - cases.data() + 10)));
        fiveTodos();
        select(c.selection, c.selection.back());
        for (const auto& name : c.leaving)
            moveElsewhere(name, at(2025, 2, 1));
        list->reload();
        EXPECT_EQ(selected(), c.after) << c.name;
        if (c.after.size() == 1) {
            EXPECT_EQ(model->selection(), MacDayPlanSelection::only(key(c.after.front()))) << c.name;
        }
    }
}

TEST_F(DayPlanDriver, CursorAndExtension)
{
    EXPECT_FALSE(list->moveCursor(1)) << "nothing listed: the key passes on";
    list->extendSelection(1);
    EXPECT_EQ(beeps, 1);
    fiveTodos();
    EXPECT_TRUE(list->moveCursor(-1));
    EXPECT_EQ(selected(), QStringList{"E"});
    list->moveCursor(1);
    EXPECT_EQ(selected(), QStringList{"E"});
    EXPECT_EQ(beeps, 1) << "the cursor stops silently";
    model->setSelection(MacDayPlanSelection::only(key("B")));
    list->extendSelection(1);
    list->extendSelection(1);
    EXPECT_EQ(selected(), (QStringList{"B", "C", "D"}));
    for (int i = 0; i < 3; ++i)
        list->extendSelection(-1);
    EXPECT_EQ(selected(), (QStringList{"A", "B"}));
    EXPECT_EQ(model->selection().lead, key("A"));
    EXPECT_EQ(model->selection().anchor, key("B"));
}

TEST_F(DayPlanDriver, DeletesAndDrops)
{
    fiveTodos();
    select({"B", "C"}, "C");
    list->deleteSelection();
    list->reload();
    EXPECT_EQ(titles(), (QStringList{"A", "D", "E"}));
    EXPECT_EQ(selected(), QStringList{"D"});
    undo.undo();
    list->reload();
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C", "D", "E"}));

    EXPECT_FALSE(list->dropText({"  \n"}));
    EXPECT_TRUE(list->dropText({"Buy milk\n----\nCall the florist"}));
    list->reload();
    EXPECT_EQ(titles().size(), 7);
    EXPECT_TRUE(titles().contains("Call the florist"));
}

} // namespace DayPlanDriverTests
