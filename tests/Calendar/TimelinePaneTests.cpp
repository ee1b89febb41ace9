#include "TevMac/Calendar/MacCalendarTimelinePane.h"
#include "TevMac/Calendar/MacTimelineJumper.h"
#include "TevMac/Calendar/MacTimelineTurn.h"
#include "TevMac/Day/MacDayPageHead.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindWheel.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/MacSystemBeep.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "tests/Calendar/TimelineTestSupport.h"
#include "tests/Day/DayPlanTestSupport.h"
#include "support/ThemePaper.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace timelinePaneTests {

using namespace tev;
using tev::plantest::listedPlanTitles;
using tev::testsupport::colourDistance;
using tev::testsupport::ThemePaper;

namespace {

// The Timeline page offscreen over the plan fixture (Wednesday 2025-03-05 10:00 in Berlin) and a
// timeline store over fake sources; the navigation requests and deferred steps are the test's.
class TimelinePane : public plantest::DayPlanTest {
protected:
    timelinetest::FakeSources fake;
    std::unique_ptr<MacTimelineStore> timeline;
    std::unique_ptr<MacCalendarTimelinePane> pane;
    std::optional<Date> dayRequest;
    std::optional<Uuid> selectionRequest;
    bool quickAdd = false;
    int dayPageVisits = 0;
    std::vector<std::pair<Date, std::optional<Uuid>>> openedDays;
    std::vector<std::function<void()>> posted;

    void makePane()
    {
        timeline = std::make_unique<MacTimelineStore>(fake.make());
        MacCalendarTimelinePane::Dependencies deps;
        deps.actions = planDeps();
        deps.list = listDeps();
        deps.store = timeline.get();
        deps.todos = [this] { return todos.fetchTodos().valueOr({}); };
        deps.post = [this](std::function<void()> step) { posted.push_back(std::move(step)); };
        deps.voiceOverRunning = [] { return false; };
        deps.sleepClock = &sleepClock;
        deps.nav.calendarDayRequest = [this] { return dayRequest; };
        deps.nav.clearCalendarDayRequest = [this] { dayRequest.reset(); };
        deps.nav.takeCalendarSelectionRequest = [this] { return std::exchange(selectionRequest, std::nullopt); };
        deps.nav.takeQuickAddTodoRequest = [this] { return std::exchange(quickAdd, false); };
        deps.nav.goToDayPage = [this] { ++dayPageVisits; };
        deps.nav.openDayPage = [this](Date day, std::optional<Uuid> todo) { openedDays.emplace_back(day, todo); };
        pane = std::make_unique<MacCalendarTimelinePane>(deps);
        pane->resize(1200, 700);
        pane->show();
        fake.executor.drain();
    }
    void TearDown() override
    {
        pane.reset();
        timeline.reset();
    }
    void press(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(to, &up);
    }
    bool showsLine(const QString& text) const
    {
        for (QLabel* label : pane->resultsList()->findChildren<QLabel*>())
            if (label->text() == text && !label->isHidden())
                return true;
        return false;
    }
};

} // namespace

TEST_F(TimelinePane, DayRequestsInsideTheReachTurnTheWheelOutsideGoToTheDayPage)
{
    const Todo florist = addTodo("Call the florist", at(2025, 3, 20, 9), 0);
    makePane();
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 5));
    dayRequest = at(2025, 3, 20, 15);
    selectionRequest = florist.id;
    pane->consumeNavRequests();
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 20));
    EXPECT_FALSE(dayRequest);
    EXPECT_FALSE(selectionRequest);
    EXPECT_EQ(pane->dayTitle(), QStringLiteral("In 2 weeks"));

    // Thirty years on lies beyond the reach: the Day page takes the request, which stays set.
    dayRequest = at(2055, 3, 20);
    selectionRequest = florist.id;
    pane->consumeNavRequests();
    EXPECT_EQ(dayPageVisits, 1);
    EXPECT_TRUE(dayRequest);
    EXPECT_TRUE(selectionRequest);
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 20));
}

TEST_F(TimelinePane, NewToDoWhileTurningWaitsForRest)
{
    makePane();
    pane->setPhase(MacRewindWheelPhase::turning);
    quickAdd = true;
    pane->consumeNavRequests();
    EXPECT_TRUE(pane->entryAtRest());
    EXPECT_FALSE(pane->entryRequested());
    EXPECT_TRUE(pane->turn().phase() == MacRewindWheelPhase::turning);
    pane->setPhase(MacRewindWheelPhase::resting);
    EXPECT_FALSE(pane->entryAtRest());
    EXPECT_FALSE(pane->entryRequested()); // handed to the settled list
}

TEST_F(TimelinePane, WheelKeysEscapeAndReturn)
{
    makePane();
    MacRewindWheel& wheel = pane->wheel();
    for (auto& step : std::exchange(posted, {}))
        step();
    press(&wheel, Qt::Key_Down);
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 6));
    // Shift with Option or Command is neither the wheel's nor a planned-day jump.
    press(&wheel, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    press(&wheel, Qt::Key_Down, Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 6));
    EXPECT_FALSE(pane->jumper().isSearching());
    // Command with Option and Up: the first day of the reach.
    press(&wheel, Qt::Key_Up, Qt::MetaModifier | Qt::AltModifier);
    ASSERT_TRUE(pane->reach());
    EXPECT_EQ(pane->needleDay(), pane->reach()->first);
    // Return while the wheel turns is left alone.
    pane->setPhase(MacRewindWheelPhase::turning);
    EXPECT_FALSE(pane->returnOnWheel());
    pane->setPhase(MacRewindWheelPhase::resting);
    // Escape: home first, then into the day's plan.
    press(&wheel, Qt::Key_Escape);
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 5));
    EXPECT_TRUE(pane->returnOnWheel());
    // The head's forward chevron is live inside the reach, off on its last day; stepping past
    // the end beeps and stays.
    const auto forward = [this] {
        const auto controls = pane->header()->findChildren<MacDayPagingControls*>();
        return !controls.isEmpty() && std::all_of(controls.begin(), controls.end(), [](MacDayPagingControls* c) {
            return c->forward()->isEnabled();
        });
    };
    EXPECT_TRUE(forward());
    int kitBeeps = 0;
    setMacSystemBeeper([&kitBeeps] { ++kitBeeps; });
    pane->turnTo(pane->reach()->last, false, false);
    EXPECT_FALSE(forward());
    pane->stepDays(1);
    EXPECT_EQ(pane->needleDay(), pane->reach()->last);
    EXPECT_EQ(kitBeeps, 1);
    pane->stepDays(-1);
    EXPECT_EQ(kitBeeps, 1);
    setMacSystemBeeper(nullptr);
}

TEST_F(TimelinePane, SearchHitsAndAHitBeyondTheReachOpensTheDayPage)
{
    addTodo("Cafe beans", at(2025, 3, 5, 9), 0);
    const Todo later = addTodo("Cafe visit", at(2040, 6, 1, 9), 1);
    fake.addEvent(QStringLiteral("dinner"), at(2025, 3, 10, 19), at(2025, 3, 10, 21), false, QStringLiteral("Dinner at Cafe Rose"));
    makePane();
    pane->setQuery(QStringLiteral("cafe"));
    fake.executor.drain();
    ASSERT_EQ(pane->results().size(), 3u);
    pane->enterResults();
    EXPECT_EQ(pane->chosenResult(), pane->results()[0].id);
    pane->moveChoice(1);
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 10));
    EXPECT_EQ(pane->findActions().next != nullptr, true);
    // The 2040 to-do lies past the reach's ten years: the Day page opens on it, selected.
    pane->goToResult(pane->results()[2]);
    ASSERT_EQ(openedDays.size(), 1u);
    EXPECT_EQ(openedDays[0].first, at(2040, 6, 1));
    EXPECT_EQ(openedDays[0].second, later.id);
    pane->closeSearch();
    EXPECT_TRUE(pane->query().isEmpty());
    EXPECT_FALSE(pane->chosenResult());
    EXPECT_FALSE(pane->poolIsRead());
    EXPECT_FALSE(pane->findActions().next);
}

TEST_F(TimelinePane, FailedCalendarReadIsNoEmptyPool)
{
    addTodo("Cafe beans", at(2025, 3, 5, 9), 0);
    fake.addEvent(QStringLiteral("dinner"), at(2025, 3, 10, 19), at(2025, 3, 10, 21), false, QStringLiteral("Dinner at Cafe Rose"));
    makePane();
    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::failing);
    pane->setQuery(QStringLiteral("cafe"));
    fake.executor.drain();
    EXPECT_FALSE(pane->poolIsRead());
    ASSERT_EQ(pane->results().size(), 1u); // the to-do alone
    pane->setQuery(QStringLiteral("rose"));
    fake.executor.drain();
    EXPECT_TRUE(pane->results().empty());
    EXPECT_FALSE(showsLine(QStringLiteral("No results")));
    // The calendar reads again: the next change of the query reads the events.
    fake.calendar.setReadState(InMemoryCalendarStore::ReadState::ready);
    pane->setQuery(QStringLiteral("cafe"));
    fake.executor.drain();
    EXPECT_TRUE(pane->poolIsRead());
    EXPECT_EQ(pane->results().size(), 2u);
    pane->setQuery(QStringLiteral("nothing like it"));
    EXPECT_TRUE(pane->poolIsRead());
    EXPECT_TRUE(pane->results().empty());
    EXPECT_TRUE(showsLine(QStringLiteral("No results")));
}

TEST_F(TimelinePane, OpenDayBoundaryAndZoneChangeKeepTheDate)
{
    setLateCheckoutHour(4);
    clock.set(at(2025, 3, 6, 3, 59));
    makePane();
    EXPECT_EQ(pane->openDay(), at(2025, 3, 5));
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 5));
    const int token = pane->refreshToken();
    clock.set(at(2025, 3, 6, 4, 0));
    pane->handleOpenDayChange();
    EXPECT_EQ(pane->openDay(), at(2025, 3, 6));
    EXPECT_EQ(pane->needleDay(), at(2025, 3, 6));
    EXPECT_EQ(pane->refreshToken(), token + 1);
    EXPECT_TRUE(announced.isEmpty());

    // Three weeks ahead, then to Tokyo: the same calendar date under the needle.
    pane->turnTo(at(2025, 3, 27), false, false);
    ScopedCurrentOverride tokyo(clock, QStringLiteral("Asia/Tokyo"), QStringLiteral("en_US"));
    pane->handleOpenDayChange();
    const Calendar there = Calendar::current();
    EXPECT_EQ(there.component(CalendarComponent::day, pane->needleDay()), 27);
    EXPECT_EQ(there.component(CalendarComponent::month, pane->needleDay()), 3);
    EXPECT_EQ(there.startOfDay(pane->needleDay()), pane->needleDay());
}

TEST_F(TimelinePane, HeadWordsCrossFadeAtRestAndThePillScalesIn)
{
    MacSteppedAnimationClock animations;
    makePane();
    MacPageHeader* head = pane->header();
    MacGoToTodayPill* pill = pane->todayPill();
    ASSERT_TRUE(head);
    // The page comes on screen on today: no fade, no pill.
    EXPECT_FALSE(head->leavingTitle());
    EXPECT_FALSE(pill->isVisible());

    // A step at rest: "Today" fades out over 0.22 seconds as "Tomorrow" comes in, and the pill
    // scales and fades in beside the wheel.
    pane->stepDays(1);
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("Today"));
    EXPECT_TRUE(pill->isVisible());
    EXPECT_LT(pill->presenceValue(), 1);
    animations.advanceBy(160);
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("Today"));
    EXPECT_EQ(pill->presenceValue(), 1);
    animations.advanceBy(80);
    EXPECT_FALSE(head->leavingTitle());

    // While the wheel turns the words change at once.
    pane->setPhase(MacRewindWheelPhase::turning);
    pane->turnTo(at(2025, 3, 8), false, false);
    EXPECT_FALSE(head->leavingTitle());
    pane->setPhase(MacRewindWheelPhase::resting);

    // Under reduce motion the fade takes 0.15 seconds and the pill leaves at once.
    MacEnvironment::set<MacEnv::ReduceMotion>(pane.get(), std::optional<bool>(true));
    pane->goToToday();
    EXPECT_EQ(head->leavingTitle(), QStringLiteral("In 3 days"));
    EXPECT_FALSE(pill->isVisible());
    animations.advanceBy(160);
    EXPECT_FALSE(head->leavingTitle());
    EXPECT_EQ(pane->dayTitle(), QStringLiteral("Today"));
}

TEST_F(TimelinePane, RowsDroppedOnTheHeadGoToTheTopOfTheDay)
{
    addTodo("Buy bread", at(2025, 3, 5, 9), 0);
    addTodo("Call the florist", at(2025, 3, 5, 9), 1);
    addTodo("Unpack boxes", at(2025, 3, 5, 9), 2);
    makePane();
    QApplication::processEvents();
    ASSERT_TRUE(pane->header()->acceptDrops());
    MacDayPlanModel& model = pane->planModel();
    ASSERT_EQ(listedPlanTitles(model), (QStringList{"Buy bread", "Call the florist", "Unpack boxes"}));
    const QString first = model.listedItems().plan[0].id();
    const QString third = model.listedItems().plan[2].id();
    MacPlanHeadDrop& drop = *pane->headDrop();
    // No drag, or the first row dragged: the head offers nothing.
    EXPECT_FALSE(drop.target());
    EXPECT_FALSE(drop.drop(third));
    model.setDraggingRowId(first);
    EXPECT_FALSE(drop.target());
    // The third row dropped on the head leads the day.
    model.setDraggingRowId(third);
    EXPECT_EQ(drop.target(), (MacRowDropTarget{first, true}));
    EXPECT_FALSE(drop.drop(QStringLiteral("todo-NOT-LISTED")));
    EXPECT_TRUE(drop.drop(third));
    QApplication::processEvents();
    EXPECT_EQ(listedPlanTitles(model), (QStringList{"Unpack boxes", "Buy bread", "Call the florist"}));
    EXPECT_FALSE(model.headDropRequest());
}

TEST_F(TimelinePane, PanelStandsBesideThePlanOnEveryPaper)
{
    struct Case {
        const char* name;
        AppTheme theme;
        ColorScheme scheme;
        int width;
        int panelLeft; // where the side column starts
    };
    const Case cases[] = {
        {"light-1024", AppTheme::light(), ColorScheme::light, 1024, 768},
        {"dark-1024", AppTheme::dark(), ColorScheme::dark, 1024, 768},
        {"gradient-1400", AppTheme::gradient("dusk"), ColorScheme::dark, 1400, 900},
        {"dark-1400", AppTheme::dark(), ColorScheme::dark, 1400, 900},
    };
    makePane();
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        pane->setParent(&paper);
        paper.resize(c.width, 700);
        pane->setGeometry(0, 0, c.width, 700);
        paper.show();
        pane->show();
        QApplication::processEvents();
        const QImage image = paper.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tev-timeline-page-%1.png").arg(c.name))));
        pane->hide();
        const QImage bare = paper.grab().toImage();
        pane->show();
        const double r = image.devicePixelRatio();
        // How far the page's drawing stands from the bare paper at a point.
        const auto ink = [&image, &bare, r](int x, int y) {
            return colourDistance(image.pixelColor(int(x * r), int(y * r)), bare.pixelColor(int(x * r), int(y * r)));
        };
        // The card begins where the side column does, and ends 36 points short of the edge.
        EXPECT_EQ(pane->panel().mapTo(&paper, QPoint(0, 0)).x(), c.panelLeft);
        EXPECT_EQ(pane->panel().width(), c.width - c.panelLeft - 36);
        const int y = pane->panel().mapTo(&paper, QPoint(0, pane->panel().height() - 8)).y();
        EXPECT_GT(ink(c.panelLeft + 6, y), 6) << "the card's ground";
        EXPECT_EQ(ink(c.panelLeft - 4, y), 0) << "the gap before the card";
        EXPECT_EQ(ink(c.width - 18, y), 0) << "the margin after the card";
        pane->setParent(nullptr);
    }
}

} // namespace timelinePaneTests
