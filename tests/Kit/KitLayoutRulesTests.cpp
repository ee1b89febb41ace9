#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacPageLayoutRule.h"

#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tev;
using Proportion = MacPageLayoutRule::Proportion;

namespace {

struct WidthCase {
    Proportion proportion;
    double width;
    std::optional<MacPageLayoutRule::Columns> expected;
};

} // namespace

TEST(MacPageLayoutRule, WidthRuleTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<WidthCase> cases {
        { Proportion::inspector, 925.9, std::nullopt },
        { Proportion::inspector, 926, MacPageLayoutRule::Columns { 602, 280 } },
        { Proportion::inspector, 1000, MacPageLayoutRule::Columns { 656, 300 } },
        { Proportion::inspector, 1368, MacPageLayoutRule::Columns { 860, 464 } },
        { Proportion::inspector, 1400, MacPageLayoutRule::Columns { 860, 464 } },
        { Proportion::inspector, 1600, MacPageLayoutRule::Columns { 860, 464 } },
        { Proportion::inspector, inf, std::nullopt },
        { Proportion::inspector, std::nan(""), std::nullopt },
        { Proportion::fixedInspector, 945, std::nullopt },
        { Proportion::fixedInspector, 946, MacPageLayoutRule::Columns { 602, 300 } },
        { Proportion::fixedInspector, 1300, MacPageLayoutRule::Columns { 860, 300 } },
        { Proportion::halves, 926, MacPageLayoutRule::Columns { 477, 405 } },
        { Proportion::halves, 1400, MacPageLayoutRule::Columns { 714, 642 } },
        { Proportion::halves, 3000, MacPageLayoutRule::Columns { 714, 642 } },
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.proportion) << " at " << c.width);
        EXPECT_EQ(MacPageLayoutRule::columns(true, c.proportion, c.width), c.expected);
    }
    // Not asked for: never a companion, however wide.
    EXPECT_EQ(MacPageLayoutRule::columns(false, Proportion::inspector, 1400), std::nullopt);
}

TEST(MacPageLayoutRule, FramesKeepTheGapAndTheSlot)
{
    struct Case {
        double width;
        double gap;
        double listX;
    };
    for (const Case& c : { Case { 926, 8, 0 }, Case { 1000, 8, 0 }, Case { 1400, 40, 0 }, Case { 1800, 40, 200 } }) {
        SCOPED_TRACE(c.width);
        const auto f = MacPageLayoutRule::frames(true, Proportion::inspector, QRectF(0, 0, c.width, 500));
        ASSERT_TRUE(f.columns);
        EXPECT_DOUBLE_EQ(f.gap, c.gap);
        EXPECT_DOUBLE_EQ(f.list.left(), c.listX);
        EXPECT_DOUBLE_EQ(f.companion.left(), f.list.right() + c.gap);
    }
    const auto halves = MacPageLayoutRule::frames(true, Proportion::halves, QRectF(0, 0, 1000, 500));
    EXPECT_DOUBLE_EQ(halves.gap, 8);
    EXPECT_DOUBLE_EQ(halves.columns->list - halves.columns->companion, 72);

    // Not shown but wide enough: the page still learns that the companion would fit.
    const auto hidden = MacPageLayoutRule::frames(false, Proportion::inspector, QRectF(0, 0, 1000, 500));
    EXPECT_FALSE(hidden.columns);
    EXPECT_TRUE(hidden.companionFits);
}

TEST(MacPageSlotPlacement, CentresAboveFourteenHundredAndPassesUnboundedThrough)
{
    EXPECT_EQ(MacPageSlotPlacement::place(QRectF(0, 0, 1400, 10)), QRectF(0, 0, 1400, 10));
    EXPECT_EQ(MacPageSlotPlacement::place(QRectF(0, 0, 2000, 10)), QRectF(300, 0, 1700, 10));
    int asked = 0;
    std::optional<double> askedWidth;
    auto content = [&](std::optional<double> w, std::optional<double>) {
        ++asked;
        askedWidth = w;
        return QSizeF(321, 45);
    };
    EXPECT_EQ(MacPageSlotPlacement::sizeThatFits(std::nullopt, std::nullopt, content), QSizeF(321, 45));
    EXPECT_EQ(askedWidth, std::nullopt);
    EXPECT_EQ(MacPageSlotPlacement::sizeThatFits(std::numeric_limits<double>::infinity(), 80, content), QSizeF(321, 45));
    EXPECT_EQ(MacPageSlotPlacement::sizeThatFits(2000, std::nullopt, content), QSizeF(2000, 45));
    EXPECT_EQ(askedWidth, 1700);
    EXPECT_EQ(asked, 3);
}

TEST(MacPageLayout, CompanionColumnFollowsTheWidthAndTellsThePage)
{
    auto* list = new QLabel("list");
    QList<bool> showing;
    QList<bool> fits;
    macObserveCompanionShowing(list, [&](bool v) { showing << v; });
    macObserveCompanionFits(list, [&](bool v) { fits << v; });
    int built = 0;
    MacPageLayout page({ true, true, Proportion::inspector, QString("Goals"), std::nullopt }, list, [&] {
        ++built;
        return new QLabel("details");
    });
    page.resize(900, 600);
    page.show();
    EXPECT_EQ(built, 0);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PageListMaxWidth>(list), 760);
    EXPECT_EQ(page.listMeasure(), std::nullopt);
    page.resize(1000, 600);
    ASSERT_TRUE(page.companionView());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(page.companionView()->geometry(), QRect(664, 0, 300, 600));
    EXPECT_EQ(list->width(), 656);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PageListMaxWidth>(list), 656);
    EXPECT_EQ(page.companionView()->accessibleName(), "Details");
    EXPECT_EQ(list->accessibleName(), "Goals");
    page.resize(700, 600);
    EXPECT_EQ(showing, QList<bool>({ false, true, false }));
    EXPECT_EQ(fits, QList<bool>({ false, true, false }));
}

TEST(MacPageSlotColumn, NestedColumnsPlaceTheSlotOnce)
{
    QWidget window;
    window.resize(2000, 300);
    auto* innerContent = new QLabel("list");
    auto* inner = new MacPageSlotColumn(innerContent, MacPageSlotColumn::Measure::list);
    auto* outer = new MacPageSlotColumn(inner, MacPageSlotColumn::Measure::head, &window);
    outer->setGeometry(0, 0, 2000, 300);
    window.show();
    EXPECT_EQ(inner->geometry().x(), 300);  // the outer slot moves in by half the excess
    EXPECT_EQ(innerContent->geometry().x(), 0); // the inner one only caps the width
    EXPECT_EQ(innerContent->width(), 760);
}

TEST(MacEnvironment, ReadersSeeTheNearestWriterAndHearChanges)
{
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(MacEnvironment::read<MacEnv::InkGroupCornerRadius>(leaf), 14);
    EXPECT_EQ(MacEnvironment::read<MacEnv::RowRegister>(leaf), MacRowRegister::standard);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PillLayer>(leaf), MacPillLayer::alone);
    EXPECT_EQ(MacEnvironment::read<MacEnv::PageTopInset>(leaf), 30);

    struct Counter : QObject {
        int heard = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            heard += e->type() == MacEnvironmentChangeEvent::eventType();
            return false;
        }
    } counter;
    leaf->installEventFilter(&counter);
    MacEnvironment::set<MacEnv::RowRegister>(&root, MacRowRegister::page);
    MacEnvironment::set<MacEnv::RowRegister>(middle, MacRowRegister::standard);
    EXPECT_EQ(MacEnvironment::read<MacEnv::RowRegister>(leaf), MacRowRegister::standard);
    MacEnvironment::set<MacEnv::RowRegister>(&root, MacRowRegister::page); // the same value again: silent
    MacEnvironment::clear<MacEnv::RowRegister>(middle);
    EXPECT_EQ(MacEnvironment::read<MacEnv::RowRegister>(leaf), MacRowRegister::page);
    EXPECT_EQ(counter.heard, 3);
}

TEST(MacWelcomeRhythm, FollowsTheViewport)
{
    const double s = MacMetrics::welcomeShort();
    const double r = MacMetrics::welcomeRegular();
    const double t = MacMetrics::welcomeTall();
    struct Case {
        std::optional<double> height;
        MacWelcomeRhythm expected;
    };
    const std::vector<Case> cases {
        { std::nullopt, { 18, 56 } },
        { s, { 14, 36 } },
        { s - 100, { 14, 36 } },
        { r, { 18, 56 } },
        { (r + t) / 2, { 20, 64 } },
        { t, { 22, 72 } },
        { std::numeric_limits<double>::infinity(), { 18, 56 } },
        { std::nan(""), { 18, 56 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height.value_or(-1));
        EXPECT_EQ(MacWelcomeRhythm(c.height), c.expected);
    }
    EXPECT_EQ(MacWelcomeRhythm::forEnvironment(MacFirstRunHost::card, QSizeF(800, s)), MacWelcomeRhythm(8, 24));
    EXPECT_EQ(MacWelcomeRhythm::forEnvironment(MacFirstRunHost::card, std::nullopt), MacWelcomeRhythm(8, 24));
    EXPECT_GE(MacMetrics::rowLineInset(), 0);
    EXPECT_GE(MacMetrics::tourJournalGap(), 0);
}

TEST(MacKitText, HyphensAndLastWords)
{
    const QString wj = QString(QChar(0x2060));
    const QString nbsp = QString(QChar(0x00A0));
    struct Case {
        QString input;
        QString expected;
    };
    for (const Case& c : std::vector<Case> {
             { "well-being", "well-" + wj + "being" },
             { "a - b", "a - b" },
             { "-5 degrees", "-5 degrees" },
             { "end-", "end-" },
             { "F-16", "F-" + wj + "16" },
             { QString("x\u2010y"), QString("x\u2010") + wj + "y" },
             { "x\u2013y", "x\u2013y" },
             { "-", "-" },
         }) {
        EXPECT_EQ(keepingHyphenatedWordsTogether(c.input), c.expected) << c.input.toStdString();
    }
    for (const Case& c : std::vector<Case> {
             { "one two three four", "one two three" + nbsp + "four" },
             { "one two three", "one two three" },
             { "one two three   ", "one two three   " },
             { "one two three four\n", "one two three" + nbsp + "four\n" },
             { "one two three  four", "one two three " + nbsp + "four" },
             { "one\ttwo three four", "one\ttwo three four" },
         }) {
        EXPECT_EQ(keepingLastWordsTogether(c.input), c.expected) << c.input.toStdString();
    }
}
