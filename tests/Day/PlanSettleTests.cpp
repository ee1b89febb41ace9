#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Day/TodoDetailsDayLines.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace PlanSettleTests {
using namespace tev;

TEST(PlanSettle, GroupsAndNumbers)
{
    const std::vector<MacPlanSlot> rows{{"meeting", true, true}, {"a", false, false}, {"b", true, false},
                                         {"c", false, false}};
    const auto split = MacPlanSettle::settledOrder(rows, std::nullopt, false);
    EXPECT_EQ(split.pinned, QStringList{"meeting"});
    EXPECT_EQ(split.active, (QStringList{"a", "c"}));
    EXPECT_EQ(split.completed, QStringList{"b"});

    const MacPlanSettle settle{{"b"}, {"a", "b", "c"}};
    const auto inPlace = MacPlanSettle::settledOrder(rows, settle, true);
    EXPECT_EQ(inPlace.active, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(inPlace.completed.isEmpty());

    EXPECT_EQ(MacPlanSettle::rowNumbers(rows, settle, true), (QHash<QString, int>{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(MacPlanSettle::rowNumbers(rows, std::nullopt, false), (QHash<QString, int>{{"a", 1}, {"c", 2}}));
    EXPECT_EQ(MacPlanSettle::rowNumbers({{"x", false, false}, {"x", false, false}}, std::nullopt, false).value("x"), 2);

    Todo todo;
    CalendarEvent event;
    EXPECT_FALSE(MacPlanSlot::of(DayItem::event(event), false, false).isPinned);
    EXPECT_TRUE(MacPlanSlot::of(DayItem::event(event), false, true).isPinned);
    EXPECT_FALSE(MacPlanSlot::of(DayItem::todo(todo), false, true).isPinned);
}

TEST(PlanSettle, EmptyDayLines)
{
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    const Calendar calendar = Calendar::current();
    const auto at = [&](int y, int m, int d, int h = 0, int min = 0) { return *calendar.date(y, m, d, h, min); };
    // Sunday 2025-03-02 at 10:00 and at 01:30.
    const Date sunday = at(2025, 3, 2, 10);
    const Date early = at(2025, 3, 2, 1, 30);
    const struct {
        Date day;
        Date now;
        int hour;
        const char* line;
    } cases[] = {
        {at(2025, 3, 1), sunday, 0, "Nothing planned"},
        {at(2024, 1, 1), sunday, 5, "Nothing planned"},
        {at(2025, 3, 2), sunday, 5, "What’s the plan for today?"},
        {at(2025, 3, 3), sunday, 0, "What’s the plan for tomorrow?"},
        {at(2025, 3, 2), early, 5, "What’s the plan for tomorrow?"},
        {at(2025, 3, 1), early, 5, "What’s the plan for today?"},
        {at(2025, 3, 2), early, 0, "What’s the plan for today?"},
        {at(2025, 3, 4), sunday, 0, "What’s the plan for Tuesday?"},
        {at(2025, 3, 9), sunday, 0, "What’s the plan for March 9?"},
        {at(2026, 1, 5), sunday, 0, "What’s the plan for January 5, 2026?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(emptyDayLine(c.day, c.now, calendar, c.hour), QString::fromUtf8(c.line));
    }
    appDefaults().set(QStringLiteral("TevWeekStart"), QStringLiteral("monday"));
    EXPECT_EQ(emptyDayLine(at(2025, 3, 4), sunday, calendar, 0), QStringLiteral("What’s the plan for March 4?"));
    appDefaults().removeObject(QStringLiteral("TevWeekStart"));
}

TEST(PlanSettle, TodoDetailsLines)
{
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    const Calendar calendar = Calendar::current();
    const Date reference = *calendar.date(2025, 3, 5);
    EXPECT_EQ(todoDetailsDayLine(*calendar.date(2025, 10, 5), reference, calendar), QStringLiteral("Sunday, October 5"));
    EXPECT_EQ(todoDetailsDayLine(*calendar.date(2026, 10, 4), reference, calendar),
              QStringLiteral("Sunday, October 4, 2026"));

    Todo todo;
    todo.dueDate = reference;
    todo.completedAt = *calendar.date(2025, 3, 4, 9);
    EXPECT_FALSE(todoCompletedOnLine(todo, reference, calendar));
    todo.isCompleted = true;
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(todoCompletedOnLine(todo, reference, calendar),
              QStringLiteral("Completed Tuesday,") + nbsp + QStringLiteral("March") + nbsp + QStringLiteral("4"));
    todo.completedAt.reset();
    EXPECT_EQ(todoCompletedOnLine(todo, reference, calendar), QStringLiteral("Completed"));

    // A text exactly as wide as the column still fits; a wider one does not.
    const QString wide(200, u'W');
    EXPECT_FALSE(todoDetailsLineFits(wide, 240));
    EXPECT_TRUE(todoDetailsLineFits(QString(), 0));
    EXPECT_TRUE(todoDetailsLineFitsWithChevron(QStringLiteral("Sunday"), 240));
    EXPECT_FALSE(todoDetailsLineFitsWithChevron(QStringLiteral("Sunday"), 20));
}

} // namespace PlanSettleTests
