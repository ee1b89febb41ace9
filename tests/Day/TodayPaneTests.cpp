#include "DayPlanTestSupport.h"

#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacTileBurst.h"

#include <QApplication>
#include <QDir>

namespace TodayPaneTests {
using namespace tev;
using tev::plantest::DayPlanTest;
using tev::plantest::listedPlanTitles;

class TodayPane : public DayPlanTest {
protected:
    std::optional<Date> dayRequest;
    std::optional<Uuid> selectionRequest;
    bool quickAdd = false;
    std::optional<std::pair<Date, Date>> lens;
    std::vector<std::function<void()>> posted;
    int newTodos = 0;
    int newEvents = 0;
    // What the list's reads draw on; none: the list knows no generation.
    std::optional<qint64> generation = 0;

    std::unique_ptr<MacTodayPane> pane()
    {
        MacTodayPane::Dependencies deps;
        deps.actions = planDeps();
        deps.list = listDeps();
        deps.listConfig.defaults = fixture.defaults.get();
        deps.listConfig.reduceMotion = true;
        deps.events = MacDayEventSource::of(*calendar, calendarStore);
        deps.todoDueDates = [] { return std::vector<Date>(); };
        deps.nav.takeCalendarDayRequest = [this] { return std::exchange(dayRequest, std::nullopt); };
        deps.nav.takeCalendarSelectionRequest = [this] { return std::exchange(selectionRequest, std::nullopt); };
        deps.nav.takeQuickAddTodoRequest = [this] { return std::exchange(quickAdd, false); };
        deps.nav.setOneDayLensDay = [this](Date day, Date open) { lens = std::make_pair(day, open); };
        deps.post = [this](std::function<void()> step) { posted.push_back(std::move(step)); };
        deps.nav.requestNewTodo = [this] { ++newTodos; };
        deps.nav.requestNewEvent = [this] { ++newEvents; };
        deps.actions.burst = nullptr; // the pane's own: its layer's tiles
        deps.sleepClock = &sleepClock;
        if (generation)
            deps.list.generation = [this] { return *generation; };
        auto made = std::make_unique<MacTodayPane>(deps);
        made->resize(1000, 700);
        return made;
    }
};

TEST_F(TodayPane, OpensOnYesterdayBeforeTheBoundaryHour)
{
    setLateCheckoutHour(5);
    clock.set(at(2025, 3, 5, 2));
    auto today = pane();
    today->show();
    QApplication::processEvents();
    EXPECT_EQ(today->selectedDate(), at(2025, 3, 4));
    EXPECT_EQ(today->liveDay(), at(2025, 3, 4));
    EXPECT_EQ(today->knownOpenDay(), at(2025, 3, 4));
    EXPECT_EQ(today->title(), "Today");
    EXPECT_EQ(today->dateLine(), "Tuesday, March 4");
    ASSERT_TRUE(lens);
    EXPECT_EQ(lens->first, at(2025, 3, 4));
    EXPECT_EQ(posted.size(), 1u) << "the list takes focus on the next turn";
    QDir().mkpath(QDir::temp().filePath("tev-daylist"));
    today->grab().save(QDir::temp().filePath("tev-daylist/today.png"));

    // Go to Today on the open day sends the list to its head and keeps the day.
    today->goToToday();
    EXPECT_EQ(today->headRequest(), 1);
    today->shiftDay(1);
    EXPECT_EQ(today->title(), "Tomorrow");
    EXPECT_FALSE(today->dayNavigation().isOnToday);

    // Past the boundary the shown "tomorrow" becomes the open day: it stays and rereads.
    const int token = today->refreshToken();
    clock.set(at(2025, 3, 5, 5, 0));
    today->reconcileOpenDay();
    EXPECT_EQ(today->selectedDate(), at(2025, 3, 5));
    EXPECT_EQ(today->refreshToken(), token + 1);
    EXPECT_EQ(today->title(), "Today");

    // A past day moves to the open day when it changes.
    today->pick(at(2025, 3, 1, 13));
    EXPECT_EQ(today->selectedDate(), at(2025, 3, 1));
    clock.set(at(2025, 3, 6, 6));
    today->reconcileOpenDay();
    EXPECT_EQ(today->selectedDate(), at(2025, 3, 6));
}

TEST_F(TodayPane, TakesDayRequestsAndNewTodos)
{
    const Todo todo = addTodo("Call the florist", at(2025, 3, 8, 9), 0);
    auto today = pane();
    today->show();
    QApplication::processEvents();
    dayRequest = at(2025, 3, 8, 15);
    selectionRequest = todo.id;
    today->takeNavigationRequests();
    EXPECT_EQ(today->selectedDate(), at(2025, 3, 8));
    today->setLiveDay(today->selectedDate()); // the carousel settles
    QApplication::processEvents();
    EXPECT_EQ(today->planModel().selection(), MacDayPlanSelection::only(DayItem::todo(todo).id()));

    // A new to-do waits while the carousel is still turning.
    today->shiftDay(1);
    quickAdd = true;
    today->takeNavigationRequests();
    EXPECT_TRUE(today->entryRequested());
    EXPECT_FALSE(today->planModel().actions().editor());
    today->setLiveDay(today->selectedDate());
    EXPECT_FALSE(today->entryRequested());
    ASSERT_TRUE(today->planModel().actions().editor());
    EXPECT_EQ(today->planModel().actions().editor()->kind, MacPlanEditorRequest::Kind::newTodo);
}

TEST_F(TodayPane, HeadTakesDroppedRowsCreatorsAskAndCompletionsBurst)
{
    addTodo("Buy bread", at(2025, 3, 5, 9), 0);
    addTodo("Call the florist", at(2025, 3, 5, 9), 1);
    addTodo("Unpack boxes", at(2025, 3, 5, 9), 2);
    QWidget window;
    auto* content = new QWidget;
    auto* layer = new MacTileBurstLayer(content, sleepClock, &window);
    auto made = pane();
    MacTodayPane* today = made.release();
    today->setParent(content);
    window.resize(1000, 700);
    layer->setGeometry(0, 0, 1000, 700);
    today->setGeometry(0, 0, 1000, 700);
    window.show();
    QApplication::processEvents();
    MacDayPlanModel& model = today->planModel();
    ASSERT_EQ(listedPlanTitles(model), (QStringList{"Buy bread", "Call the florist", "Unpack boxes"}));
    const QString first = model.listedItems().plan[0].id();
    const QString third = model.listedItems().plan[2].id();

    // No drag under way: the head offers nothing.
    EXPECT_FALSE(today->headDropTarget());
    EXPECT_FALSE(today->dropRowOnHead(third));
    // The first row dragged onto the head would change nothing.
    model.setDraggingRowId(first);
    EXPECT_FALSE(today->headDropTarget());
    EXPECT_FALSE(today->dropRowOnHead(first));
    // The third row goes to the top, and the drag ends.
    model.setDraggingRowId(third);
    EXPECT_EQ(today->headDropTarget(), (MacRowDropTarget{first, true}));
    EXPECT_TRUE(today->dropRowOnHead(third));
    QApplication::processEvents();
    EXPECT_EQ(listedPlanTitles(model), (QStringList{"Unpack boxes", "Buy bread", "Call the florist"}));
    EXPECT_FALSE(model.draggingRowId());
    EXPECT_FALSE(model.headDropRequest());

    // The head's creators: "New to-do" first, "New event" the primary one last.
    QStringList creators;
    for (MacActionButton* button : today->header()->findChildren<MacActionButton*>()) {
        if (!button->isVisibleTo(today->header()))
            continue;
        creators.append(button->text());
        button->click();
    }
    EXPECT_EQ(creators, (QStringList{"New to-do", "New event"}));
    EXPECT_EQ(newTodos, 1);
    EXPECT_EQ(newEvents, 1);

    // Completing a row bursts on its tile in the pane's layer.
    EXPECT_TRUE(model.actions().complete(model.listedItems().plan[0], at(2025, 3, 5)));
    QApplication::processEvents();
    EXPECT_EQ(layer->center().deck().batches.size(), 1u);
}

TEST_F(TodayPane, StillsShowTheNeighbouringDaysRows)
{
    addTodo("Water plants", at(2025, 3, 6, 9), 0);
    addTodo("Post the parcel", at(2025, 3, 6, 9), 1);
    auto today = pane();
    today->show();
    QApplication::processEvents();
    today->shiftDay(1);
    QWidget* still = nullptr;
    for (QWidget* w : today->findChildren<QWidget*>("mac.calendar.today.still"))
        if (w->isVisible())
            still = w;
    ASSERT_TRUE(still) << "a turn slides past the next day's still";
    QStringList rows;
    for (MacPlanRow* row : still->findChildren<MacPlanRow*>())
        rows.append(row->accessibleName());
    EXPECT_EQ(rows, (QStringList{"1. Water plants", "2. Post the parcel"}));
    EXPECT_TRUE(still->testAttribute(Qt::WA_TransparentForMouseEvents));
    still->grab().save(QDir::temp().filePath("tev-daylist/today-still.png"));
}

// The list is read when the pane is made; its first showing reads again only what changed
// in between, and a change in between always shows.
TEST_F(TodayPane, FirstShowingRereadsOnlyWhatChanged)
{
    const QString tipKey = QStringLiteral("TevTipCard.dismissed.today.v3");
    struct Case {
        const char* name;
        std::function<void(int day)> between; // the case's day of March 2025
        bool rereads;
        QStringList titles;
        bool tip = true;
        bool generationKnown = true;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](int) {}, false, {"Buy bread"}},
        {"no generation known", [](int) {}, true, {"Buy bread"}, true, false},
        {"a stored to-do",
         [this](int day) {
             addTodo("Call the florist", at(2025, 3, day, 9), 1);
             ++*generation;
         },
         true,
         {"Buy bread", "Call the florist"}},
        {"the day turned",
         [this](int day) {
             addTodo("Unpack boxes", at(2025, 3, day + 1, 9), 0);
             clock.set(at(2025, 3, day + 1, 12));
         },
         true,
         {"Unpack boxes"}},
        {"events kept apart", [this](int) { separated = true; }, true, {"Buy bread"}},
        {"the tip dismissed", [this, tipKey](int) { fixture.defaults->set(tipKey, true); }, false, {"Buy bread"}, false},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        day += 3;
        generation = c.generationKnown ? std::optional<qint64>(0) : std::nullopt;
        separated = false;
        fixture.defaults->removeObject(tipKey);
        clock.set(at(2025, 3, day, 12));
        addTodo("Buy bread", at(2025, 3, day, 9), 0);

        auto today = pane();
        MacDayPlanList& list = today->list();
        ASSERT_TRUE(list.tipCard());
        int reads = 0;
        QObject::connect(&list.driver(), &MacDayPlanDriver::eventsChanged, [&reads] { ++reads; });
        c.between(day);
        today->show();
        QApplication::processEvents();
        EXPECT_EQ(reads > 0, c.rereads);
        EXPECT_EQ(listedPlanTitles(today->planModel()), c.titles);
        EXPECT_EQ(list.tipCard() != nullptr, c.tip);
    }
}

} // namespace TodayPaneTests
