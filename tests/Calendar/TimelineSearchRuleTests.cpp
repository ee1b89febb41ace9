#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Calendar/MacTimelineSearchRule.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace timelineSearchRuleTests {

using namespace tev;
namespace Rule = MacTimelineSearchRule;

namespace {

Date at(int y, int m, int d, int hour = 12, int minute = 0)
{
    return *Calendar::current().date(y, m, d, hour, minute);
}

Todo todo(const QString& title, Date due, std::int64_t sortOrder = 0, bool done = false)
{
    Todo t;
    t.id = Uuid::create();
    t.title = title;
    t.dueDate = due;
    t.sortOrder = sortOrder;
    t.isCompleted = done;
    return t;
}

CalendarEventSnapshot event(const QString& identifier, const QString& title, Date start, bool allDay = false)
{
    CalendarEventSnapshot e;
    e.identifier = identifier;
    e.title = title;
    e.startDate = start;
    e.endDate = *Calendar::current().date(CalendarComponent::hour, 1, start);
    e.isAllDay = allDay;
    return e;
}

QStringList titles(const std::vector<MacTimelineSearchResult>& hits)
{
    QStringList list;
    for (const auto& hit : hits)
        list << hit.title;
    return list;
}

MacTimelineSearchResult hitOn(const QString& id, Date day)
{
    MacTimelineSearchResult hit;
    hit.id = id;
    hit.day = Calendar::current().startOfDay(day);
    return hit;
}

} // namespace

class TimelineSearchRule : public ::testing::TestWithParam<const char*> {
protected:
    TestClock clock{Date::fromSecondsSince2001(0)};
    std::optional<ScopedCurrentOverride> pinned;
    void SetUp() override
    {
        pinned.emplace(clock, QStringLiteral("Europe/Berlin"), QString::fromLatin1(GetParam()));
        clock.set(at(2026, 12, 17, 10));
    }
};

TEST_P(TimelineSearchRule, FindsByWholeTrimmedQueryIgnoringCaseAndAccents)
{
    const std::vector<Todo> todos{todo(QStringLiteral("CAFÉ au lait"), at(2026, 12, 17)),
                                  todo(QStringLiteral("tea"), at(2026, 12, 17)),
                                  todo(QStringLiteral("Cafe beans"), at(2026, 12, 18), 0, true)};
    struct Case {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral(" cafe \n"), {"CAFÉ au lait", "Cafe beans"}},
        {QStringLiteral("lait cafe"), {}},
        {QStringLiteral("  \n\t"), {}},
        {QStringLiteral(" "), {}},
        {QStringLiteral("beans"), {"Cafe beans"}}, // a done to-do is a hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(titles(Rule::results(c.query, todos, {})), c.expected);
    }
    EXPECT_EQ(Rule::trimmedQuery(QStringLiteral("  x ")), QStringLiteral("x"));
    EXPECT_EQ(Rule::trimmedQuery(QStringLiteral(" \n ")), std::nullopt);
}

TEST_P(TimelineSearchRule, OrdersByDayEventsThenTodosAndGivesDistinctIds)
{
    const Todo late = todo(QStringLiteral("Item 10"), at(2026, 12, 17, 8), 5);
    const Todo early = todo(QStringLiteral("Item 2"), at(2026, 12, 17, 20), 5);
    const Todo first = todo(QStringLiteral("Item 9"), at(2026, 12, 17, 23), -3);
    const Todo yesterday = todo(QStringLiteral("Item old"), at(2026, 12, 16), 0);
    const CalendarEventSnapshot standup = event(QStringLiteral("E1"), QStringLiteral("Item standup"), at(2026, 12, 17, 9, 30));
    const CalendarEventSnapshot allDay = event(QStringLiteral("E2"), QStringLiteral("Item trip"), at(2026, 12, 17, 0), true);
    const CalendarEventSnapshot sameStart = event(QStringLiteral("E3"), QStringLiteral("Item a-call"), at(2026, 12, 17, 9, 30));

    const auto hits = Rule::results(QStringLiteral("item"), {late, early, first, yesterday},
                                    {standup, allDay, sameStart, standup});
    EXPECT_EQ(titles(hits), (QStringList{"Item old", "Item trip", "Item a-call", "Item standup", "Item standup",
                                         "Item 9", "Item 2", "Item 10"}));
    // The snapshot passed twice gets "#1"; ids are distinct.
    const QString standupId = QStringLiteral("event-E1@") + QString::number(std::int64_t(standup.startDate.secondsSince1970()));
    EXPECT_EQ(hits[3].id, standupId);
    EXPECT_EQ(hits[4].id, standupId + QStringLiteral("#1"));
    EXPECT_EQ(hits[5].id, QStringLiteral("todo-") + first.id.uuidString());
    EXPECT_EQ(hits[5].kind, MacTimelineSearchResult::Kind::ofTodo(first.id));
    EXPECT_EQ(hits[5].day, Calendar::current().startOfDay(first.dueDate));
    EXPECT_EQ(hits[5].order, first.dueDate);
    EXPECT_EQ(hits[5].time, std::nullopt);
    EXPECT_EQ(hits[1].time, QStringLiteral("All day"));
    if (Locale::current().identifier() == u"en_US")
        EXPECT_EQ(hits[3].time, QStringLiteral("9:30am"));
    else
        EXPECT_TRUE(hits[3].time->contains(QStringLiteral("9:30")));
}

TEST_P(TimelineSearchRule, ChoiceAndGroups)
{
    const std::vector<MacTimelineSearchResult> hits{hitOn("a", at(2026, 12, 16)), hitOn("b", at(2026, 12, 17)),
                                                    hitOn("c", at(2026, 12, 17)), hitOn("d", at(2026, 12, 20))};
    EXPECT_EQ(Rule::firstIndex(at(2026, 12, 17, 18), hits), 1);
    EXPECT_EQ(Rule::firstIndex(at(2026, 12, 18), hits), 3);
    EXPECT_EQ(Rule::firstIndex(at(2027, 1, 1), hits), 3); // all before: the last
    EXPECT_EQ(Rule::firstIndex(at(2027, 1, 1), {}), std::nullopt);

    using Id = std::optional<QString>;
    EXPECT_EQ(Rule::keptChoice(Id("c"), hits, 0), Id("c"));
    EXPECT_EQ(Rule::keptChoice(Id("gone"), hits, 3), Id("d"));
    EXPECT_EQ(Rule::keptChoice(Id("gone"), hits, 9), Id("a"));
    EXPECT_EQ(Rule::keptChoice(std::nullopt, {}, 0), std::nullopt);

    struct Move {
        Id chosen;
        qsizetype step;
        std::optional<qsizetype> fallback;
        Id expected;
    };
    const Move moves[] = {
        {std::nullopt, -1, std::nullopt, Id("d")}, {std::nullopt, 1, std::nullopt, Id("a")},
        {Id("d"), 1, std::nullopt, Id("d")},       {Id("a"), -1, std::nullopt, Id("a")},
        {Id("b"), 1, 0, Id("c")},                  {Id("gone"), 1, 2, Id("c")},
        {Id("gone"), -1, 2, Id("b")},              {Id("gone"), -1, 0, Id("a")},
        {Id("gone"), 0, 7, Id("a")},
    };
    for (const Move& m : moves)
        EXPECT_EQ(Rule::movedChoice(m.chosen, m.step, hits, m.fallback), m.expected) << m.chosen.value_or("-").toStdString();
    EXPECT_EQ(Rule::movedChoice(std::nullopt, 1, {}, 0), std::nullopt);

    const auto items = Rule::items(hits);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.opensDay; }), 3);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.opensList; }), 1);
    EXPECT_TRUE(items[0].opensList && items[0].opensDay && items[1].opensDay && !items[2].opensDay);
}

TEST_P(TimelineSearchRule, DayTitles)
{
    const Date reference = at(2026, 12, 17, 22);
    const bool english = Locale::current().identifier() == u"en_US";
    EXPECT_EQ(Rule::dayTitle(at(2026, 12, 17, 1), reference), QStringLiteral("Today"));
    EXPECT_EQ(Rule::dayTitle(at(2026, 12, 18), reference), QStringLiteral("Tomorrow"));
    EXPECT_EQ(Rule::dayTitle(at(2026, 12, 16), reference), QStringLiteral("Yesterday"));
    const QString ahead = Rule::dayTitle(at(2026, 12, 19), reference);
    const QString nextYear = Rule::dayTitle(at(2027, 1, 4), reference);
    const QString weekAgo = Rule::dayTitle(at(2026, 12, 10), reference);
    if (english) {
        EXPECT_EQ(ahead, QStringLiteral("Sat, Dec 19"));
        EXPECT_EQ(nextYear, QStringLiteral("Mon, Jan 4, 2027"));
        EXPECT_EQ(weekAgo, QStringLiteral("Thu, Dec 10"));
    } else {
        EXPECT_TRUE(ahead.contains(QStringLiteral("19"))) << ahead.toStdString();
        EXPECT_FALSE(ahead.contains(QStringLiteral("2026"))) << ahead.toStdString();
        EXPECT_TRUE(nextYear.contains(QStringLiteral("2027"))) << nextYear.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TimelineSearchRule, ::testing::Values("en_US", "de_DE"));

} // namespace timelineSearchRuleTests
