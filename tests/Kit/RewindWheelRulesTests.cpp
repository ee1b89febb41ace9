#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacRewindRuler.h"
#include "TevMac/Kit/MacRewindScrollEngine.h"
#include "TevMac/Kit/MacRewindScrollRouting.h"
#include "TevMac/Kit/MacRewindWheelRules.h"
#include "support/BerlinMorning.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace rewindWheelRulesTests {

using namespace tev;
using tev::testsupport::BerlinMorning;
using tev::testsupport::on;
using tev::testsupport::daysFrom;
using namespace std::chrono_literals;
using Input = MacRewindScrollInput;
using Stage = MacRewindScrollEngine::Stage;
using Kind = MacRewindJump::Kind;

namespace {

Input trackpad(Input::Phase phase, double deltaY, Input::Momentum momentum = Input::Momentum::none)
{
    return Input {phase, momentum, deltaY, true, false};
}

Input clicks(double deltaY, bool option = false)
{
    return Input {Input::Phase::none, Input::Momentum::none, deltaY, false, option};
}

MacRewindScrollStep::Quiet settleAfter(double seconds)
{
    return MacRewindScrollStep::Quiet(std::optional<double>(seconds));
}

void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(MacRewindScrollEngine, ClickingWheelJumpsByWholeDaysOrMonths)
{
    struct Case {
        Input input;
        MacRewindJump jump;
    };
    const Case cases[] = {
        {clicks(0.4), {Kind::days, -1}},
        {clicks(-45), {Kind::days, 31}},
        {clicks(2.5, true), {Kind::months, -3}},
        {clicks(-30, true), {Kind::months, 12}},
    };
    for (const Case& c : cases) {
        MacRewindScrollEngine engine;
        engine.stage = Stage::coasting;
        engine.raw = 4;
        const MacRewindScrollStep step = engine.advance(c.input, 100, 10);
        EXPECT_TRUE(step.turning);
        EXPECT_EQ(step.jump, c.jump) << c.input.deltaY;
        EXPECT_FALSE(step.quiet.has_value());
        EXPECT_EQ(engine.stage, Stage::idle);
        EXPECT_FALSE(engine.raw);
    }
    MacRewindScrollEngine engine;
    EXPECT_EQ(engine.advance(clicks(0), 100, 10), MacRewindScrollStep {});
    EXPECT_EQ(engine.advance(clicks(NAN), 100, 10), MacRewindScrollStep {});
}

TEST(MacRewindScrollEngine, EmptyListIgnoresEverything)
{
    MacRewindScrollEngine engine;
    engine.stage = Stage::touching;
    engine.raw = 2;
    const MacRewindScrollEngine before = engine;
    for (const Input& input : {clicks(3), trackpad(Input::Phase::began, 10), trackpad(Input::Phase::cancelled, 0)})
        EXPECT_EQ(engine.advance(input, 0, 0), MacRewindScrollStep {});
    EXPECT_EQ(engine, before);
}

TEST(MacRewindScrollEngine, TouchpadStretchesAtMostThreeDaysPastAnEnd)
{
    MacRewindScrollEngine engine;
    engine.advance(trackpad(Input::Phase::mayBegin, 0), 30, 5);
    MacRewindScrollStep step;
    for (int i = 0; i < 7; ++i)
        step = engine.advance(trackpad(i == 0 ? Input::Phase::began : Input::Phase::changed, 10), 30, 5);
    ASSERT_TRUE(engine.raw);
    EXPECT_NEAR(*engine.raw, -5, 1e-9);
    ASSERT_TRUE(step.position);
    EXPECT_NEAR(*step.position, -1.435, 0.001);
    EXPECT_EQ(step.quiet, MacRewindScrollStep::Quiet(std::optional<double>()));
    EXPECT_GT(MacRewindScrollEngine::rubberBand(-1e9, 29), -3);
    EXPECT_LT(MacRewindScrollEngine::rubberBand(1e9, 29), 32);
}

TEST(MacRewindScrollEngine, PhasesArmAndCancelTheQuietTimer)
{
    MacRewindScrollEngine engine;
    // Fingers resting: the timer is cancelled, nothing turns.
    MacRewindScrollStep step = engine.advance(trackpad(Input::Phase::began, 0), 30, 5);
    EXPECT_FALSE(step.turning);
    EXPECT_FALSE(step.position);
    EXPECT_EQ(step.quiet, MacRewindScrollStep::Quiet(std::optional<double>()));
    // Lifting with no movement still settles soon.
    step = engine.advance(trackpad(Input::Phase::ended, 0), 30, 5);
    EXPECT_EQ(engine.stage, Stage::lifted);
    EXPECT_EQ(step.quiet, settleAfter(0.05));
    // Momentum pushes the settle back; the end of momentum settles at once.
    step = engine.advance(trackpad(Input::Phase::none, -7, Input::Momentum::changed), 30, 5);
    EXPECT_EQ(engine.stage, Stage::coasting);
    EXPECT_EQ(step.quiet, settleAfter(0.25));
    EXPECT_NEAR(*step.position, 6, 1e-9);
    step = engine.advance(trackpad(Input::Phase::none, 0, Input::Momentum::ended), 30, 6);
    EXPECT_TRUE(step.settleNow);
    EXPECT_EQ(engine.stage, Stage::idle);
    // A gesture the system cancels settles at once.
    engine.advance(trackpad(Input::Phase::began, 7), 30, 6);
    step = engine.advance(trackpad(Input::Phase::cancelled, 0), 30, 6);
    EXPECT_TRUE(step.settleNow);
    EXPECT_FALSE(engine.raw);
}

TEST(MacRewindScrollEngine, BouncingAndHaltedMomentum)
{
    MacRewindScrollEngine engine;
    engine.advance(trackpad(Input::Phase::began, -7), 10, 8);
    engine.advance(trackpad(Input::Phase::ended, 0), 10, 9);
    MacRewindScrollStep step = engine.advance(trackpad(Input::Phase::none, -14, Input::Momentum::changed), 10, 9);
    EXPECT_EQ(engine.stage, Stage::bouncing);
    EXPECT_EQ(step.quiet, settleAfter(0.08));
    step = engine.advance(trackpad(Input::Phase::none, -7, Input::Momentum::changed), 10, 9);
    EXPECT_EQ(engine.stage, Stage::bouncing);
    EXPECT_FALSE(step.quiet.has_value());
    EXPECT_TRUE(step.turning);

    // The wheel halted the motion: the rest of the momentum is ignored, and its end settles nothing.
    engine.stage = Stage::idle;
    engine.coastStopped = true;
    EXPECT_EQ(engine.advance(trackpad(Input::Phase::none, -7, Input::Momentum::changed), 10, 9), MacRewindScrollStep {});
    EXPECT_EQ(engine.advance(trackpad(Input::Phase::none, 0, Input::Momentum::ended), 10, 9), MacRewindScrollStep {});
    EXPECT_FALSE(engine.coastStopped);
}

TEST(MacRewindScrollEngine, LooseEventsAccumulateAndRearm)
{
    MacRewindScrollEngine engine;
    MacRewindScrollStep step = engine.advance(trackpad(Input::Phase::none, -7), 30, 5);
    EXPECT_EQ(engine.stage, Stage::loose);
    EXPECT_EQ(step.quiet, settleAfter(0.1));
    // The displayed position lags behind; the engine goes on from its own.
    step = engine.advance(trackpad(Input::Phase::none, -7), 30, 5.2);
    EXPECT_NEAR(*step.position, 7, 1e-9);
    Input months = trackpad(Input::Phase::none, -28);
    months.option = true;
    step = engine.advance(months, 300, 7);
    EXPECT_NEAR(*step.position, 7 + 30.436875, 1e-9);
}

TEST(MacRewindScrollCapture, GestureStaysWithTheWheelItBeganOn)
{
    int wheel = 0;
    int other = 0;
    MacRewindScrollCapture capture;
    EXPECT_EQ(capture.route(trackpad(Input::Phase::mayBegin, 0), &wheel), &wheel);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::began, -5), nullptr), &wheel);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::changed, -5), &other), &wheel);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::ended, 0), nullptr), &wheel);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::none, -5, Input::Momentum::changed), nullptr), &wheel);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::none, 0, Input::Momentum::ended), nullptr), &wheel);
    EXPECT_FALSE(capture.open);
    // Begun over a list: the wheel it drifts onto gets nothing until the fingers touch again.
    EXPECT_EQ(capture.route(trackpad(Input::Phase::began, -5), nullptr), nullptr);
    EXPECT_EQ(capture.route(trackpad(Input::Phase::changed, -5), &wheel), nullptr);
    // A clicking wheel is never captured.
    EXPECT_EQ(capture.route(clicks(1), &other), &other);
}

TEST(MacRewindQuietTimer, LaterDeadlinePushesBackEarlierOneRestarts)
{
    TestSleepClock clock;
    std::vector<MacRewindQuietTimer::Action> fired;
    MacRewindQuietTimer timer(&clock);
    timer.onFire = [&fired](MacRewindQuietTimer::Action a) { fired.push_back(a); };
    timer.schedule(MacRewindQuietTimer::Action::settle, 0.25);
    timer.schedule(MacRewindQuietTimer::Action::rest, 0.5);
    clock.advance(300ms);
    drain();
    EXPECT_TRUE(fired.empty());
    clock.advance(200ms);
    drain();
    ASSERT_EQ(fired, std::vector<MacRewindQuietTimer::Action> {MacRewindQuietTimer::Action::rest});
    clock.advance(1000ms);
    drain();
    EXPECT_EQ(fired.size(), 1u);

    fired.clear();
    timer.schedule(MacRewindQuietTimer::Action::rest, 0.5);
    timer.schedule(MacRewindQuietTimer::Action::settle, 0.05);
    clock.advance(50ms);
    drain();
    EXPECT_EQ(fired, std::vector<MacRewindQuietTimer::Action> {MacRewindQuietTimer::Action::settle});
    clock.advance(1000ms);
    drain();
    EXPECT_EQ(fired.size(), 1u);

    fired.clear();
    timer.schedule(MacRewindQuietTimer::Action::settle, 0.1);
    timer.cancel();
    clock.advance(1000ms);
    drain();
    EXPECT_TRUE(fired.empty());
}

TEST(MacRewindWheelRules, IndexesClampAndMarkedSteps)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const MacRewindDays days = daysFrom(on(2026, 3, 1), 10);
    EXPECT_EQ(MacRewindWheelRules::index(on(2026, 3, 4), days, calendar), 3);
    EXPECT_EQ(MacRewindWheelRules::index(on(2026, 2, 28), days, calendar), std::nullopt);
    EXPECT_EQ(MacRewindWheelRules::index(on(2026, 3, 11), days, calendar), std::nullopt);
    EXPECT_EQ(MacRewindWheelRules::clampedIndex(on(2026, 2, 28), days, calendar), 0);
    EXPECT_EQ(MacRewindWheelRules::clampedIndex(on(2026, 4, 28), days, calendar), 9);
    EXPECT_EQ(MacRewindWheelRules::clampedIndex(on(2026, 3, 4), MacRewindDays {}, calendar), 0);
    // Across the change to summer time the count stays in whole days.
    const MacRewindDays spring = daysFrom(on(2026, 3, 25), 10);
    EXPECT_EQ(MacRewindWheelRules::index(on(2026, 3, 30), spring, calendar), 5);

    const std::set<Date> marked {days.dates[1], days.dates[3], days.dates[8]};
    EXPECT_EQ(MacRewindWheelRules::markedIndex(5, -3, marked, days), 3);
    EXPECT_EQ(MacRewindWheelRules::markedIndex(5, 1, marked, days), 8);
    EXPECT_EQ(MacRewindWheelRules::markedIndex(8, 1, marked, days), std::nullopt);
    EXPECT_EQ(MacRewindWheelRules::markedIndex(5, 0, marked, days), std::nullopt);
    EXPECT_EQ(MacRewindWheelRules::markedIndex(1, -1, marked, days), std::nullopt);
}

TEST(MacRewindWheelRules, DetentsAtMonthBoundaries)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const MacRewindDays days = daysFrom(on(2026, 2, 20), 20); // 20 Feb … 11 Mar
    const auto at = [&](int y, int m, int d) { return *MacRewindWheelRules::index(on(y, m, d), days, calendar); };
    struct Case {
        int from;
        int to;
        MacRewindDetent detent;
    };
    const Case cases[] = {
        {at(2026, 2, 28), at(2026, 3, 1), MacRewindDetent::month},
        {at(2026, 3, 1), at(2026, 2, 28), MacRewindDetent::day},
        {at(2026, 3, 3), at(2026, 2, 27), MacRewindDetent::month},
        {at(2026, 3, 3), at(2026, 3, 2), MacRewindDetent::day},
        {at(2026, 3, 3), at(2026, 3, 3), MacRewindDetent::none},
        {at(2026, 3, 10), 99, MacRewindDetent::day}, // held to the last day
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRewindWheelRules::detent(c.from, c.to, days, calendar), c.detent) << c.from << "→" << c.to;
    EXPECT_EQ(MacRewindWheelRules::detent(0, 1, MacRewindDays {}, calendar), MacRewindDetent::none);
}

TEST(MacRewindWheelRules, JumpTargetsAndMonthSettles)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const MacRewindDays days = daysFrom(on(2026, 1, 1), 100); // 1 Jan … 10 Apr
    const auto at = [&](int m, int d) { return *MacRewindWheelRules::index(on(2026, m, d), days, calendar); };
    struct Case {
        MacRewindJump jump;
        int from;
        int to;
    };
    const std::set<Date> marked {days.dates[at(2, 3)]};
    const Case cases[] = {
        {{Kind::months, -1}, at(3, 15), at(3, 1)},
        {{Kind::months, -1}, at(3, 1), at(2, 1)},
        {{Kind::months, 1}, at(3, 15), at(4, 1)},
        {{Kind::months, 1}, at(4, 2), 99}, // no May in the list: the last day
        {{Kind::months, 0}, at(3, 15), at(3, 15)},
        {{Kind::days, -5}, 2, 0},
        {{Kind::edge, 0}, 50, 0},
        {{Kind::edge, 1}, 50, 99},
        {{Kind::marked, -1}, 50, at(2, 3)},
        {{Kind::marked, 1}, 50, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRewindWheelRules::target(c.jump, c.from, days, marked, calendar), c.to) << c.from;

    using Lane = MacRewindScrollEngine::Lane;
    // Halfway between two month starts goes to the earlier one.
    const double half = (at(2, 1) + at(3, 1)) / 2.0;
    EXPECT_EQ(MacRewindWheelRules::settleTarget(half, Lane::months, days, calendar), at(2, 1));
    EXPECT_EQ(MacRewindWheelRules::settleTarget(half + 0.6, Lane::months, days, calendar), at(3, 1));
    EXPECT_EQ(MacRewindWheelRules::settleTarget(half, Lane::days, days, calendar), 45);
    EXPECT_EQ(MacRewindWheelRules::settleTarget(-2.6, Lane::days, days, calendar), 0);
}

TEST(MacRewindColumnWidths, SplitsTheWidthInItsOrder)
{
    struct Case {
        double width;
        MacRewindColumnWidths split;
    };
    const Case cases[] = {
        {200, {0, 8, 256}},   {800, {536, 8, 256}},  {1024, {760, 8, 256}},
        {1200, {816, 8, 376}}, {1400, {860, 40, 500}}, {1600, {860, 240, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRewindColumnWidths::of(c.width), c.split) << c.width;
}

TEST(MacScrollEdgeFade, FadesOnlyWhereMoreLiesBeyond)
{
    EXPECT_EQ(MacScrollEdgeFade::of(0, 200 - 300, 20), (MacScrollEdgeFade {0, 0}));
    EXPECT_EQ(MacScrollEdgeFade::of(400, 2000 - 700, 20), (MacScrollEdgeFade {20, 20}));
    EXPECT_EQ(MacScrollEdgeFade::of(5, 2000 - 305, 20), (MacScrollEdgeFade {5, 20}));
    EXPECT_EQ(MacScrollEdgeFade::of(1690.4, 2000 - 1990.4, 20), (MacScrollEdgeFade {20, 10}));
}

TEST(MacRewindRuler, PictureOfNeedleMonthStartsHighlightAndHover)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    MacRewindRuler ruler;
    ruler.height = 200;
    EXPECT_FALSE(ruler.picture(calendar).haloText); // an empty list draws nothing
    EXPECT_TRUE(ruler.picture(calendar).ticks.empty());

    ruler.days = daysFrom(on(2026, 2, 1), 60); // 1 Feb … 1 Apr
    const auto at = [&](int m, int d) { return *MacRewindWheelRules::index(on(2026, m, d), ruler.days, calendar); };
    ruler.openDay = on(2026, 3, 10);
    ruler.position = at(3, 10);
    ruler.highlightIndex = at(3, 10);
    ruler.markedDays = {on(2026, 3, 1), on(2026, 3, 5)};
    MacRewindRuler::Picture pic = ruler.picture(calendar);
    ASSERT_TRUE(pic.needle);
    EXPECT_EQ(pic.needle->center().y(), 100);
    EXPECT_EQ(pic.needle->width(), 42);
    const auto tick = [&pic](int index) {
        for (const auto& t : pic.ticks)
            if (t.index == index)
                return t;
        return MacRewindRuler::Tick {-1, {}, MacRewindRuler::Ink::faint};
    };
    // The month start that is also marked: 30 long, ink. The highlighted day under the needle:
    // brand, 18 long, no dot and no label of its own.
    EXPECT_EQ(tick(at(3, 1)).rect.width(), 30);
    EXPECT_EQ(tick(at(3, 1)).ink, MacRewindRuler::Ink::ink);
    EXPECT_EQ(tick(at(3, 10)).rect.width(), 18);
    EXPECT_EQ(tick(at(3, 10)).ink, MacRewindRuler::Ink::brand);
    EXPECT_EQ(tick(at(3, 5)).rect.width(), 18);
    EXPECT_EQ(tick(at(3, 6)).rect.width(), 10);
    EXPECT_FALSE(pic.dot);
    ASSERT_FALSE(pic.labels.empty());
    EXPECT_EQ(pic.labels.back().text, QStringLiteral("Today"));
    EXPECT_EQ(pic.labels.back().kind, MacRewindRuler::Label::Kind::needle);
    // Only rows in view (plus one beyond each edge) are visited.
    EXPECT_EQ(pic.ticks.size(), 33u);

    // With weights, a marked day without one is as short as an unmarked day.
    ruler.dayWeights = std::map<Date, int> {{on(2026, 3, 1), 5}};
    pic = ruler.picture(calendar);
    EXPECT_EQ(tick(at(3, 5)).rect.width(), 10);

    // The needle elsewhere: the highlight gets its dot and label; a hover near the needle none.
    ruler.position = at(3, 20);
    ruler.hoverY = 103;
    pic = ruler.picture(calendar);
    EXPECT_TRUE(pic.dot);
    bool highlightLabel = false;
    bool hoverLabel = false;
    for (const auto& label : pic.labels) {
        highlightLabel |= label.kind == MacRewindRuler::Label::Kind::highlight && label.text == QStringLiteral("Today");
        hoverLabel |= label.kind == MacRewindRuler::Label::Kind::hover;
    }
    EXPECT_TRUE(highlightLabel);
    EXPECT_FALSE(hoverLabel);
    EXPECT_EQ(MacRewindRuler::dayLabel(on(2026, 5, 2), on(2026, 3, 10), calendar), QStringLiteral("May 2"));
    EXPECT_EQ(MacRewindRuler::dayLabel(on(2027, 1, 1), on(2026, 3, 10), calendar), QStringLiteral("Jan 1, 2027"));
}

TEST(MacRewindRuler, MonthStartsCountDaysWithoutAskingPerRow)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const MacRewindDays days = daysFrom(on(2026, 1, 30), 70); // 30 Jan … 9 Apr
    const std::vector<int> starts = MacRewindRuler::monthStarts(-4, 200, days, calendar);
    EXPECT_EQ(starts, (std::vector<int> {2, 30, 61}));
    EXPECT_TRUE(MacRewindRuler::monthStarts(10, 5, days, calendar).empty());
}

} // namespace rewindWheelRulesTests
