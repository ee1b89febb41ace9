#include "TevMac/Models/TodoRepeatPlan.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoRepeatPlanTests {

using namespace tev;

namespace {

TodoRepeatDay day(const char* text) { return *TodoRepeatDay::fromString(QString::fromLatin1(text)); }

Calendar calendarIn(const char* zone)
{
    return Calendar(*TimeZone::fromIdentifier(QString::fromLatin1(zone)), Locale(QStringLiteral("en_US")));
}

struct Series {
    Uuid id = Uuid::create();

    Todo carrier(const char* title, TodoRepeat rule) const
    {
        Todo t = member(title);
        t.repeatRuleInBlob = std::move(rule);
        return t;
    }
    Todo member(const char* title, Date due = {}, bool done = false) const
    {
        Todo t;
        t.id = Uuid::create();
        t.title = QString::fromUtf8(title);
        t.repeatSeries = id;
        t.dueDate = due;
        t.isCompleted = done;
        return t;
    }
};

TodoRepeat weekly(std::vector<std::int64_t> days, std::int64_t set, const char* start = "2025-03-03")
{
    TodoRepeat r = TodoRepeat::weekly(days, day(start));
    r.setAt = set;
    return r;
}

} // namespace

TEST(TodoRepeatPlan, TheRuleInForceCarriesEachSeries)
{
    const Series walk;
    const Todo older = walk.carrier("Walk", weekly({2}, 1));
    const Todo newer = walk.carrier("Walk", weekly({3}, 2));
    for (const auto& todos : {std::vector<Todo>{older, newer}, std::vector<Todo>{newer, older}}) {
        const TodoRepeatPlan plan = TodoRepeatPlan::make(todos);
        ASSERT_EQ(plan.carriers.size(), 1u);
        EXPECT_EQ(plan.carriers.front().id, newer.id);
    }

    // A series whose latest rule is a stop rule has no carrier, and its members do not repeat.
    const Todo stop = walk.carrier("Walk", TodoRepeat::never(day("2025-03-04"), 3));
    const TodoRepeatPlan stopped = TodoRepeatPlan::make({older, stop, newer});
    EXPECT_TRUE(stopped.carriers.empty());
    EXPECT_FALSE(walk.member("Walk").isRepeating(stopped.carriers));

    // A rule without a series never carries.
    Todo loose = older;
    loose.repeatSeries.reset();
    EXPECT_TRUE(TodoRepeatPlan::make({loose}).carriers.empty());
    EXPECT_EQ(TodoRepeatPlan::make({}), TodoRepeatPlan::empty());
}

TEST(TodoRepeatPlan, CarriersSortByScalarTitleThenSeriesText)
{
    Series a, b, c;
    const Todo read = a.carrier("read", weekly({2}, 1));
    const Todo walk = b.carrier("Walk", weekly({2}, 1));
    const Todo walk2 = c.carrier("Walk", weekly({3}, 1));
    const TodoRepeatPlan plan = TodoRepeatPlan::make({read, walk2, walk});
    ASSERT_EQ(plan.carriers.size(), 3u);
    EXPECT_EQ(plan.carriers[0].title, "Walk");
    EXPECT_EQ(plan.carriers[2].title, "read");
    EXPECT_LT(plan.carriers[0].repeatSeries->uuidString(), plan.carriers[1].repeatSeries->uuidString());

    EXPECT_EQ(walk.seriesRule(plan.carriers), walk.repeatRuleInBlob);
    EXPECT_TRUE(b.member("x").isRepeating(plan.carriers));
    EXPECT_FALSE(Series{}.member("x").isRepeating(plan.carriers));
}

TEST(TodoRepeatRuns, CountsEachCarriedSeriesThroughTheOpenDay)
{
    // Occurrences are due just after midnight in Tokyo: that is the previous day in UTC, so
    // the civil day must come from the calendar's zone.
    const Calendar tokyo = calendarIn("Asia/Tokyo");
    auto due = [&](const char* text) {
        const TodoRepeatDay d = day(text);
        return *tokyo.date(int(d.year()), int(d.month()), int(d.day()), 0, 30);
    };
    const Series mwf;
    const Todo carrier = mwf.carrier("Gym", weekly({2, 4, 6}, 1));
    std::vector<Todo> todos{
        carrier,
        mwf.member("Gym", due("2025-03-12"), false),
        mwf.member("Gym", due("2025-03-10"), true),
        mwf.member("Gym", due("2025-03-07"), true),
        mwf.member("Gym", due("2025-03-05"), false),
        mwf.member("Gym", due("2025-03-03"), true),
    };
    const Series unused;
    todos.push_back(unused.member("No carrier", due("2025-03-10"), true));
    const std::vector<Todo> carriers = TodoRepeatPlan::make(todos).carriers;

    const TodoRepeatRuns runs = TodoRepeatRuns::make(todos, carriers, day("2025-03-12"), tokyo);
    EXPECT_EQ(runs.openDay, day("2025-03-12"));
    EXPECT_EQ(runs.bySeries, (QHash<Uuid, std::int64_t>{{mwf.id, 2}}));

    // In UTC the same instants fall on Sun/Tue/Thu, where the rule does not fall: no run, no entry.
    EXPECT_TRUE(TodoRepeatRuns::make(todos, carriers, day("2025-03-12"), calendarIn("UTC")).bySeries.isEmpty());

    // Several occurrences on one day: a completed one makes the day count.
    todos.push_back(mwf.member("Gym", due("2025-03-05"), true));
    EXPECT_EQ(TodoRepeatRuns::make(todos, carriers, day("2025-03-12"), tokyo).bySeries.value(mwf.id), 4);
}

TEST(TodoRepeatRuns, EmptyWithoutOpenDayOrCarriers)
{
    const Series s;
    const Todo carrier = s.carrier("Gym", weekly({2}, 1));
    const TodoRepeatRuns none = TodoRepeatRuns::make({carrier}, {carrier}, std::nullopt, calendarIn("UTC"));
    EXPECT_EQ(none, TodoRepeatRuns::empty());
    const TodoRepeatRuns noCarriers = TodoRepeatRuns::make({carrier}, {}, day("2025-03-12"), calendarIn("UTC"));
    EXPECT_EQ(noCarriers.openDay, day("2025-03-12"));
    EXPECT_TRUE(noCarriers.bySeries.isEmpty());
    EXPECT_NE(noCarriers, TodoRepeatRuns::empty());
}

} // namespace todoRepeatPlanTests
