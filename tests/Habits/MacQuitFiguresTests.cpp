#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Kit/MacQuitDayRing.h"
#include "support/QuitHabit.h"

#include <gtest/gtest.h>

// Each test file keeps its helpers to itself (the tests build in unity batches).
namespace quitFiguresTests {

using namespace tev;
using tev::testsupport::quitHabitFrom;

namespace {

constexpr double hour = 3600;
constexpr double day = 86400;

struct QuitFigures : ::testing::Test {
    ScopedLocaleOverride locale{Locale("en_US")};
    ScopedTimeZoneOverride zone{TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")).value()};
    Calendar calendar = Calendar::current();
    Date base = calendar.date(2026, 3, 10, 12).value();
};

TEST_F(QuitFigures, CountsProgressAndTimeToGo)
{
    struct Case {
        const char* name;
        double startOffset; // seconds before now (negative: a start in the future)
        int days;
        double progress;
        QString line;
    };
    const std::vector<Case> cases = {
        {"starts now", 0, 0, 0, QStringLiteral("24 hours to go")},
        {"starts in the future", -2 * hour, 0, 0, QStringLiteral("26 hours to go")},
        {"one whole day", day, 1, 0, QStringLiteral("24 hours to go")},
        {"quarter of a day", 6 * hour, 0, 0.25, QStringLiteral("18 hours to go")},
        {"119 seconds left", day - 119, 0, (day - 119) / day, QStringLiteral("1 minute to go")},
        {"120 minutes left", day - 120 * 60, 0, (day - 7200) / day, QStringLiteral("2 hours to go")},
        {"61 minutes left", day - 61 * 60, 0, (day - 3660) / day, QStringLiteral("1 hour and 1 minute to go")},
        {"4:39 left, twelve days", 12 * day + day - (4 * hour + 39 * 60 + 30), 12, 0, QStringLiteral("4 hours and 39 minutes to go")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Habit h = quitHabitFrom(base.addingSeconds(-c.startOffset));
        const auto count = MacQuitFigures::cardCount(h, base, calendar);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->days, c.days);
        if (c.progress > 0)
            EXPECT_NEAR(count->progress, c.progress, 1e-9);
        const auto standing = MacQuitFigures::standing(h, base, base, calendar);
        EXPECT_EQ(standing.days, c.days);
        EXPECT_EQ(standing.line, c.line);
        ASSERT_TRUE(standing.progress);
    }
}

TEST_F(QuitFigures, DaylightSavingDaysAreTheCalendarsDays)
{
    // 29 March 2026 has 23 hours in Berlin, 25 October 25 hours.
    const Date spring = calendar.date(2026, 3, 29, 0).value();
    EXPECT_EQ(MacQuitFigures::standing(quitHabitFrom(spring), spring, spring, calendar).line, QStringLiteral("23 hours to go"));
    EXPECT_NEAR(MacQuitFigures::cardCount(quitHabitFrom(spring), spring.addingSeconds(11.5 * hour), calendar)->progress, 0.5, 1e-9);
    const Date autumn = calendar.date(2026, 10, 25, 0).value();
    EXPECT_EQ(MacQuitFigures::standing(quitHabitFrom(autumn), autumn, autumn, calendar).line, QStringLiteral("25 hours to go"));
    EXPECT_NEAR(MacQuitFigures::cardCount(quitHabitFrom(autumn), autumn.addingSeconds(12.5 * hour), calendar)->progress, 0.5, 1e-9);
}

TEST_F(QuitFigures, ArchivedHabitStopsAtItsArchiveTime)
{
    Habit h = quitHabitFrom(base.addingSeconds(-10 * day));
    h.isArchived = true;
    h.archivedAt = base.addingSeconds(-3 * day);
    const auto standing = MacQuitFigures::standing(h, *h.archivedAt, base, calendar);
    EXPECT_EQ(standing.days, 7);
    EXPECT_FALSE(standing.progress);
    EXPECT_EQ(standing.line, QStringLiteral("Archived March 7, 2026"));
    h.archivedAt.reset();
    EXPECT_EQ(MacQuitFigures::standingLine(h, base, calendar), QStringLiteral("Archived March 10, 2026"));
}

TEST_F(QuitFigures, UnreadableRecordShowsNoCountAndNoRecordCountsFromCreation)
{
    Habit unreadable = quitHabitFrom(base);
    unreadable.quit.reset();
    unreadable.unreadableQuit.emplace();
    EXPECT_FALSE(MacQuitFigures::cardCount(unreadable, base, calendar));

    Habit bare = quitHabitFrom(base);
    bare.quit.reset();
    bare.createdAt = base.addingSeconds(-2 * day);
    EXPECT_EQ(MacQuitFigures::tryStart(bare), bare.createdAt);
    EXPECT_EQ(MacQuitFigures::cardCount(bare, base, calendar)->days, 2);
}

TEST_F(QuitFigures, StartOverLine)
{
    EXPECT_EQ(MacQuitFigures::startOverDaysLine(0), QStringLiteral("Every try gets you closer."));
    EXPECT_EQ(MacQuitFigures::startOverDaysLine(1), QStringLiteral("Your 1 days still count. Every try gets you closer."));
    EXPECT_EQ(MacQuitFigures::startOverDaysLine(12), QStringLiteral("Your 12 days still count. Every try gets you closer."));
}

TEST_F(QuitFigures, TriesNewestFirstWithSharesOfTheLongest)
{
    EXPECT_TRUE(MacQuitFigures::tryRows(quitHabitFrom(base.addingSeconds(-5 * day)), base, calendar).empty());

    const Date start = base.addingSeconds(-10 * day);
    const Habit h = quitHabitFrom(start, {{start.addingSeconds(4 * day), QStringLiteral("Eat dinner earlier")}, {base.addingSeconds(-2 * day), std::nullopt}});
    const auto rows = MacQuitFigures::tryRows(h, base, calendar);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].caption, QStringLiteral("Try 3 · 2 days so far"));
    EXPECT_TRUE(rows[0].isNow);
    EXPECT_DOUBLE_EQ(rows[0].share, 0.5);
    EXPECT_EQ(rows[1].caption, QStringLiteral("Try 2 · 4 days"));
    EXPECT_DOUBLE_EQ(rows[1].share, 1);
    EXPECT_FALSE(rows[1].lesson);
    EXPECT_EQ(rows[2].caption, QStringLiteral("Try 1 · 4 days"));
    EXPECT_EQ(rows[2].lesson, QStringLiteral("Eat dinner earlier"));

    // Tries of no days divide by one; an archived habit's current try reads as ended.
    Habit zero = quitHabitFrom(base, {{base, std::nullopt}});
    zero.isArchived = true;
    zero.archivedAt = base;
    const auto zeroRows = MacQuitFigures::tryRows(zero, base.addingSeconds(3 * day), calendar);
    ASSERT_EQ(zeroRows.size(), 2u);
    EXPECT_EQ(zeroRows[0].caption, QStringLiteral("Try 2 · 0 days"));
    EXPECT_EQ(zeroRows[0].share, 0);
    EXPECT_EQ(zeroRows[1].share, 0);

    EXPECT_EQ(MacQuitFigures::tryAccessibleLabel(QStringLiteral("Try 1 · 4 days"), std::nullopt), QStringLiteral("Try 1 · 4 days\n"));
    EXPECT_EQ(MacQuitFigures::tryAccessibleLabel(QString(), QStringLiteral("Words")), QStringLiteral("Words"));
}

TEST_F(QuitFigures, RingArcAndBars)
{
    const QRectF rect(0, 0, 110, 110); // radius 50, band 10: the ring's middle line at 50 from the centre
    const QPointF c = rect.center();
    struct Case {
        double progress;
        bool top, right, bottom, left; // ink at twelve, three, six and nine o'clock
    };
    const std::vector<Case> cases = {
        {-0.2, false, false, false, false},
        {0, false, false, false, false},
        {0.005, true, false, false, false},
        {0.25, true, true, false, false},
        {0.5, true, true, true, false},
        {1, true, true, true, true},
        {1.5, true, true, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.progress);
        const QPainterPath path = MacQuitRingArc::path(rect, k.progress, 10);
        EXPECT_EQ(path.contains(c + QPointF(1, -50)), k.top);
        EXPECT_EQ(path.contains(c + QPointF(50, 1)), k.right);
        EXPECT_EQ(path.contains(c + QPointF(-1, 50)), k.bottom);
        EXPECT_EQ(path.contains(c + QPointF(-50, -1)), k.left);
        EXPECT_FALSE(path.contains(c)); // a ring, not a pie
    }
    EXPECT_EQ(MacQuitFigures::dayBarFill(0, 200), 6);
    EXPECT_EQ(MacQuitFigures::dayBarFill(0.5, 200), 100);
    EXPECT_EQ(MacQuitFigures::dayBarFill(1.5, 200), 200);
    EXPECT_EQ(MacQuitFigures::tryBarFill(0, 200), 6);
    EXPECT_EQ(MacQuitFigures::tryBarFill(1, 200), 200);
}

} // namespace
} // namespace quitFiguresTests
