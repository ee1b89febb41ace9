#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Day/MacDayMonthsGeometry.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacFlowLayout.h"
#include "TevMac/Day/MacScrollEdges.h"

#include <QDateTime>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

namespace ChromeRulesTests {
using namespace tev;

Date rulesAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return *Calendar::current().date(year, month, day, hour, minute);
}

class ChromeRules : public ::testing::Test {
protected:
    TestClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC))};
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
};

TEST_F(ChromeRules, NavigationTextsFollowTheUnit)
{
    using U = MacPagingUnit;
    using A = MacDayNavigationActions;
    const struct {
        U unit;
        const char* menuBack;
        const char* menuNext;
        const char* labelBack;
        const char* tipNext;
    } cases[] = {
        {U::day, "Previous Day", "Next Day", "Previous day", "Next day (Ctrl+Right)"},
        {U::week, "Previous Week", "Next Week", "Previous week", "Next week (Ctrl+Right)"},
        {U::month, "Previous Month", "Next Month", "Previous month", "Next month (Ctrl+Right)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(macPreviousMenuTitle(c.unit), QString::fromUtf8(c.menuBack));
        EXPECT_EQ(macNextMenuTitle(c.unit), QString::fromUtf8(c.menuNext));
        EXPECT_EQ(A::previousHeaderLabel(c.unit), QString::fromUtf8(c.labelBack));
        EXPECT_EQ(A::nextHeaderTooltip(c.unit), QString::fromUtf8(c.tipNext));
    }
    EXPECT_EQ(A::previousHeaderTooltip(U::week), QString::fromUtf8("Previous week (Ctrl+Left)"));
    EXPECT_EQ(A::nextHeaderLabel(U::month), "Next month");
}

TEST_F(ChromeRules, MonthStartKeepsToTheMonthAndItsZone)
{
    const Date first = rulesAt(2026, 3, 1);
    EXPECT_EQ(monthStart(first, calendar), first);
    EXPECT_EQ(monthStart(first.addingSeconds(-1), calendar), rulesAt(2026, 2, 1));
    Calendar tokyo = calendar;
    tokyo.setTimeZone(*TimeZone::fromIdentifier(QStringLiteral("Asia/Tokyo")));
    // 20:00 UTC on the last day of February is already March in Tokyo.
    const Date evening = rulesAt(2026, 2, 28, 20);
    EXPECT_EQ(monthStart(evening, calendar), rulesAt(2026, 2, 1));
    EXPECT_EQ(tokyo.component(CalendarComponent::month, monthStart(evening, tokyo)), 3);
}

TEST_F(ChromeRules, GeometryBlocksRowsAndOffsets)
{
    // February 2026 starts on a Sunday: four rows with a Sunday week, five with Monday.
    const int feb = monthIndexOf(rulesAt(2026, 2, 10), calendar);
    EXPECT_EQ(monthStartOfIndex(0, calendar), rulesAt(2001, 1, 1));
    EXPECT_EQ(monthIndexOf(rulesAt(2001, 1, 31, 23), calendar), 0);
    const MacDayMonthsGeometry sunday(feb, feb + 1, 1, calendar);
    EXPECT_EQ(sunday.weeks()[0], 4);
    EXPECT_DOUBLE_EQ(sunday.blockHeight(feb), 192);
    const MacDayMonthsGeometry monday(feb, feb, 2, calendar);
    EXPECT_EQ(monday.weeks()[0], 5);
    // A 31-day month starting on the last weekday of a row needs six rows: August 2026 starts
    // on a Saturday.
    const int aug = monthIndexOf(rulesAt(2026, 8, 1), calendar);
    EXPECT_DOUBLE_EQ(MacDayMonthsGeometry(aug, aug, 1, calendar).blockHeight(aug), 272);

    const double marchTop = sunday.tops()[1];
    EXPECT_EQ(marchTop, 192 + 14);
    EXPECT_EQ(sunday.monthIndexAtY(marchTop - 0.4), feb + 1);
    EXPECT_EQ(sunday.monthIndexAtY(marchTop - 0.6), feb);
    EXPECT_EQ(sunday.monthIndexAtY(-50), feb);
    // 10 March 2026 sits in the second row of March (March starts on a Sunday).
    EXPECT_EQ(sunday.rowTop(rulesAt(2026, 3, 10)), marchTop + 38 + 40);
    EXPECT_FALSE(sunday.rowTop(rulesAt(2026, 5, 1)).has_value());

    const double content = sunday.contentHeight();
    EXPECT_DOUBLE_EQ(content, sunday.tops().back() - 14 + 28);
    EXPECT_EQ(sunday.clampedScroll(-20, 100), 0);
    EXPECT_EQ(sunday.clampedScroll(1e6, 100), content - 100);
    EXPECT_EQ(sunday.clampedScroll(50, content + 10), 0);
}

TEST_F(ChromeRules, GeometryCacheIsReplacedWhenTheWeekStartChanges)
{
    const MacDayMonthsGeometry& a = MacDayMonthsGeometry::cached(300, 310, 1, calendar);
    const auto aWeeks = a.weeks();
    const MacDayMonthsGeometry& same = MacDayMonthsGeometry::cached(300, 310, 1, calendar);
    EXPECT_EQ(&a, &same);
    const MacDayMonthsGeometry& monday = MacDayMonthsGeometry::cached(300, 310, 2, calendar);
    EXPECT_EQ(monday.firstWeekday(), 2);
    EXPECT_EQ(monday.key(), (MacDayMonthsGeometry::Key{300, 2}));
}

TEST_F(ChromeRules, WayHomeSitsOnTheFirstMonthWhoseTitleFits)
{
    const int dec = monthIndexOf(rulesAt(2026, 12, 1), calendar);
    const MacDayMonthsGeometry g(dec - 3, dec + 3, 1, calendar);
    const Date today = rulesAt(2026, 12, 17);
    const double todayRow = *g.rowTop(today);
    EXPECT_FALSE(g.wayHomeMonth(today, todayRow - 10, 300).has_value());
    // Scrolled to the top of September: today is far below, September's title is in view.
    EXPECT_EQ(g.wayHomeMonth(today, g.top(dec - 3), 300), dec - 3);
    // Just past October's top: the pill moves to the next block that starts in view.
    EXPECT_EQ(g.wayHomeMonth(today, g.top(dec - 2) + 1, 400), dec - 1);
    // Past the last month: nothing.
    EXPECT_FALSE(g.wayHomeMonth(rulesAt(2025, 1, 1), g.top(dec + 3) + 1, 100).has_value());
}

TEST_F(ChromeRules, MonthsCoveredStretchToTheShownDayWithinACentury)
{
    const Date today = rulesAt(2026, 12, 17);
    const int t = monthIndexOf(today, calendar);
    EXPECT_EQ(monthsCovered(today, today, calendar), (MacDayMonthRange{t - 120, t + 120}));
    EXPECT_EQ(monthsCovered(rulesAt(2046, 12, 1), today, calendar), (MacDayMonthRange{t - 120, t + 241}));
    EXPECT_EQ(monthsCovered(rulesAt(1826, 12, 1), today, calendar), (MacDayMonthRange{t - 1200, t + 120}));
}

TEST_F(ChromeRules, EventDaysMarkEveryTouchedDayOfEachMonth)
{
    const Date dec = rulesAt(2026, 12, 1);
    const Date jan = rulesAt(2027, 1, 1);
    const auto days = [&](int y, int m, int d) { return rulesAt(y, m, d); };
    const struct {
        const char* name;
        MacEventSpan span;
        std::set<Date> december;
        std::set<Date> january;
    } cases[] = {
        {"all day", {days(2026, 12, 5), days(2026, 12, 6)}, {days(2026, 12, 5)}, {}},
        {"22:00 to 02:00", {rulesAt(2026, 12, 8, 22), rulesAt(2026, 12, 9, 2)}, {days(2026, 12, 8), days(2026, 12, 9)}, {}},
        {"ends at midnight", {rulesAt(2026, 12, 10, 9), days(2026, 12, 11)}, {days(2026, 12, 10)}, {}},
        {"no length", {rulesAt(2026, 12, 12, 9), rulesAt(2026, 12, 12, 9)}, {days(2026, 12, 12)}, {}},
        {"across the year", {rulesAt(2026, 12, 31, 20), rulesAt(2027, 1, 2, 1)}, {days(2026, 12, 31)},
         {days(2027, 1, 1), days(2027, 1, 2)}},
    };
    for (const auto& c : cases) {
        const auto result = eventDaysByMonth({c.span}, {dec, jan}, calendar);
        ASSERT_EQ(result.size(), 2u) << c.name;
        EXPECT_EQ(result.at(dec), c.december) << c.name;
        EXPECT_EQ(result.at(jan), c.january) << c.name;
    }
    const auto months = eventReadMonths(rulesAt(2026, 12, 17), rulesAt(2027, 2, 3), calendar);
    ASSERT_EQ(months.size(), 15u);
    EXPECT_EQ(months.front(), rulesAt(2026, 6, 1));
    EXPECT_EQ(months.back(), rulesAt(2027, 8, 1));
}

TEST_F(ChromeRules, MonthListsIndexesNudgesAndDots)
{
    EXPECT_EQ(monthIndexOf(rulesAt(2000, 12, 31, 23), calendar), -1);
    EXPECT_EQ(monthIndexOf(rulesAt(2002, 1, 1), calendar), 12);
    EXPECT_EQ(eventReadMonths(rulesAt(2026, 5, 3), rulesAt(2026, 5, 30), calendar).size(), 13u);
    const auto backwards = eventReadMonths(rulesAt(2026, 5, 3), rulesAt(2026, 1, 30), calendar);
    ASSERT_EQ(backwards.size(), 13u);
    EXPECT_EQ(backwards.front(), rulesAt(2025, 11, 1));
    // Keyed by the month dates passed in, even mid-month.
    const Date mid = rulesAt(2026, 5, 15);
    const auto keyed = eventDaysByMonth({{rulesAt(2026, 5, 2, 9), rulesAt(2026, 5, 2, 10)}}, {mid}, calendar);
    ASSERT_TRUE(keyed.contains(mid));
    EXPECT_EQ(keyed.at(mid), std::set<Date>{rulesAt(2026, 5, 2)});

    EXPECT_EQ(monthIndexesAround(5, 7), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    const struct {
        std::optional<double> current;
        double target;
        double result;
    } nudges[] = {{100, 100, 99.75}, {0, 0, 0.25}, {100, 300, 300}, {std::nullopt, 100, 100}};
    for (const auto& n : nudges)
        EXPECT_EQ(nudgedScrollY(n.current, n.target), n.result) << n.target;

    const Date may = rulesAt(2026, 5, 1);
    const Date june = rulesAt(2026, 6, 1);
    EXPECT_EQ(dotsInMonth({may, rulesAt(2026, 5, 31), june}, may, june), (std::set<Date>{may, rulesAt(2026, 5, 31)}));
}

TEST(ChromeFlowLayout, RowsBreakWhereTheNextChildWouldPassTheWidth)
{
    const std::vector<QSizeF> three(3, QSizeF(50, 20));
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double width;
        size_t rows;
        double firstWidth;
    } cases[] = {{154, 2, 104}, {158, 1, 158}, {20, 3, 50}, {inf, 1, 158}};
    for (const auto& c : cases) {
        const auto rows = MacFlowLayout::rows(three, c.width, 4, 4);
        ASSERT_EQ(rows.size(), c.rows) << c.width;
        EXPECT_EQ(rows[0].width, c.firstWidth) << c.width;
    }
    // A child wider than the wrap width keeps a row of its own and its width.
    const auto wide = MacFlowLayout::rows({{50, 20}, {300, 20}, {50, 20}}, 154, 4, 4);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[1].width, 300);

    const auto tall = MacFlowLayout::rows({{100, 20}, {100, 30}}, 150, 4, 4);
    EXPECT_EQ(tall[1].y, 24);
    EXPECT_EQ(MacFlowLayout::sizeThatFits({{100, 20}, {100, 30}}, 150.0, 4, 4), QSizeF(150, 54));
    EXPECT_EQ(MacFlowLayout::sizeThatFits({}, 150.0, 4, 4), QSizeF(150, 0));
    EXPECT_EQ(MacFlowLayout::sizeThatFits({}, std::nullopt, 4, 4), QSizeF(0, 0));
    EXPECT_EQ(MacFlowLayout::sizeThatFits(three, std::nullopt, 4, 4), QSizeF(158, 20));
}

TEST(ChromeFlowLayout, PlacesWidgetsRowByRow)
{
    QWidget host;
    auto* layout = new MacFlowLayout(4, 4, &host);
    std::vector<QWidget*> chips;
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QWidget(&host);
        chip->setFixedSize(50, 20);
        layout->addWidget(chip);
        chips.push_back(chip);
    }
    EXPECT_EQ(layout->heightForWidth(154), 44);
    layout->setGeometry(QRect(10, 5, 154, 44));
    EXPECT_EQ(chips[1]->geometry(), QRect(64, 5, 50, 20));
    EXPECT_EQ(chips[2]->geometry(), QRect(10, 29, 50, 20));
}

TEST(ChromeScrollEdges, HalfPointSlackOnEveryEdge)
{
    const struct {
        double content, container, position;
        MacScrollEdges edge;
    } cases[] = {
        {100.4, 100, 0, MacScrollEdges::fits},   {100.6, 100, 0, MacScrollEdges::atStart},
        {300, 100, 0.4, MacScrollEdges::atStart}, {300, 100, 199.6, MacScrollEdges::atEnd},
        {300, 100, 100, MacScrollEdges::between},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macScrollEdges(c.content, c.container, c.position), c.edge) << c.content << " " << c.position;
    EXPECT_GT(macRowFirstLineCenterOffset(), 0);
}

} // namespace ChromeRulesTests
