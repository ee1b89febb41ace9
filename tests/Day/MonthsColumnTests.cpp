#include "Kit/AnnouncementSpy.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Day/MacDayMonths.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/MacMotion.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace MonthsColumnTests {
using namespace tev;

class MonthsColumn : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
    Date today = calendar.startOfDay(clock.now());
    std::vector<Date> picks;
    std::vector<std::vector<Date>> marked;
    int leaves = 0;
    test::AnnouncementSpy spy;

    Date day(int y, int m, int d) { return *calendar.date(y, m, d); }

    std::unique_ptr<MacDayMonths> make(Date shown, bool visible = true)
    {
        MacDayMonths::Actions actions;
        actions.onMarkedMonths = [this](const std::vector<Date>& months) { marked.push_back(months); };
        actions.onPickDay = [this](Date d) { picks.push_back(d); };
        actions.onLeave = [this] { ++leaves; };
        auto months = std::make_unique<MacDayMonths>(shown, today, monthsCovered(shown, today, calendar), 500.0,
                                                     std::move(actions));
        months->resize(280, months->height());
        if (visible)
            months->show();
        QApplication::processEvents();
        return months;
    }

    int indexOf(Date d) { return monthIndexOf(d, calendar); }
    static QScrollBar* bar(MacDayMonths& months) { return months.findChild<QScrollArea*>()->verticalScrollBar(); }
    static void turns(int n)
    {
        for (int i = 0; i < n; ++i)
            QApplication::processEvents();
    }
};

TEST_F(MonthsColumn, OpensWithTheShownMonthOnTopAndReportsItsMonths)
{
    auto months = make(today);
    const auto& g = months->geometry();
    EXPECT_EQ(months->height(), 500);
    EXPECT_EQ(months->viewportHeight(), 467);
    EXPECT_EQ(months->shown().lower, indexOf(today));
    EXPECT_EQ(months->scrollOffset(), g.top(indexOf(today)));
    for (int m = months->shown().lower; m <= months->shown().upper; ++m)
        EXPECT_TRUE(months->liveMonths().contains(m)) << m;
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.back().front(), monthStartOfIndex(months->shown().lower - 3, calendar));
    EXPECT_EQ(marked.back().back(), monthStartOfIndex(months->shown().upper + 3, calendar));
    // Blocks only near the view; the shown day is chosen in its block.
    EXPECT_EQ(months->blockFor(indexOf(today) - 5), nullptr);
    ASSERT_NE(months->blockFor(indexOf(today)), nullptr);
    EXPECT_EQ(months->blockFor(indexOf(today))->values().chosen, today);
    EXPECT_FALSE(months->wayHome().has_value());
    months->setDottedDays({day(2026, 12, 3), day(2027, 1, 8)});
    months->grab().save(QDir::temp().filePath("tev-day-months-column.png"));
}

TEST_F(MonthsColumn, FollowsThePageDayUnlessPickedHere)
{
    auto months = make(today);
    const double start = months->scrollOffset();
    months->setDay(day(2026, 12, 24)); // next week, in view
    EXPECT_EQ(months->scrollOffset(), start);
    EXPECT_FALSE(months->flight().has_value());

    months->setDay(day(2029, 4, 10)); // far away: a jump, all in view live at once
    EXPECT_FALSE(months->flight().has_value());
    EXPECT_EQ(months->shown().lower, indexOf(day(2029, 4, 1)));
    EXPECT_EQ(months->scrollOffset(), months->geometry().top(indexOf(day(2029, 4, 1))));
    for (int m = months->shown().lower; m <= months->shown().upper; ++m)
        EXPECT_TRUE(months->liveMonths().contains(m));
    ASSERT_TRUE(months->wayHome().has_value());
    EXPECT_EQ(*months->wayHome(), indexOf(day(2029, 4, 1)));

    // A click on a day picks it; the page's following day change does not scroll.
    const double here = months->scrollOffset();
    months->doors().pick(day(2029, 6, 2));
    ASSERT_EQ(picks.size(), 1u);
    months->setDay(day(2029, 6, 2));
    EXPECT_EQ(months->scrollOffset(), here);

    // The way home picks the open day.
    months->doors().goToToday();
    EXPECT_EQ(picks.back(), today);
}

TEST_F(MonthsColumn, KeyboardCursorWalksAnnouncesAndPicks)
{
    auto months = make(day(2026, 12, 30));
    months->clearFocus();
    // Return and Escape without focus are not the column's.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(months.get(), &escape);
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_EQ(leaves, 0);

    months->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(months->cursor(), day(2026, 12, 30));
    const struct {
        Qt::Key key;
        Date cursor;
        const char* heard;
    } steps[] = {
        {Qt::Key_Down, day(2027, 1, 6), "Wednesday, January 6, 2027"},
        {Qt::Key_Left, day(2027, 1, 5), "Tuesday, January 5, 2027"},
        {Qt::Key_End, day(2027, 1, 31), "Sunday, January 31, 2027"},
        {Qt::Key_Right, day(2027, 2, 1), "Monday, February 1, 2027"},
        {Qt::Key_Home, day(2027, 2, 1), "Monday, February 1, 2027"},
        {Qt::Key_Up, day(2027, 1, 25), "Monday, January 25, 2027"},
    };
    for (const auto& s : steps) {
        QTest::keyClick(months.get(), s.key);
        EXPECT_EQ(months->cursor(), s.cursor) << s.heard;
        EXPECT_EQ(spy.heard.back(), s.heard);
        const auto row = months->geometry().rowTop(s.cursor);
        ASSERT_TRUE(row.has_value());
        // Scrolled just enough for the cursor's row to be in view.
        const double y = months->flight().value_or(months->scrollOffset());
        EXPECT_GE(*row, y - 1) << s.heard;
        EXPECT_LE(*row + 34, y + months->clearHeight() + 1) << s.heard;
    }
    QTest::keyClick(months.get(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], day(2027, 1, 25));
    QTest::keyClick(months.get(), Qt::Key_Escape);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(months->cursor().has_value());

    // Focus by a click shows no cursor; Return is then ignored.
    months->clearFocus();
    months->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(months->shownCursor().has_value());
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(months.get(), &ret);
    EXPECT_FALSE(ret.isAccepted());
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(MonthsColumn, EndOfALeapFebruaryAndTheDefaultCursorAtTheTop)
{
    auto months = make(day(2028, 2, 17));
    months->clearFocus();
    months->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(months->cursor(), day(2028, 2, 17));
    QTest::keyClick(months.get(), Qt::Key_End);
    EXPECT_EQ(months->cursor(), day(2028, 2, 29));
    QTest::keyClick(months.get(), Qt::Key_Home);
    EXPECT_EQ(months->cursor(), day(2028, 2, 1));
}

TEST_F(MonthsColumn, AWeekStartChangeKeepsTheTopMonth)
{
    auto months = make(day(2027, 3, 10));
    const int march = indexOf(day(2027, 3, 1));
    ASSERT_EQ(months->shown().lower, march);
    appDefaults().set(QStringLiteral("TevWeekStart"), QStringLiteral("monday"));
    months->setDay(day(2027, 3, 11));
    EXPECT_EQ(months->geometry().firstWeekday(), 2);
    EXPECT_EQ(months->shown().lower, march);
    EXPECT_EQ(months->scrollOffset(), months->geometry().top(march));
    appDefaults().removeObject(QStringLiteral("TevWeekStart"));
}

TEST_F(MonthsColumn, GlidesRideTheCarouselSpringAndYieldToThePerson)
{
    MacSteppedAnimationClock frames;
    auto months = make(today);
    const double start = months->scrollOffset();
    const double target = months->geometry().top(indexOf(day(2027, 2, 1)));
    ASSERT_LT(target - start, 2 * months->viewportHeight());
    months->setDay(day(2027, 2, 24)); // out of view, within two viewports: a glide
    ASSERT_EQ(months->flight(), target);
    frames.advanceBy(100);
    const double spring = MacAnimation::springValue(0.38, 1, 0.1);
    EXPECT_NEAR(months->scrollOffset(), start + (target - start) * spring, 1.5);
    frames.advanceBy(3000);
    EXPECT_EQ(months->scrollOffset(), target);
    EXPECT_FALSE(months->flight().has_value());

    // The person scrolling mid-glide takes over: the glide and its target are dropped.
    months->setDay(day(2026, 12, 3));
    frames.advanceBy(50);
    ASSERT_TRUE(months->flight().has_value());
    bar(*months)->setValue(int(target) - 40);
    EXPECT_FALSE(months->flight().has_value());
    frames.advanceBy(3000);
    EXPECT_EQ(months->scrollOffset(), int(target) - 40);

    // With reduce motion every programmatic scroll is a jump.
    months->setReduceMotion(true);
    months->setDay(day(2026, 12, 2));
    EXPECT_FALSE(months->flight().has_value());
    EXPECT_EQ(months->scrollOffset(), months->geometry().top(indexOf(today)));
}

TEST_F(MonthsColumn, AnOwedOffsetLandsOnceShownOrIsGivenUpAfterEightRetries)
{
    // Hidden, the scroll area reports nothing, so the debt waits rather than running out.
    auto months = make(day(2028, 5, 9), false);
    turns(20);
    EXPECT_TRUE(months->owesOffset());
    months->show();
    turns(20);
    EXPECT_FALSE(months->owesOffset());
    EXPECT_EQ(months->scrollOffset(), months->geometry().top(indexOf(day(2028, 5, 1))));
    EXPECT_EQ(months->shown().lower, indexOf(day(2028, 5, 1)));

    // Content that cannot reach the offset: retried, then given up, following what it holds.
    months->findChild<QScrollArea*>()->widget()->setFixedHeight(1);
    turns(2);
    months->setDay(day(2031, 8, 8));
    EXPECT_TRUE(months->owesOffset());
    turns(20);
    EXPECT_FALSE(months->owesOffset());
    EXPECT_EQ(months->placeTries(), 8);
    EXPECT_EQ(months->scrollOffset(), 0);
    EXPECT_EQ(months->shown().lower, months->geometry().monthIndexAtY(0));
}

TEST_F(MonthsColumn, MonthsFadeOverTwelvePointsAtBothEdges)
{
    auto months = make(today);
    auto* scroll = months->findChild<QScrollArea*>();
    auto* fades = qobject_cast<QGraphicsOpacityEffect*>(scroll->graphicsEffect());
    ASSERT_NE(fades, nullptr);
    const auto* mask = static_cast<const QLinearGradient*>(fades->opacityMask().gradient());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->finalStop().y(), months->viewportHeight());
    const double h = months->viewportHeight();
    const QGradientStops expected{{0, Qt::transparent}, {12 / h, Qt::black}, {1 - 12 / h, Qt::black},
                                  {1, Qt::transparent}};
    EXPECT_EQ(mask->stops(), expected);
}

} // namespace MonthsColumnTests
