#include "TevCore/TodoRepeat.h"

#include "Platform/Foundation/Json.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace todoRepeatTests {

using namespace tev;

namespace {

TodoRepeatDay day(int y, int m, int d) { return *TodoRepeatDay::make(y, m, d); }
TodoRepeatDay day(const char* text) { return *TodoRepeatDay::fromString(QString::fromLatin1(text)); }

QJsonObject object(const char* json) { return Json::decodeObject(json).valueOr({}); }

TodoRepeat read(const char* json)
{
    auto rule = TodoRepeat::fromJson(object(json));
    EXPECT_TRUE(rule.ok()) << json;
    return rule.ok() ? *rule : TodoRepeat{};
}

} // namespace

TEST(TodoRepeat, WeeklyFiltersSortsAndDeduplicates)
{
    const TodoRepeat rule = TodoRepeat::weekly({9, 6, 2, 4, 2}, day(2025, 3, 10));
    EXPECT_EQ(rule.every, "week");
    EXPECT_EQ(rule.weekdays, (std::vector<std::int64_t>{2, 4, 6}));
    EXPECT_EQ(rule.day, "2025-03-10");
    EXPECT_EQ(rule.toJson().keys(), (QStringList{"day", "every", "weekdays"}));
    EXPECT_TRUE(rule.fallsOn(day(2025, 3, 10)));
    EXPECT_EQ(rule.firstDay(day(2025, 3, 10)), day(2025, 3, 12));
}

TEST(TodoRepeat, MonthlyClampsAndFallsOnShortMonthsLastDay)
{
    EXPECT_EQ(TodoRepeat::monthly(0, day(2025, 1, 1)).dayOfMonth, 1);
    EXPECT_EQ(TodoRepeat::monthly(40, day(2025, 1, 1)).dayOfMonth, 31);

    const TodoRepeat on31 = TodoRepeat::monthly(31, day(2025, 1, 31));
    for (const char* d : {"2025-02-28", "2024-02-29", "2025-04-30", "2025-03-31"})
        EXPECT_TRUE(on31.fallsOn(day(d))) << d;
    EXPECT_FALSE(on31.fallsOn(day("2025-03-30")));

    const TodoRepeat on30 = TodoRepeat::monthly(30, day(2025, 1, 30));
    EXPECT_TRUE(on30.fallsOn(day("2025-02-28")));
    EXPECT_TRUE(on30.fallsOn(day("2024-02-29")));
    EXPECT_TRUE(TodoRepeat::monthly(29, day(2025, 1, 29)).fallsOn(day("2025-02-28")));
    EXPECT_FALSE(TodoRepeat::monthly(29, day(2025, 1, 29)).fallsOn(day("2024-02-28")));
}

TEST(TodoRepeat, RulesThatFallOnNoDayEndWithNone)
{
    const TodoRepeat noWeekday = TodoRepeat::weekly({0, 8, -3}, day(2025, 3, 10));
    EXPECT_EQ(noWeekday.weekdays, std::vector<std::int64_t>{});
    TodoRepeat badMonth = TodoRepeat::monthly(5, day(2025, 3, 10));
    badMonth.dayOfMonth = 32;
    TodoRepeat unknown = noWeekday;
    unknown.every = "fortnight";
    const TodoRepeat stop = TodoRepeat::never(day(2025, 3, 10), 1);
    for (const TodoRepeat& rule : {noWeekday, badMonth, unknown, stop}) {
        EXPECT_FALSE(rule.nextOccurrence(day(2025, 3, 10)));
        EXPECT_FALSE(rule.firstDay(day(2025, 3, 10)));
    }
    // Near the end of the range the search stops instead of running past 9999-12-31.
    EXPECT_FALSE(TodoRepeat::weekly({1}, day(9999, 12, 20)).nextOccurrence(day(9999, 12, 30)));
}

TEST(TodoRepeat, FirstDayIsNeverTheRulesOwnDay)
{
    const TodoRepeat daily = TodoRepeat::weekly({1, 2, 3, 4, 5, 6, 7}, day(2025, 3, 10));
    EXPECT_EQ(daily.firstDay(day(2025, 3, 1)), day(2025, 3, 11));   // before the rule's day
    EXPECT_EQ(daily.firstDay(day(2025, 3, 20)), day(2025, 3, 20));  // later: that day itself
    EXPECT_EQ(TodoRepeat::weekly({2}, day(2025, 3, 10)).firstDay(day(2025, 3, 10)), day(2025, 3, 17));
    EXPECT_EQ(TodoRepeat::weekly({2}, day(1, 1, 1)).firstDay(day(1, 1, 1)), day(1, 1, 8));
    TodoRepeat noDay = daily;
    noDay.day = "";
    EXPECT_FALSE(noDay.firstDay(day(2025, 3, 20)));
}

TEST(TodoRepeat, NeverRuleCarriesItsStopDayAsAnExtra)
{
    const TodoRepeat stop = TodoRepeat::never(day(2025, 3, 10), 7, day(2025, 4, 1));
    const QJsonObject json = stop.toJson();
    EXPECT_EQ(json.value("from").toString(), "2025-04-01");
    const auto back = TodoRepeat::fromJson(json);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->stoppedFrom(), day(2025, 4, 1));
    EXPECT_EQ(*back, stop);

    TodoRepeat weekly = TodoRepeat::weekly({2}, day(2025, 3, 10));
    weekly.extras = stop.extras;
    EXPECT_FALSE(weekly.stoppedFrom());
}

TEST(TodoRepeat, RestartingDropsExtrasWithDayKeepsThem)
{
    TodoRepeat rule = read(R"({"every":"week","weekdays":[2],"day":"2025-03-10","set":5,"color":"red"})");
    const TodoRepeat restarted = rule.restarting(day(2025, 4, 1), 9);
    EXPECT_TRUE(restarted.extras.empty());
    EXPECT_EQ(restarted.day, "2025-04-01");
    EXPECT_EQ(restarted.setAt, 9);
    EXPECT_EQ(restarted.weekdays, rule.weekdays);
    const TodoRepeat moved = rule.withDay(day(2025, 4, 1));
    EXPECT_EQ(moved.extras, rule.extras);
    EXPECT_EQ(moved.setAt, 5);
}

TEST(TodoRepeat, ReadingKeepsForeignDayAndUnknownKeys)
{
    const TodoRepeat rule = read(R"({"every":"week","weekdays":[2],"day":7,"color":"red","gone":null})");
    EXPECT_EQ(rule.day, "");
    EXPECT_EQ(rule.foreignDay, TodoRepeatExtra::integer(7));
    EXPECT_EQ(rule.extras.at("color"), TodoRepeatExtra::string("red"));
    EXPECT_EQ(rule.extras.at("gone"), TodoRepeatExtra::null());
    const QJsonObject written = rule.toJson();
    EXPECT_EQ(written, object(R"({"every":"week","weekdays":[2],"day":7,"color":"red","gone":null})"));

    const TodoRepeat nullDay = read(R"({"every":"week","day":null})");
    EXPECT_EQ(nullDay.day, "");
    EXPECT_FALSE(nullDay.foreignDay);
    EXPECT_FALSE(nullDay.toJson().contains("day"));
}

TEST(TodoRepeat, ReadingFailsOnWrongTypesOfKnownKeys)
{
    for (const char* bad : {R"({"weekdays":[2]})", R"({"every":3})", R"({"every":"week","set":"5"})",
                            R"({"every":"week","set":1.5})", R"({"every":"week","weekdays":[2.5]})",
                            R"({"every":"week","weekdays":"2"})", R"({"every":"month","dayOfMonth":"3"})",
                            R"({"every":"week","set":1e30})"})
        EXPECT_FALSE(TodoRepeat::fromJson(object(bad)).ok()) << bad;
    EXPECT_FALSE(TodoRepeat::fromJsonText("[1]").ok());
    EXPECT_FALSE(TodoRepeat::fromJsonText("{").ok());
    // Values are kept unchecked where the reader only needs their type.
    const TodoRepeat odd = read(R"({"every":"month","dayOfMonth":99,"day":"not a day","set":9223372036854775807})");
    EXPECT_EQ(odd.dayOfMonth, 99);
    EXPECT_EQ(odd.day, "not a day");
    EXPECT_EQ(odd.setAt, std::numeric_limits<std::int64_t>::max());
}

TEST(TodoRepeat, ExtraValuesRoundTripWithTheirKinds)
{
    const TodoRepeat rule =
        read(R"({"every":"never","n":{"a":[1,1.5,true,"x",null,{"b":-7}]},"big":9007199254740993,"f":1.25})");
    EXPECT_EQ(rule.extras.at("big"), TodoRepeatExtra::integer(9007199254740993LL));
    EXPECT_EQ(rule.extras.at("f"), TodoRepeatExtra::number(1.25));
    EXPECT_NE(TodoRepeatExtra::integer(1), TodoRepeatExtra::number(1.0));
    const auto back = TodoRepeat::fromJson(rule.toJson());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, rule);
    EXPECT_EQ(*Json::encode(rule.toJson(), {.sortedKeys = true}),
              R"({"big":9007199254740993,"every":"never","f":1.25,"n":{"a":[1,1.5,true,"x",null,{"b":-7}]}})");
}

TEST(TodoRepeat, ExtrasUnderKnownKeysAreNeverWritten)
{
    TodoRepeat rule = TodoRepeat::weekly({2}, day(2025, 3, 10));
    rule.extras.emplace("every", TodoRepeatExtra::string("month"));
    EXPECT_EQ(rule.toJson().value("every").toString(), "week");
    TodoRepeat empty;
    EXPECT_EQ(empty.toJson(), object(R"({"every":""})"));
}

TEST(TodoRepeat, PrecedenceByStampThenDay)
{
    auto rule = [](const char* d, std::optional<std::int64_t> set) {
        TodoRepeat r = TodoRepeat::weekly({2}, day(2025, 1, 1));
        r.day = d;
        r.setAt = set;
        return r;
    };
    EXPECT_TRUE(rule("2025-01-01", 5).precedes(rule("2025-12-01", 3)));
    EXPECT_FALSE(rule("2025-12-01", 3).precedes(rule("2025-01-01", 5)));
    EXPECT_TRUE(rule("2025-03-10", {}).precedes(rule("2025-03-09", {})));
    EXPECT_TRUE(rule("2025-03-10", 0).precedes(rule("2025-03-09", {})));
    EXPECT_FALSE(rule("", 1).precedes(rule("2025-03-09", 1)));
    EXPECT_TRUE(rule("2025-03-09", 1).precedes(rule("", 1)));
    EXPECT_FALSE(rule("2025-03-09", 1).precedes(rule("2025-03-09", 1)));
}

TEST(TodoRepeat, SameScheduleIgnoresOrderStampDayAndExtras)
{
    TodoRepeat a = TodoRepeat::weekly({2, 4}, day(2025, 3, 10));
    TodoRepeat b = a;
    b.weekdays = std::vector<std::int64_t>{4, 2, 4};
    b.setAt = 99;
    b.day = "2026-01-01";
    b.extras.emplace("x", TodoRepeatExtra::boolean(true));
    EXPECT_TRUE(a.hasSameSchedule(b));
    EXPECT_NE(a, b);
    TodoRepeat absent = a, empty = a;
    absent.weekdays.reset();
    empty.weekdays = std::vector<std::int64_t>{};
    EXPECT_TRUE(absent.hasSameSchedule(empty));
    EXPECT_NE(absent, empty);
    EXPECT_FALSE(TodoRepeat::monthly(3, day(2025, 3, 3)).hasSameSchedule(TodoRepeat::monthly(4, day(2025, 3, 3))));
}

TEST(TodoRepeat, RunCountsCompletedScheduledDaysBackFromTheLimit)
{
    using Occ = TodoRepeatRun::Occurrence;
    const TodoRepeat mwf = TodoRepeat::weekly({2, 4, 6}, day(2025, 3, 3));
    const std::vector<Occ> base{{day("2025-03-12"), false}, {day("2025-03-10"), true}, {day("2025-03-07"), true},
                                {day("2025-03-05"), false}, {day("2025-03-03"), true}};
    EXPECT_EQ(mwf.countOccurrences(base, day("2025-03-12")), 2);
    auto done = base;
    done[0].isCompleted = true;
    EXPECT_EQ(mwf.countOccurrences(done, day("2025-03-12")), 3);
    EXPECT_EQ(mwf.countOccurrences(base, day("2025-03-11")), 2);

    // Same day, one open and one completed: one completed day, in either order of input.
    const std::vector<Occ> twice{{day("2025-03-10"), false}, {day("2025-03-10"), true}};
    EXPECT_EQ(mwf.countUnorderedOccurrences(twice, day("2025-03-12")), 1);
    EXPECT_EQ(mwf.countOccurrences(twice, day("2025-03-12")), 1);

    // Days the rule does not fall on are not seen; neither are stop rules.
    EXPECT_EQ(mwf.countOccurrences(std::vector<Occ>{{day("2025-03-11"), true}}, day("2025-03-12")), 0);
    EXPECT_EQ(mwf.countOccurrences(std::vector<Occ>{}, day("2025-03-12")), 0);
    EXPECT_EQ(TodoRepeat::never(day("2025-03-03"), 1).countOccurrences(done, day("2025-03-12")), 0);

    // Reading stops as soon as the run is settled.
    int pulled = 0;
    std::size_t index = 0;
    const std::int64_t run = mwf.countOccurrences(
        [&]() -> std::optional<Occ> {
            ++pulled;
            return index < base.size() ? std::optional<Occ>(base[index++]) : std::nullopt;
        },
        day("2025-03-12"));
    EXPECT_EQ(run, 2);
    EXPECT_EQ(pulled, 5); // the fifth settles the open day before it
}

} // namespace todoRepeatTests
