#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TimeZone.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPills.h"
#include "TevMac/Kit/MacRowFocusInk.h"
#include "TevMac/Kit/MacSpinner.h"

#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace KitRulesTests {
using namespace tev;

TEST(MacEnvironment, EveryEntryHasItsDefaultOutsideAWriter)
{
    QWidget lone;
    EXPECT_EQ(MacEnvironment::read<MacEnv::UpdateStateStandIn>(&lone), std::nullopt);
    EXPECT_FALSE(MacEnvironment::read<MacEnv::PaperPanelInWindow>(&lone));
    EXPECT_EQ(MacEnvironment::read<MacEnv::WindowSize>(&lone), std::nullopt);
    EXPECT_EQ(MacEnvironment::read<MacEnv::HostWindowHeight>(&lone), std::nullopt);
    EXPECT_EQ(MacEnvironment::read<MacEnv::InkRowEdges>(&lone).rawValue, 0);
    EXPECT_DOUBLE_EQ(MacEnvironment::read<MacEnv::InkGroupCornerRadius>(&lone), 14);
    EXPECT_FALSE(MacEnvironment::read<MacEnv::RowsOnPanel>(&lone));
    EXPECT_DOUBLE_EQ(MacEnvironment::read<MacEnv::PageTopInset>(&lone), 30);
    EXPECT_EQ(MacEnvironment::read<MacEnv::RowRegister>(&lone), MacRowRegister::standard);
    EXPECT_FALSE(MacEnvironment::read<MacEnv::PlanOpenDay>(&lone).has_value());
    EXPECT_FALSE(MacEnvironment::read<MacEnv::PageCompanionFits>(&lone));
    EXPECT_FALSE(MacEnvironment::read<MacEnv::FootNoticeBandShows>(&lone));
    EXPECT_FALSE(MacEnvironment::read<MacEnv::PageCompanionShowing>(&lone));
    EXPECT_DOUBLE_EQ(MacEnvironment::read<MacEnv::PageListMaxWidth>(&lone), 760);
    EXPECT_FALSE(MacEnvironment::read<MacEnv::PageSlotPlaced>(&lone));
    EXPECT_FALSE(MacEnvironment::read<MacEnv::DimApplied>(&lone));
    EXPECT_DOUBLE_EQ(MacEnvironment::read<MacEnv::FootNoticeReserve>(&lone), 0);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PillLayer>(&lone), MacPillLayer::alone);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PillArrival>(&lone), std::nullopt);

    auto* inside = new QWidget(&lone);
    MacEnvironment::set<MacEnv::UpdateStateStandIn>(&lone, MacUpdateState::downloading);
    EXPECT_EQ(MacEnvironment::read<MacEnv::UpdateStateStandIn>(inside), MacUpdateState::downloading);
}

TEST(MacPillGlidePaper, RectangleFromTheChosenWordOrThePosition)
{
    const QList<MacPillGroupWord> words {
        { false, true, QRectF(0, 0, 40, 20) },
        { true, false, QRectF(50, 0, 60, 20) }, // on but disabled: never chosen
        { true, true, QRectF(120, 2, 80, 24) },
        { true, true, QRectF(210, 0, 30, 20) },
    };
    struct Case {
        std::optional<MacPillGlideStill> still;
        std::optional<QRectF> rect;
    };
    const Case cases[] = {
        { std::nullopt, QRectF(120, 2, 80, 24) },
        { MacPillGlideStill { 0, 2, 0.5 }, QRectF(60, 1, 60, 22) },
        { MacPillGlideStill { 0, 2, 1.2 }, QRectF(144, 2.4, 88, 24.8) },
        { MacPillGlideStill { 0, 4, 0.5 }, QRectF(120, 2, 80, 24) },
        { MacPillGlideStill { -1, 2, 0.5 }, QRectF(120, 2, 80, 24) },
    };
    for (const Case& c : cases) {
        const std::optional<QRectF> got = macGlidePaperRect(words, c.still);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(got->x(), c.rect->x(), 1e-9);
        EXPECT_NEAR(got->y(), c.rect->y(), 1e-9);
        EXPECT_NEAR(got->width(), c.rect->width(), 1e-9);
        EXPECT_NEAR(got->height(), c.rect->height(), 1e-9);
    }
    const QList<MacPillGroupWord> noneOn { { false, true, QRectF(0, 0, 40, 20) }, { true, false, QRectF(50, 0, 40, 20) } };
    EXPECT_FALSE(macGlidePaperRect(noneOn, std::nullopt));
    EXPECT_FALSE(macGlidePaperRect(noneOn, MacPillGlideStill { 0, 5, 0.5 }));
}

TEST(MacSpinner, PhaseComesFromThePinnedClockSoSpinnersAgree)
{
    struct Case {
        double seconds;
        int phase;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 0.09, 0 }, Case { 0.1, 1 }, Case { 0.75, 7 }, Case { 0.8, 0 },
                           Case { 123.45, 2 }, Case { -0.05, 7 } })
        EXPECT_EQ(MacSpinner::phase(c.seconds), c.phase) << c.seconds;
    EXPECT_DOUBLE_EQ(MacSpinner::spokeOpacity(3, 3), 1);
    EXPECT_NEAR(MacSpinner::spokeOpacity(3, 2), 0.9, 1e-12);
    EXPECT_NEAR(MacSpinner::spokeOpacity(3, 4), 0.3, 1e-12);

    TestClock clock(Date::fromSecondsSince2001(1000.25));
    ScopedClockOverride pinned(clock);
    MacSpinner first(28);
    first.show();
    clock.advance(0.03);
    MacSpinner second(28);
    second.show();
    const QImage now = first.grab().toImage();
    EXPECT_EQ(now, second.grab().toImage());
    clock.advance(0.1);
    EXPECT_NE(first.grab().toImage(), now) << "the lit spoke moves on with the clock";
}

TEST(MacProgressFill, ClampsAndSpeaksTheShownFraction)
{
    struct Case {
        std::optional<double> fraction;
        double shown;
    };
    const Case cases[] = { { 0.42, 0.42 }, { 1.5, 1 }, { -0.2, 0 }, { std::nullopt, 0 }, { std::nan(""), 0 },
                           { INFINITY, 0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MacProgressFill::shown(c.fraction), c.shown);
    MacProgressFill fill;
    fill.setFraction(std::nullopt);
    EXPECT_TRUE(macAccessible(&fill).value.isEmpty());
    fill.setFraction(1.5);
    EXPECT_TRUE(macAccessible(&fill).value.startsWith("100"));
}

TEST(MacRowFocusInk, LuminanceOfDisplayP3AndOutOfRangeColours)
{
    struct Case {
        ThemeRGBA colour;
        double luminance;
    };
    const Case cases[] = {
        { ThemeRGBA::srgb(1, 1, 1), 1 },
        { ThemeRGBA::srgb(0, 0, 0), 0 },
        { ThemeRGBA::srgb(0.5, 0.5, 0.5), 0.21404114048223255 },
        { ThemeRGBA::srgb(1.3, -0.2, 0), 0.2126 }, // clamped to 1 and 0
        { ThemeRGBA::p3(1, 1, 1), 1 },
        // P3 red lies outside sRGB: its green and blue go negative and count as 0.
        { ThemeRGBA::p3(1, 0, 0), 0.2126 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(macRelativeLuminance(c.colour), c.luminance, 1e-6) << c.colour.r << "," << c.colour.g;
    EXPECT_NEAR(macContrastRatio(1, 0), 21, 1e-12);
}

TEST(MacFormattedDate, ANewZoneGetsANewFormatter)
{
    const Locale english(QStringLiteral("en_US"));
    const Date halfPastMidnight = Date::fromSecondsSince2001(30 * 60);
    QString inUtc, inNewYork;
    {
        ScopedTimeZoneOverride utc(TimeZone::utc());
        inUtc = macFormattedDate(halfPastMidnight, "yMMMMd", english);
    }
    {
        ScopedTimeZoneOverride west(*TimeZone::fromIdentifier("America/New_York"));
        inNewYork = macFormattedDate(halfPastMidnight, "yMMMMd", english);
    }
    EXPECT_EQ(inUtc, "January 1, 2001");
    EXPECT_EQ(inNewYork, "December 31, 2000");
    ScopedTimeZoneOverride utc(TimeZone::utc());
    EXPECT_EQ(macFormattedDate(halfPastMidnight, "yMMMMd", english), inUtc);
}

} // namespace KitRulesTests
