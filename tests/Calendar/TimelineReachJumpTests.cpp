#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacTimelineJumper.h"
#include "TevMac/Calendar/MacTimelineReachRule.h"
#include "TevMac/Calendar/MacTimelineVoice.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "support/BerlinMorning.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <algorithm>
#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace timelineReachJumpTests {

using namespace tev;
using tev::testsupport::BerlinMorning;
using tev::testsupport::on;
using namespace std::chrono_literals;

namespace {

Todo dueOn(Date day)
{
    Todo todo;
    todo.dueDate = day;
    return todo;
}

void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A jumper whose searches wait until the test answers them.
struct JumpRig {
    TestSleepClock clock;
    MacTimelineJumper jumper{&clock};
    std::vector<MacTimelineJumper::Found> pending;
    std::vector<std::pair<Date, bool>> landings;
    std::vector<Date> spoken;
    std::vector<bool> holds;
    int beeps = 0;
    Date day = on(2026, 3, 10);

    JumpRig()
    {
        jumper.find = [this](Date, bool, MacTimelineJumper::Found done) { pending.push_back(std::move(done)); };
        jumper.currentDay = [this] { return day; };
        jumper.land = [this](Date d, bool announce) {
            day = d;
            landings.emplace_back(d, announce);
        };
        jumper.nothing = [this] { ++beeps; };
        jumper.holding = [this](bool held) { holds.push_back(held); };
        jumper.announce = [this](Date d) { spoken.push_back(d); };
    }
    void answer(std::optional<Date> d)
    {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.back());
        pending.pop_back();
        done(d);
    }
};

} // namespace

TEST(MacTimelineReachRule, ReachFollowsTheToDosWithinLimits)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const Date today = on(2026, 3, 10, 9);
    struct Case {
        std::vector<Todo> todos;
        MacTimelineReach reach;
    };
    const Case cases[] = {
        {{}, {on(2016, 3, 10), on(2028, 3, 10)}},
        {{dueOn(on(2011, 6, 1, 15)), dueOn(on(2031, 2, 3, 8))}, {on(2011, 6, 1), on(2031, 2, 3)}},
        {{dueOn(on(1996, 1, 1)), dueOn(on(2066, 1, 1))}, {on(2006, 3, 10), on(2036, 3, 10)}},
        {{dueOn(on(2023, 3, 10))}, {on(2016, 3, 10), on(2028, 3, 10)}},
    };
    for (const Case& c : cases) {
        const MacTimelineReach reach = MacTimelineReachRule::fromTodos(today, c.todos, calendar);
        EXPECT_EQ(reach.first, c.reach.first);
        EXPECT_EQ(reach.last, c.reach.last);
    }
    // Widening never shrinks, and there is nothing to widen before the first reach.
    const MacTimelineReach present {on(2016, 3, 10), on(2028, 3, 10)};
    EXPECT_EQ(MacTimelineReachRule::widened(std::nullopt, present), std::nullopt);
    const auto wide = MacTimelineReachRule::widened(present, {on(2018, 1, 1), on(2030, 1, 1)});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->first, on(2016, 3, 10));
    EXPECT_EQ(wide->last, on(2030, 1, 1));
}

TEST(MacTimelineReachRule, StepsStopAtTheEndsAndZonesKeepTheDate)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    const MacTimelineReach reach {on(2026, 3, 1), on(2026, 3, 31)};
    EXPECT_EQ(MacTimelineReachRule::step(on(2026, 3, 31), 1, reach, calendar), std::nullopt);
    EXPECT_EQ(MacTimelineReachRule::step(on(2026, 3, 1), -1, reach, calendar), std::nullopt);
    EXPECT_EQ(MacTimelineReachRule::step(on(2026, 3, 10), 1, std::nullopt, calendar), std::nullopt);
    EXPECT_EQ(MacTimelineReachRule::step(on(2026, 3, 30), 1, reach, calendar), on(2026, 3, 31));
    // Three weeks ahead in Berlin stays 31 March in Tokyo.
    const Calendar tokyo(*TimeZone::fromIdentifier(QStringLiteral("Asia/Tokyo")), Locale(QStringLiteral("en_US")));
    const Date moved = MacTimelineReachRule::translatedDay(on(2026, 3, 31), calendar, tokyo);
    EXPECT_EQ(tokyo.component(CalendarComponent::day, moved), 31);
    EXPECT_EQ(tokyo.component(CalendarComponent::hour, moved), 0);
}

TEST(MacTimelineVoice, SpokenDayFiguresAndPhrases)
{
    BerlinMorning pinned;
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(timelineSpokenDay(on(2026, 3, 10), on(2026, 3, 10), calendar), QStringLiteral("Today, Tuesday, March 10"));
    EXPECT_EQ(timelineSpokenDay(on(2026, 3, 11), on(2026, 3, 10), calendar),
              QStringLiteral("Tomorrow, Wednesday, March 11"));
    EXPECT_TRUE(timelineSpokenDay(on(2027, 3, 11), on(2026, 3, 10), calendar).endsWith(QStringLiteral("2027")));
    const auto figures = timelineFigures(0, 3, 0);
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[1].id, QStringLiteral("events"));
    EXPECT_EQ(figures[1].value, 3);
    EXPECT_EQ(timelineFigures(1, 0, 0)[0].caption, QStringLiteral("to-do done"));
    const QStringList phrases = timelineDistancePhrases();
    EXPECT_EQ(phrases.size(), 52);
    EXPECT_EQ(phrases.first(), QStringLiteral("Tomorrow"));
    EXPECT_EQ(widestPhrase({}), std::nullopt);
    EXPECT_EQ(widestPhrase({QStringLiteral("In 2 days"), QStringLiteral("In 11 months and more")}),
              QStringLiteral("In 11 months and more"));
}

TEST(MacTimelineVoice, WidestPhraseTieKeepsTheFirst)
{
    // Two phrases of the same letters drawn equally wide in the title's face: the first wins,
    // whichever it is, and only a strictly wider later phrase replaces it.
    QFont font = TevFontMemo::serif(32, TevFontMemo::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    const QFontMetricsF metrics(font);
    const std::pair<QString, QString> candidates[] = {
        {QStringLiteral("In 12 days"), QStringLiteral("In 21 days")},
        {QStringLiteral("In 13 days"), QStringLiteral("In 31 days")},
        {QStringLiteral("mn"), QStringLiteral("nm")},
        {QStringLiteral("In 2 days"), QStringLiteral("In 2 days")},
    };
    const auto tie = std::find_if(std::begin(candidates), std::end(candidates), [&metrics](const auto& pair) {
        return metrics.horizontalAdvance(pair.first) == metrics.horizontalAdvance(pair.second) && pair.first != pair.second;
    });
    ASSERT_NE(tie, std::end(candidates)) << "no two phrases of equal width in this face";
    EXPECT_EQ(widestPhrase({tie->first, tie->second}), tie->first);
    EXPECT_EQ(widestPhrase({tie->second, tie->first}), tie->second);
    const QString wider = tie->first + QStringLiteral("s");
    EXPECT_EQ(widestPhrase({tie->first, wider, tie->second}), wider);
}

TEST(MacTimelineJumper, SingleJumpsLandSpokenAndLatestWins)
{
    BerlinMorning pinned;
    JumpRig rig;
    rig.jumper.jump(true, false);
    rig.jumper.cancelInFlight();
    rig.jumper.jump(true, false); // a second press searches again
    ASSERT_EQ(rig.pending.size(), 2u);
    rig.pending.front()(on(2026, 4, 1)); // the overtaken search is dropped
    EXPECT_TRUE(rig.landings.empty());
    rig.answer(on(2026, 3, 15));
    ASSERT_EQ(rig.landings.size(), 1u);
    EXPECT_EQ(rig.landings[0], std::make_pair(on(2026, 3, 15), true));
    rig.jumper.jump(true, false);
    rig.answer(std::nullopt);
    EXPECT_EQ(rig.beeps, 1);
    // Another move stops a pending jump: its result lands nowhere.
    rig.jumper.jump(false, false);
    rig.jumper.stop();
    rig.answer(on(2026, 3, 1));
    EXPECT_EQ(rig.landings.size(), 1u);
}

TEST(MacTimelineJumper, HoldBeepsOnceAndSpeaksTheLastDayOnce)
{
    BerlinMorning pinned;
    JumpRig rig;
    rig.jumper.jump(true, false); // key down
    rig.jumper.holdStep(true);    // first repeat while the first search runs: starts nothing
    EXPECT_EQ(rig.pending.size(), 1u);
    rig.answer(on(2026, 3, 12));
    EXPECT_EQ(rig.landings.back(), std::make_pair(on(2026, 3, 12), false)); // steps of a hold are silent
    rig.jumper.holdStep(true);
    rig.answer(std::nullopt);
    rig.jumper.holdStep(true);
    rig.answer(std::nullopt);
    EXPECT_EQ(rig.beeps, 1);
    rig.jumper.release();
    EXPECT_EQ(rig.spoken, std::vector<Date> {on(2026, 3, 12)});
    EXPECT_EQ(rig.holds, (std::vector<bool> {true, false}));
}

TEST(MacTimelineJumper, ReleaseWaitsForTheFirstSearchAndTheWatchEndsAHold)
{
    BerlinMorning pinned;
    JumpRig rig;
    rig.jumper.jump(true, false);
    rig.jumper.holdStep(true);
    rig.jumper.release(); // the first press's search still runs
    EXPECT_TRUE(rig.jumper.isHolding());
    rig.answer(on(2026, 3, 20));
    EXPECT_FALSE(rig.jumper.isHolding());
    EXPECT_EQ(rig.spoken, std::vector<Date> {on(2026, 3, 20)});

    // Repeats stop without a key-up: two seconds later the hold ends as if released.
    rig.spoken.clear();
    rig.jumper.holdStep(true);
    rig.answer(on(2026, 3, 25));
    rig.clock.advance(1900ms);
    drain();
    EXPECT_TRUE(rig.jumper.isHolding());
    rig.clock.advance(200ms);
    drain();
    EXPECT_FALSE(rig.jumper.isHolding());
    EXPECT_EQ(rig.spoken, std::vector<Date> {on(2026, 3, 25)});
}

} // namespace timelineReachJumpTests
