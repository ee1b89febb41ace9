#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacTimelineTurn.h"
#include "support/BerlinMorning.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace timelineTurnTests {

using namespace tev;
using tev::testsupport::BerlinMorning;

namespace {

// Day n of the fixture, at noon: the turn must take it to the day's start.
Date day(int n) { return *Calendar::current().date(CalendarComponent::day, n, *Calendar::current().date(2026, 3, 10, 12)); }
Date start(int n) { return Calendar::current().startOfDay(day(n)); }

// A turn whose pending clear runs when the test says the event loop came round.
struct HeldTurn {
    MacTimelineTurn turn{day(0)};
    std::vector<MacTimelineTurn::Work> queued;
    HeldTurn()
    {
        turn.setNextTurn([this](MacTimelineTurn::Work work) { queued.push_back(std::move(work)); });
    }
    void loopComesRound()
    {
        auto now = std::move(queued);
        queued.clear();
        for (auto& work : now)
            work();
    }
};

} // namespace

// Steps: "p<n>" pick, "m<n>" move the needle, "j<n>" jump, "t" start turning, "r" rest,
// "loop" the event loop comes round. Days are offsets from the open day.
TEST(TimelineTurn, StateTable)
{
    BerlinMorning pinned;
    struct Case {
        const char* name;
        QStringList steps;
        int needle, plan;
        bool turning, pending;
    };
    const Case cases[] = {
        {"pick at rest moves both and leaves a pick pending", {"p1"}, 1, 1, false, true},
        {"two picks in one loop turn, then turning, restore the earlier plan", {"p1", "p2", "t"}, 2, 0, true, false},
        {"a pick cleared by the loop stays when turning starts", {"p1", "loop", "t"}, 1, 1, true, false},
        {"pick of the needle's day changes nothing, pending pick kept", {"p1", "p1"}, 1, 1, false, true},
        {"pick of the needle's day while turning changes nothing", {"t", "p0"}, 0, 0, true, false},
        {"picks while turning move only the needle", {"t", "p3", "p4"}, 4, 0, true, false},
        {"resting brings the plan to the needle", {"t", "p3", "r"}, 3, 3, false, false},
        {"resting while resting changes nothing", {"p1", "r"}, 1, 1, false, true},
        {"turning again does not restore", {"t", "p1", "t"}, 1, 0, true, false},
        {"moving the needle while turning leaves the plan", {"t", "m5"}, 5, 0, true, false},
        {"moving the needle at rest clears the pick", {"p1", "m5", "t"}, 5, 5, true, false},
        {"a jump while turning rests on the day", {"p1", "t", "p7", "j-2"}, -2, -2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldTurn held;
        MacTimelineTurn& turn = held.turn;
        for (const QString& step : c.steps) {
            if (step == u"loop")
                held.loopComesRound();
            else if (step == u"t")
                turn.setTurning(true);
            else if (step == u"r")
                turn.setTurning(false);
            else if (step.startsWith(u'p'))
                turn.pick(day(step.mid(1).toInt()));
            else if (step.startsWith(u'm'))
                turn.moveNeedle(day(step.mid(1).toInt()));
            else if (step.startsWith(u'j'))
                turn.jump(day(step.mid(1).toInt()));
        }
        EXPECT_EQ(turn.needleDay(), start(c.needle));
        EXPECT_EQ(turn.planDay(), start(c.plan));
        EXPECT_EQ(turn.phase(), c.turning ? MacRewindWheelPhase::turning : MacRewindWheelPhase::resting);
        EXPECT_EQ(turn.hasPendingPick(), c.pending);
        EXPECT_EQ(turn.isSettled(), !c.turning && c.needle == c.plan);
    }
}

TEST(TimelineTurn, SignalsOnlyOnChangeAndJumpRestsFirst)
{
    BerlinMorning pinned;
    HeldTurn held;
    MacTimelineTurn& turn = held.turn;
    QStringList seen;
    QObject::connect(&turn, &MacTimelineTurn::needleDayChanged, [&] { seen << "needle"; });
    QObject::connect(&turn, &MacTimelineTurn::planDayChanged, [&] { seen << "plan"; });
    QObject::connect(&turn, &MacTimelineTurn::phaseChanged, [&] {
        // The phase is written before either day moves.
        seen << (turn.needleDay() == start(3) ? "phase" : "phase after a day");
    });
    QSignalSpy phases(&turn, &MacTimelineTurn::phaseChanged);

    turn.pick(day(0));
    turn.setTurning(false);
    turn.moveNeedle(day(0));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(phases.count(), 0);

    turn.setTurning(true);
    turn.pick(day(3));
    EXPECT_FALSE(turn.isSettled());
    seen.clear();
    turn.jump(day(8));
    EXPECT_EQ(seen, (QStringList{"phase", "needle", "plan"}));
    EXPECT_EQ(phases.count(), 2);
    EXPECT_TRUE(turn.isSettled());

    // Equal days while turning are not settled.
    turn.setTurning(true);
    EXPECT_EQ(turn.needleDay(), turn.planDay());
    EXPECT_FALSE(turn.isSettled());
}

TEST(TimelineTurn, DefaultClearRunsOnTheEventLoopAndSparesAGoneTurn)
{
    BerlinMorning pinned;
    {
        MacTimelineTurn turn(day(0));
        turn.pick(day(1));
        turn.setTurning(true); // before the loop comes round: the pick is undone for the plan
        EXPECT_EQ(turn.planDay(), start(0));
    }
    {
        MacTimelineTurn turn(day(0));
        turn.pick(day(1));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(turn.hasPendingPick());
    }
    std::vector<MacTimelineTurn::Work> queued;
    auto turn = std::make_unique<MacTimelineTurn>(day(0));
    turn->setNextTurn([&](MacTimelineTurn::Work work) { queued.push_back(std::move(work)); });
    turn->pick(day(1));
    ASSERT_EQ(queued.size(), 1u);
    turn.reset(); // released before its clear
    queued.front()(); // finds no turn and does nothing
    QCoreApplication::processEvents();
}

} // namespace timelineTurnTests
