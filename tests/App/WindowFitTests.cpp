// Window sizes fitted to the screen's available area, frame included.

#include "TevMac/App/MacWindowFit.h"

#include <gtest/gtest.h>

namespace WindowFitTests {
using namespace tev;

TEST(WindowFit, FirstAndRestoredSizesFitTheAvailableArea)
{
    const QSize wanted(1240, 800);
    const QSize minimum(700, 540);
    const QMargins frame(0, 32, 0, 0);
    const struct {
        const char* name;
        QRect available;
        QSize size;
        QSize minimum;
    } cases[] = {
        {"a large screen keeps the size asked", QRect(0, 0, 1920, 1050), {1240, 800}, {700, 540}},
        {"1366×768 with a panel", QRect(0, 28, 1366, 740), {1240, 708}, {700, 540}},
        {"narrower than asked", QRect(0, 0, 1024, 740), {1024, 708}, {700, 540}},
        {"smaller than the minimum", QRect(0, 0, 640, 480), {640, 448}, {640, 448}},
        {"no screen known", QRect(), {1240, 800}, {700, 540}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MacWindowFit::fittedSize(wanted, minimum, c.available, frame), c.size) << c.name;
        EXPECT_EQ(MacWindowFit::fittedMinimum(minimum, c.available, frame), c.minimum) << c.name;
    }
    // A restored size larger than the screen now is cut to it; a small one is kept.
    EXPECT_EQ(MacWindowFit::fittedSize({1800, 1000}, minimum, QRect(0, 0, 1366, 768), frame), QSize(1366, 736));
    EXPECT_EQ(MacWindowFit::fittedSize({900, 600}, minimum, QRect(0, 0, 1366, 768), frame), QSize(900, 600));
}

TEST(WindowFit, APositionKeepsTheFrameOnTheScreen)
{
    const QRect available(0, 28, 1366, 740);
    const QMargins frame(0, 32, 0, 0);
    // Already inside: unchanged.
    EXPECT_EQ(MacWindowFit::fittedPosition({100, 100}, {900, 600}, available, frame), QPoint(100, 100));
    // Past the right and bottom edges: pulled back so the whole frame shows.
    EXPECT_EQ(MacWindowFit::fittedPosition({900, 400}, {900, 600}, available, frame), QPoint(466, 168));
    // Above the panel: the title bar comes below it.
    EXPECT_EQ(MacWindowFit::fittedPosition({0, 0}, {900, 600}, available, frame), QPoint(0, 60));
}

} // namespace WindowFitTests
