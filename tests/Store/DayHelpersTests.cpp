#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Store/WidgetEventProjection.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/DayPlanOrder.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tev::day_helpers_tests {

Date helperUtc(int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC));
}

class DayHelpersTest : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
};

TEST_F(DayHelpersTest, WeekStartReadsTheAppSettingThenTheSharedOne)
{
    UserDefaults* group = testGroupDefaults();
    ASSERT_NE(group, nullptr);
    const struct {
        std::optional<const char*> app;
        std::optional<const char*> shared;
        int first;
    } cases[] = {{"Monday", "monday", 1}, {std::nullopt, "monday", 2}, {std::nullopt, std::nullopt, 1},
                 {"monday", "sunday", 2}};
    for (const auto& c : cases) {
        c.app ? appDefaults().set("TevWeekStart", QString::fromLatin1(*c.app)) : appDefaults().removeObject("TevWeekStart");
        c.shared ? group->set("weekStart", QString::fromLatin1(*c.shared)) : group->removeObject("weekStart");
        EXPECT_EQ(firstWeekday(), c.first) << c.app.value_or("-") << " " << c.shared.value_or("-");
    }
    appDefaults().removeObject("TevWeekStart");
    group->removeObject("weekStart");

    const QStringList week = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    EXPECT_EQ(weekdaysStartingAt(week, 2), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(weekdaysStartingAt(week, 8), week);
    EXPECT_EQ(weekdaysStartingAt(week, 0).front(), "Sat");
}

TEST_F(DayHelpersTest, SeparateEventsFlagPostsOnlyOnChange)
{
    int posts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationNames::TevDayPlanLayoutChanged), nullptr, [&](const Notification&) { ++posts; });
    const bool start = separatesEventsFromTodos();
    setSeparatesEventsFromTodos(start);
    EXPECT_EQ(posts, 0);
    setSeparatesEventsFromTodos(!start);
    EXPECT_EQ(separatesEventsFromTodos(), !start);
    EXPECT_EQ(posts, 1);
    setSeparatesEventsFromTodos(start);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(DayHelpersTest, ProjectionWindowsStartOnTheOpenDay)
{
    const auto early = eventProjectionDays(helperUtc(12, 14, 3), calendar, 5);
    ASSERT_EQ(early.size(), 8u);
    EXPECT_EQ(early.front(), helperUtc(12, 13));
    EXPECT_EQ(early.back(), helperUtc(12, 20));
    const auto todos = todoProjectionDays(helperUtc(12, 14, 3), calendar, 5);
    ASSERT_EQ(todos.size(), 9u);
    EXPECT_EQ(todos.front(), helperUtc(12, 13));
    EXPECT_EQ(todos.back(), helperUtc(12, 21));
    EXPECT_EQ(eventProjectionDays(helperUtc(12, 14, 5), calendar, 5).front(), helperUtc(12, 14));
    EXPECT_EQ(todoProjectionDays(helperUtc(12, 14, 5), calendar, 5).size(), 8u);
}

TEST_F(DayHelpersTest, DayArithmeticAndLabels)
{
    EXPECT_DOUBLE_EQ(partialDayFraction(helperUtc(12, 14, 8), helperUtc(12, 14, 20), calendar), 0.5);
    EXPECT_DOUBLE_EQ(partialDayFraction(helperUtc(12, 14, 8), helperUtc(12, 16, 14), calendar), 0.25);
    EXPECT_EQ(partialDayFraction(helperUtc(12, 14, 8), helperUtc(12, 14, 8), calendar), 0);
    EXPECT_TRUE(isScheduled(std::vector<int>{}, helperUtc(12, 14), calendar));
    EXPECT_TRUE(isScheduled(std::nullopt, helperUtc(12, 14), calendar));
    EXPECT_TRUE(isScheduled(std::vector<int>{2}, helperUtc(12, 14), calendar)); // a Monday
    EXPECT_FALSE(isScheduled(std::vector<int>{1, 3}, helperUtc(12, 14), calendar));

    const Locale english(QStringLiteral("en_US"));
    EXPECT_EQ(shortTimeLabel(helperUtc(12, 14, 9), english, TimeZone::utc()), "9am");
    EXPECT_EQ(shortTimeLabel(helperUtc(12, 14, 9, 30), english, TimeZone::utc()), "9:30am");
    EXPECT_EQ(shortTimeLabel(helperUtc(12, 14, 21, 5), english, TimeZone::utc()), "9:05pm");
    EXPECT_EQ(shortTimeLabel(helperUtc(12, 14, 21, 5), Locale(QStringLiteral("de_DE")), TimeZone::utc()), "21:05");
    EXPECT_EQ(hourLabel(5, english), "5am");
    EXPECT_EQ(shortMonthLabel(9), "Sept");
    EXPECT_EQ(shortMonthLabel(3), "March");
    EXPECT_EQ(shortMonthLabel(13), "");
    EXPECT_EQ(monogramInitial("  alice"), "A");
    EXPECT_EQ(monogramInitial("7up"), "#");
    EXPECT_EQ(monogramInitial(" \n "), "?");
    EXPECT_EQ(monogramInitial(QString::fromUtf8("ßen")), "SS");
}

TEST_F(DayHelpersTest, PlanOrderPlacesUnboundEventsBeforeLaterAnchors)
{
    using E = DayPlanOrder::Event;
    EXPECT_EQ(DayPlanOrder::orders({E{"e", helperUtc(12, 14, 9), std::nullopt, false}}, {0, 1, 2}), std::vector<int>{3});
    EXPECT_EQ(DayPlanOrder::orders({E{"u", helperUtc(12, 14, 9), std::nullopt, false},
                                    E{"b", helperUtc(12, 14, 10), 5, false}},
                                   {}),
              (std::vector<int>{5, 5}));
    // A completed bound event is no anchor.
    EXPECT_EQ(DayPlanOrder::orders({E{"u", helperUtc(12, 14, 9), std::nullopt, false},
                                    E{"b", helperUtc(12, 14, 10), 5, true}},
                                   {}),
              (std::vector<int>{6, 5}));
    // Equal starts: the smaller id first, consecutive orders; with a later anchor both take it.
    EXPECT_EQ(DayPlanOrder::orders({E{"z", helperUtc(12, 14, 9), std::nullopt, false},
                                    E{"a", helperUtc(12, 14, 9), std::nullopt, false}},
                                   {}),
              (std::vector<int>{1, 0}));
    EXPECT_EQ(DayPlanOrder::orders({E{"z", helperUtc(12, 14, 9), std::nullopt, false},
                                    E{"a", helperUtc(12, 14, 9), std::nullopt, false},
                                    E{"b", helperUtc(12, 14, 11), 2, false}},
                                   {}),
              (std::vector<int>{2, 2, 2}));
}

TEST_F(DayHelpersTest, EventDaysAndNearestDates)
{
    const Date monday = helperUtc(12, 14);
    const Date far = helperUtc(12, 31);
    EXPECT_EQ(eventDays(helperUtc(12, 14, 23), helperUtc(12, 15), monday, far, calendar), std::vector<Date>{monday});
    EXPECT_EQ(eventDays(helperUtc(12, 14, 23), helperUtc(12, 15, 0, 1), monday, far, calendar),
              (std::vector<Date>{monday, helperUtc(12, 15)}));
    EXPECT_EQ(eventDays(helperUtc(12, 14, 23), helperUtc(12, 14, 20), monday, far, calendar), std::vector<Date>{monday});
    EXPECT_EQ(eventDays(helperUtc(12, 14, 10), helperUtc(12, 16, 15), helperUtc(12, 15), helperUtc(12, 16), calendar),
              std::vector<Date>{helperUtc(12, 15)});

    EXPECT_EQ(indexOfNearestDate({}, monday), std::nullopt);
    EXPECT_EQ(indexOfNearestDate({std::nullopt, helperUtc(12, 14, 11), helperUtc(12, 14, 13)}, helperUtc(12, 14, 12)), 1u);
    EXPECT_EQ(indexOfNearestDate({std::nullopt, std::nullopt}, monday), 0u);
}

TEST_F(DayHelpersTest, WidgetProjectionKeepsStateAndOneEventPerFurtherDay)
{
    using WidgetEventProjection::StoredRow;
    const SimpleEvent night{"n", "Night", helperUtc(12, 14, 22), helperUtc(12, 15, 2), false, 0, false, std::nullopt};
    WidgetEventProjection::StoredRows rows;
    rows["n"][helperUtc(12, 14)] = {StoredRow{helperUtc(12, 14, 22), true, 4, false}};
    rows["n"][helperUtc(12, 15)] = {StoredRow{helperUtc(12, 14, 22), false, 9, true}};
    rows["n"][helperUtc(12, 20)] = {StoredRow{std::nullopt, false, 1, false}}; // a day it does not show on
    EXPECT_EQ(WidgetEventProjection::storedState(night, rows, calendar),
              (WidgetEventProjection::StoredState{4, true, true}));
    EXPECT_EQ(WidgetEventProjection::storedState(night, {}, calendar), WidgetEventProjection::StoredState{});

    std::vector<SimpleEvent> events;
    for (int day = 0; day < 10; ++day)
        for (int hour = 0; hour < 10; ++hour)
            events.push_back({QStringLiteral("%1-%2").arg(day).arg(hour), "", helperUtc(12, 14 + day, 8 + hour),
                              helperUtc(12, 14 + day, 9 + hour), false, 0, false, std::nullopt});
    events.push_back({"past", "", helperUtc(12, 12, 8), helperUtc(12, 12, 9), false, 0, false, std::nullopt});
    events.push_back({"past2", "", helperUtc(12, 12, 10), helperUtc(12, 12, 11), false, 0, false, std::nullopt});
    const auto kept = WidgetEventProjection::upcomingEvents(events, helperUtc(12, 14, 12), 60, calendar);
    ASSERT_EQ(kept.size(), 60u + 4u + 1u);
    EXPECT_EQ(kept.front().id, "past");
    EXPECT_EQ(kept[1].id, "0-0");
    EXPECT_EQ(kept.back().id, "9-0");
    EXPECT_EQ(WidgetEventProjection::upcomingEvents(events, helperUtc(12, 14), 0, calendar).size(), 11u);
}

} // namespace tev::day_helpers_tests
