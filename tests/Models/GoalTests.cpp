#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/GoalsRoad.h"
#include "TevMac/Models/MacGoalNotice.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace goalTests {

using namespace tev;

namespace {

Calendar utc() { return Calendar(TimeZone::utc(), Locale("en_US")); }
Date on(int y, int m, int d, int h = 12, int min = 0) { return *utc().date(y, m, d, h, min); }
QJsonObject object(const char* json) { return Json::decodeObject(QByteArray(json)).valueOr({}); }

const char* goalDocument = R"({"id":"AAAAAAAA-0000-4000-8000-000000000001","title":"Trip","eventDate":"2025-06-01T12:00:00.000Z",
  "createdAt":"2025-01-01T00:00:00Z","lastModified":"2025-01-02T00:00:00.000Z","isCompleted":false})";

Goal goal(GoalKind kind, Date eventDate, Date createdAt = on(2025, 1, 1))
{
    Goal g;
    g.id = Uuid::create();
    g.kind = kind;
    g.eventDate = eventDate;
    g.createdAt = createdAt;
    return g;
}

struct EnglishUtc : ::testing::Test {
    ScopedLocaleOverride english{Locale("en_US")};
};

} // namespace

TEST(GoalJson, kindsAndOptionalKeys)
{
    QJsonObject doc = object(goalDocument);
    Result<Goal> plain = Goal::fromJson(doc);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->kind, GoalKind::goal);
    EXPECT_FALSE(plain->completedAt);
    EXPECT_FALSE(plain->updates);
    const QJsonObject out = plain->toJson();
    EXPECT_EQ(out.value("kind"), "goal");
    EXPECT_FALSE(out.contains("completedAt") || out.contains("updates"));

    doc.insert("kind", "milestone");
    const Goal odd = *Goal::fromJson(doc);
    EXPECT_EQ(odd.kind, GoalKind::goal);
    EXPECT_EQ(odd.unknownKind, QString("milestone"));
    EXPECT_EQ(odd.toJson().value("kind"), "milestone");
    EXPECT_EQ(odd, *plain); // unknownKind takes no part in equality

    doc.insert("kind", "countdown");
    EXPECT_EQ(Goal::fromJson(doc)->kind, GoalKind::countdown);
    doc.remove("isCompleted");
    EXPECT_FALSE(Goal::fromJson(doc).ok());

    Goal created = *plain;
    created.createdAt = on(2000, 1, 1);
    EXPECT_EQ(created, *plain);
}

TEST_F(EnglishUtc, labels)
{
    const Calendar cal = utc();
    Goal g = goal(GoalKind::goal, on(2025, 3, 1));
    g.isCompleted = true;
    const Date today = on(2025, 3, 10, 9);
    g.completedAt = on(2025, 3, 10, 6);
    EXPECT_EQ(g.completedAgoLabel(today, cal), "Today");
    g.completedAt = on(2025, 3, 11, 6);
    EXPECT_EQ(g.completedAgoLabel(today, cal), "Today");
    g.completedAt = on(2025, 3, 9, 23, 59);
    EXPECT_EQ(g.completedAgoLabel(today, cal), "Yesterday");
    g.completedAt.reset();
    EXPECT_EQ(g.completedAgoLabel(today, cal), "9 days ago");

    EXPECT_EQ(goal(GoalKind::goal, on(2025, 9, 1)).shortDateLabel(today, cal), "Sept 1");
    EXPECT_EQ(goal(GoalKind::goal, on(2028, 6, 1)).shortDateLabel(today, cal), "June 1, 2028");
    EXPECT_EQ(goal(GoalKind::goal, on(2024, 12, 31)).shortDateLabel(on(2025, 1, 1), cal), "Dec 31, 2024");
    EXPECT_EQ(Goal::tileMonthLabel(on(2025, 9, 3), cal), "SEPT");

    EXPECT_EQ(goal(GoalKind::countdown, {}).displayTitle(), "Untitled countdown");
    EXPECT_EQ(goal(GoalKind::goal, {}).displayTitle(), "Untitled goal");
    Goal spaced = goal(GoalKind::goal, {});
    spaced.title = " ";
    EXPECT_EQ(spaced.displayTitle(), " ");

    EXPECT_EQ(goal(GoalKind::countdown, {}).dayCountUnitLabels(1), "day");
    EXPECT_EQ(goal(GoalKind::countdown, {}).dayCountUnitLabels(0), "days");
    EXPECT_EQ(goal(GoalKind::goal, {}).dayCountUnitLabels(1), "day to go");
    EXPECT_EQ(goal(GoalKind::goal, {}).dayCountUnitLabels(0), "days to go");
    EXPECT_EQ(Goal::dayCountUnit(0), "days");
    EXPECT_EQ(Goal::dayCountUnit(1), "day");

    Goal trip = goal(GoalKind::goal, on(2025, 3, 9));
    trip.title = "Trip";
    EXPECT_EQ(trip.accessibilitySummary(today, cal), "Trip, Past, March 9");
    Goal party = goal(GoalKind::countdown, on(2026, 3, 10));
    party.title = "Party";
    EXPECT_EQ(party.accessibilitySummary(today, cal), "Party, 365 days, Tuesday, March 10, 2026");
}

TEST_F(EnglishUtc, exportLabelFollowsTheOpenDay)
{
    const Goal g = goal(GoalKind::goal, on(2025, 3, 10));
    const Date night = on(2025, 3, 10, 1, 30);
    EXPECT_EQ(g.relativeDateLabelForExport(night, 4, utc()), "Tomorrow");
    EXPECT_EQ(g.relativeDateLabelForExport(night, 0, utc()), "Today");
    EXPECT_EQ(goal(GoalKind::goal, on(2025, 3, 1)).relativeDateLabelForExport(night, 0, utc()), "Past");
}

TEST(GoalCardFigure, countdownProgress)
{
    const Calendar cal = utc();
    const Date today = on(2025, 3, 10);
    auto figure = [&](Date event, Date created) { return goal(GoalKind::countdown, event, created).cardFigure(today, cal); };
    EXPECT_EQ(figure(on(2025, 3, 20), on(2025, 2, 28)).progress, 0.5);
    EXPECT_EQ(figure(on(2025, 3, 15), today).progress, 0.0);
    EXPECT_EQ(figure(on(2025, 3, 15), on(2025, 3, 16)).progress, 0.0);
    const GoalCardFigure todayFigure = figure(today, on(2025, 1, 1));
    EXPECT_EQ(todayFigure.count, GoalDayCount::today());
    EXPECT_EQ(todayFigure.progress, 1.0);
    EXPECT_EQ(figure(on(2025, 3, 1), on(2025, 1, 1)).count, GoalDayCount::past());
    const GoalCardFigure plain = goal(GoalKind::goal, on(2025, 3, 12)).cardFigure(today, cal);
    EXPECT_EQ(plain.count, GoalDayCount::count(2));
    EXPECT_FALSE(plain.progress);
}

TEST(GoalsRoad, stopsSpanAndMonths)
{
    const Calendar cal = utc();
    Goal done = goal(GoalKind::goal, on(2025, 4, 1));
    done.isCompleted = true;
    EXPECT_FALSE(GoalsRoad::make({done, goal(GoalKind::goal, on(2025, 3, 1))}, on(2025, 3, 15), cal));

    const Goal in10 = goal(GoalKind::goal, on(2025, 3, 25));
    const Goal today = goal(GoalKind::goal, on(2025, 3, 15, 18));
    const Goal far = goal(GoalKind::goal, on(2025, 3, 15).addingSeconds(400 * 86400.0));
    const GoalsRoad road = *GoalsRoad::make({in10, far, today}, on(2025, 3, 15), cal);
    EXPECT_EQ(road.spanDays, 365);
    ASSERT_EQ(road.stops.size(), 3u);
    EXPECT_EQ(road.stops[0], (GoalsRoad::Stop{today.id, 0, 0.0, true}));
    EXPECT_EQ(road.stops[1], (GoalsRoad::Stop{in10.id, 10, 10.0 / 365, false}));
    EXPECT_EQ(road.stops[2], (GoalsRoad::Stop{far.id, 400, 1.0, false}));
    EXPECT_TRUE(road.reachesBeyond);
    ASSERT_EQ(road.months.size(), 12u);
    EXPECT_EQ(road.months.front(), (GoalsRoad::Month{17.0 / 365, 4, 2025}));
    EXPECT_EQ(road.months.back(), (GoalsRoad::Month{351.0 / 365, 3, 2026}));

    const GoalsRoad first = *GoalsRoad::make({in10}, on(2025, 3, 1), cal);
    EXPECT_EQ(first.months.back(), (GoalsRoad::Month{1.0, 3, 2026}));

    // Same date and time keeps input order; same day, different times orders by time.
    Goal a = goal(GoalKind::goal, on(2025, 4, 1, 9));
    Goal b = goal(GoalKind::goal, on(2025, 4, 1, 9));
    Goal c = goal(GoalKind::goal, on(2025, 4, 1, 8));
    const GoalsRoad ties = *GoalsRoad::make({a, b, c}, on(2025, 3, 15), cal);
    EXPECT_EQ(ties.items[0].id, c.id);
    EXPECT_EQ(ties.items[1].id, a.id);
    EXPECT_EQ(ties.items[2].id, b.id);
}

TEST(GoalsRoad, nearestClustersLabelsFinger)
{
    GoalsRoad road;
    auto stopsAt = [&](std::vector<double> fractions) {
        road.stops.clear();
        for (double f : fractions)
            road.stops.push_back({Uuid::create(), 0, f, false});
    };
    stopsAt({0.2, 0.4});
    EXPECT_EQ(road.nearestStopIndex(0.3), 0);
    EXPECT_EQ(road.nearestStopIndex(0.31), 1);

    stopsAt({0, 0.06, 0.12, 0.20});
    EXPECT_EQ(road.clusters(100, 10), (std::vector<GoalsRoad::Cluster>{{0, 0, 2}, {0.12, 2, 2}}));
    stopsAt({0, 0.09, 0.18});
    EXPECT_EQ(road.clusters(100, 10), (std::vector<GoalsRoad::Cluster>{{0, 0, 2}, {0.18, 2, 1}}));

    road.months.clear();
    for (int m = 1; m <= 12; ++m)
        road.months.push_back({m / 12.0, m, 2026});
    auto labelled = [&](int limit) {
        std::vector<int> out;
        for (const auto& m : road.labeledMonths(limit, 0))
            out.push_back(m.month);
        return out;
    };
    EXPECT_EQ(labelled(7), (std::vector<int>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(labelled(3), (std::vector<int>{1, 5, 9}));
    EXPECT_TRUE(labelled(0).empty());

    const Uuid a = Uuid::create(), b = Uuid::create();
    GoalsRoadFinger finger;
    EXPECT_TRUE(finger.move(a));
    EXPECT_FALSE(finger.move(a));
    EXPECT_TRUE(finger.move(b));
    EXPECT_TRUE(finger.move(a));
    EXPECT_EQ(finger.scrub.selected, (std::vector<Uuid>{a, b}));

    EXPECT_EQ(GoalsRoad::aheadCaption(3, GoalKind::countdown), "3 countdowns ahead");
    EXPECT_EQ(GoalsRoad::positionLabel(0, 5), "1 of 5");
}

TEST(MacGoalNotice, batchesGoalsAndClock)
{
    const std::vector<Goal> goals{goal(GoalKind::goal, {}), goal(GoalKind::goal, {}), goal(GoalKind::goal, {})};
    std::vector<Goal> completed = goals;
    for (Goal& g : completed)
        g.isCompleted = true;
    const MacGoalNotice single{goals[0].id, GoalKind::goal, 1, 1, {}};
    EXPECT_EQ(MacGoalNotice::batched(single, {goals[0].id}), single);
    EXPECT_FALSE(MacGoalNotice::batched(std::nullopt, {goals[0].id}));
    const MacGoalNotice three = *MacGoalNotice::batched(single, {goals[2].id, goals[0].id, goals[1].id});
    EXPECT_EQ(three.count, 3);
    completed[0].isCompleted = false; // reopened meanwhile
    const std::vector<Goal> undo = three.goals(completed);
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[0].id, goals[2].id);
    EXPECT_EQ(MacGoalCelebrationText::line(GoalKind::goal, 3), "You completed 3 goals!");
    EXPECT_EQ(MacGoalCelebrationText::line(GoalKind::countdown, 3), "Hope it was everything you were excited for.");

    using Phase = MacGoalNoticeClock::Phase;
    EXPECT_FALSE(MacGoalNoticeRule::clock(std::nullopt, 1, true));
    EXPECT_EQ(MacGoalNoticeRule::clock(three, std::nullopt, true)->phase, Phase::showing);
    EXPECT_EQ(MacGoalNoticeRule::clock(three, 1, true)->phase, Phase::held);
    EXPECT_EQ(MacGoalNoticeRule::clock(three, 1, false)->phase, Phase::grace);
    EXPECT_EQ(MacGoalNoticeRule::clock(three, 0, true)->phase, Phase::showing);
    EXPECT_EQ(MacGoalNoticeRule::delay(Phase::showing), 5.0);
    EXPECT_EQ(MacGoalNoticeRule::delay(Phase::grace), 1.5);
    EXPECT_FALSE(MacGoalNoticeRule::delay(Phase::held));
}

} // namespace goalTests
