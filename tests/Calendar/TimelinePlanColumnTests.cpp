#include "tests/Day/DayPlanTestSupport.h"

#include "TevMac/Calendar/MacTimelinePlanColumn.h"
#include "TevMac/Calendar/MacTimelineTurn.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"

#include <QAccessible>
#include <QApplication>

namespace TimelinePlanColumnTests {
using namespace tev;
using tev::plantest::DayPlanTest;

// The plan column offscreen over the plan fixture (Wednesday 2025-03-05 10:00 in Berlin), with
// day pictures chosen by the test, the hand-over held until the test runs it, and the
// animation clock stepped by hand.
class TimelinePlanColumn : public DayPlanTest {
protected:
    // One clock per fade: a clock that has run a fade to its end starts the next one finished.
    std::unique_ptr<MacSteppedAnimationClock> clock = std::make_unique<MacSteppedAnimationClock>();
    std::map<Date, MacTimelineDayPreview> pictures;
    int generation = 1;
    std::vector<std::function<void()>> posted;
    std::function<void()> generationMoved;
    std::unique_ptr<MacTimelineTurn> turn;
    std::unique_ptr<MacDayPlanModel> model;
    std::unique_ptr<MacTimelinePlanColumn> column;

    Date day(int d) { return at(2025, 3, d); }

    void SetUp() override
    {
        DayPlanTest::SetUp();
        turn = std::make_unique<MacTimelineTurn>(day(5));
        turn->setNextTurn([](MacTimelineTurn::Work) {});
        model = std::make_unique<MacDayPlanModel>(false, planDeps());
    }
    void TearDown() override
    {
        column.reset();
        model.reset();
        turn.reset();
        DayPlanTest::TearDown();
    }
    void makeColumn(bool reduceMotion = false)
    {
        MacTimelinePlanColumn::Dependencies deps;
        deps.list = listDeps();
        deps.listConfig.defaults = fixture.defaults.get();
        deps.listConfig.boundaryHour = [] { return 0; };
        deps.listConfig.reduceMotion = true;
        deps.preview.defaults = fixture.defaults.get();
        deps.preview.boundaryHour = [] { return 0; };
        deps.previews.dayPreview = [this](Date d) {
            const auto it = pictures.find(d);
            if (it != pictures.end())
                return it->second;
            MacTimelineDayPreview empty;
            empty.day = d;
            empty.eventsKnown = true;
            return empty;
        };
        deps.previews.generation = [this] { return generation; };
        deps.previews.watch = [this](QObject*, std::function<void()> changed) { generationMoved = std::move(changed); };
        deps.post = [this](std::function<void()> step) { posted.push_back(std::move(step)); };
        column = std::make_unique<MacTimelinePlanColumn>(*turn, *model, std::move(deps));
        if (reduceMotion)
            MacEnvironment::set<MacEnv::ReduceMotion>(column.get(), true);
        column->resize(480, 420);
        column->show();
        QApplication::processEvents();
    }
    void runPosted()
    {
        auto steps = std::move(posted);
        posted.clear();
        for (auto& step : steps)
            step();
    }
    // The needle goes to another day during a turn and the wheel comes to rest there.
    void turnTo(Date d)
    {
        turn->setTurning(true);
        turn->pick(d);
        turn->setTurning(false);
    }
    bool listTakesClicks() const { return !column->list().testAttribute(Qt::WA_TransparentForMouseEvents); }
};

TEST_F(TimelinePlanColumn, NeedleLeavingShowsThePictureAtOnceAndRestFadesTheListIn)
{
    makeColumn();
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::live);
    EXPECT_FALSE(column->preview());
    EXPECT_TRUE(listTakesClicks());

    turn->setTurning(true);
    turn->pick(day(7));
    // Apart at once: no animation, no clicks, the list out of the accessibility tree.
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::apart);
    EXPECT_EQ(column->liveOpacity(), 0);
    ASSERT_TRUE(column->preview());
    EXPECT_EQ(column->previewOpacity(), 1);
    EXPECT_EQ(column->preview()->content().preview.day, day(7));
    EXPECT_FALSE(listTakesClicks());
    EXPECT_FALSE(column->list().isLive());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&column->list());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->state().invisible);

    // The picture follows the needle and the store's new generations while apart.
    turn->pick(day(8));
    EXPECT_EQ(column->preview()->content().preview.day, day(8));
    ++generation;
    ASSERT_TRUE(generationMoved);
    generationMoved();
    EXPECT_EQ(column->preview()->content().generation, generation);

    turn->setTurning(false);
    // The hand-over waits for the next turn of the event loop.
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::handOver);
    EXPECT_EQ(column->liveOpacity(), 0);
    ASSERT_EQ(posted.size(), 1u);
    runPosted();
    clock->advanceBy(60);
    EXPECT_GT(column->liveOpacity(), 0);
    EXPECT_LT(column->liveOpacity(), 1);
    EXPECT_TRUE(listTakesClicks()) << "settled: the fading list takes clicks";
    clock->advanceBy(200);
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::live);
    EXPECT_EQ(column->liveOpacity(), 1);
    EXPECT_FALSE(column->preview());
    EXPECT_EQ(column->list().day(), day(8));
    EXPECT_TRUE(column->list().isLive());
}

TEST_F(TimelinePlanColumn, ThePictureStaysOpaqueBeneathOnlyWhenTheListHoldsWhatItShowed)
{
    const Todo bread = addTodo(QStringLiteral("Buy bread"), day(7), 0);
    MacTimelinePreviewRow row;
    row.id = QStringLiteral("todo-") + bread.id.uuidString();
    row.kind = bread.id;
    row.title = bread.title;
    row.number = 1;
    MacTimelineDayPreview same;
    same.day = day(7);
    same.eventsKnown = true;
    same.plan = {row};

    struct Case {
        const char* name;
        std::function<void(MacTimelineDayPreview&)> change;
        bool matches;
    };
    const Case cases[] = {
        {"same rows", [](MacTimelineDayPreview&) {}, true},
        {"events not known", [](MacTimelineDayPreview& p) { p.eventsKnown = false; }, false},
        {"another row", [](MacTimelineDayPreview& p) { p.plan.front().id = QStringLiteral("todo-OTHER"); }, false},
        {"a run the list lacks", [](MacTimelineDayPreview& p) { p.plan.front().run = 4; }, false},
        {"empty picture", [](MacTimelineDayPreview& p) { p.plan.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        column.reset();
        clock.reset();
        clock = std::make_unique<MacSteppedAnimationClock>();
        turn = std::make_unique<MacTimelineTurn>(day(5));
        turn->setNextTurn([](MacTimelineTurn::Work) {});
        pictures.clear();
        MacTimelineDayPreview picture = same;
        c.change(picture);
        pictures[day(7)] = picture;
        makeColumn();
        turnTo(day(7));
        runPosted();
        clock->advanceBy(60);
        EXPECT_EQ(column->handOverMatched(), c.matches);
        EXPECT_GT(column->liveOpacity(), 0);
        EXPECT_LT(column->liveOpacity(), 1);
        if (c.matches)
            EXPECT_EQ(column->previewOpacity(), 1);
        else
            EXPECT_LT(column->previewOpacity(), 1);
        clock->advanceBy(200);
        EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::live);
    }
}

TEST_F(TimelinePlanColumn, AMoveMidFadeOrBeforeTheHandOverWins)
{
    makeColumn();
    turnTo(day(7));
    runPosted();
    clock->advanceBy(60);
    ASSERT_EQ(column->display(), MacTimelinePlanColumn::Display::handOver);

    // The needle leaves during the fade: apart at once, and the fade's end changes nothing.
    turn->setTurning(true);
    turn->pick(day(9));
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::apart);
    EXPECT_EQ(column->liveOpacity(), 0);
    EXPECT_EQ(column->previewOpacity(), 1);
    clock->advanceBy(500);
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::apart);
    EXPECT_EQ(column->liveOpacity(), 0);

    // The wheel rests, then moves again before the queued hand-over runs: it does nothing.
    turn->setTurning(false);
    turn->setTurning(true);
    turn->pick(day(10));
    runPosted();
    clock->advanceBy(500);
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::apart);
    EXPECT_EQ(column->liveOpacity(), 0);
    EXPECT_EQ(column->preview()->content().preview.day, day(10));
}

TEST_F(TimelinePlanColumn, ReduceMotionAndTurningShowTheListAtOnce)
{
    makeColumn(true);
    turnTo(day(7));
    EXPECT_TRUE(posted.empty()) << "no fade under reduce motion";
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::live);
    EXPECT_EQ(column->liveOpacity(), 1);

    column.reset();
    makeColumn();
    // The needle passes back over the plan day during a turn: the list shows whole, but takes
    // no clicks and stays hidden from assistive technology until the wheel rests.
    turn->setTurning(true);
    turn->pick(day(8));
    turn->pick(day(7));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::live);
    EXPECT_EQ(column->liveOpacity(), 1);
    EXPECT_FALSE(listTakesClicks());
    EXPECT_FALSE(column->list().isLive());
    turn->setTurning(false);
    EXPECT_TRUE(listTakesClicks());
    EXPECT_TRUE(column->list().isLive());
}

TEST_F(TimelinePlanColumn, FirstShownApartShowsThePicture)
{
    turn->setTurning(true);
    turn->pick(day(12));
    makeColumn();
    EXPECT_EQ(column->display(), MacTimelinePlanColumn::Display::apart);
    EXPECT_EQ(column->liveOpacity(), 0);
    ASSERT_TRUE(column->preview());
    EXPECT_EQ(column->preview()->content().preview.day, day(12));
    EXPECT_EQ(column->list().day(), day(5));
}

} // namespace TimelinePlanColumnTests
