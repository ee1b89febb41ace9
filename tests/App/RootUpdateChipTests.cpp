// The rail's update chip: the words each update state gives, and the chip in a rail (no room
// while idle, the driver called by a click, the glyph-only tooltip), with grabs for a look.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacRailUpdateChip.h"
#include "TevMac/App/MacShell.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSpinner.h"
#include "tests/App/RootTestSupport.h"

#include <QDir>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace RootUpdateChipTests {
using namespace tev;
using Rule = MacRailUpdateChipRule::Content;

struct ChipCase {
    const char* name;
    MacUpdateStatus state;
    std::optional<QString> whatsNew;
    std::optional<Rule> expected;
};

TEST(RailUpdateChipRule, ContentPerState)
{
    const QString down = QStringLiteral("arrow.down.circle.fill"), restart = QStringLiteral("arrow.clockwise.circle.fill");
    const QString ready = QStringLiteral("Tev 1.1 is ready");
    const Rule readyChip {restart, QStringLiteral("Restart to update"), ready, false, std::nullopt, false};
    const Rule whatsNew {QStringLiteral("sparkles"), QStringLiteral("Updated to Tev 1.1"), QStringLiteral("See what’s new"), false, std::nullopt, true};
    const auto bar = [&](const char* title, std::optional<double> p) { return Rule {down, QString::fromUtf8(title), std::nullopt, true, p, false}; };
    const ChipCase cases[] = {
        {"available", MacUpdateStatus::available(QStringLiteral("1.1.0"), QStringLiteral("1.0")), std::nullopt,
         Rule {down, QStringLiteral("Update available"), QStringLiteral("Tev 1.1 is here"), false, std::nullopt, false}},
        {"half downloaded", MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, 100), std::nullopt, bar("Downloading Tev 1.1", 0.45)},
        {"size unknown", MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, std::nullopt), std::nullopt, bar("Downloading Tev 1.1", std::nullopt)},
        {"size zero", MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, 0), std::nullopt, bar("Downloading Tev 1.1", std::nullopt)},
        {"nothing yet", MacUpdateStatus::downloading(QStringLiteral("1.1"), 0, 100), std::nullopt, bar("Downloading Tev 1.1", 0.0)},
        {"more than expected", MacUpdateStatus::downloading(QStringLiteral("1.1"), 300, 100), std::nullopt, bar("Downloading Tev 1.1", 0.9)},
        {"unpacking not begun", MacUpdateStatus::extracting(QStringLiteral("1.1"), -1), std::nullopt, bar("Getting Tev 1.1 ready…", 0.9)},
        {"unpacking half", MacUpdateStatus::extracting(QStringLiteral("1.1"), 0.5), std::nullopt, bar("Getting Tev 1.1 ready…", 0.95)},
        {"unpacking past the end", MacUpdateStatus::extracting(QStringLiteral("1.1"), 2), std::nullopt, bar("Getting Tev 1.1 ready…", 1.0)},
        {"ready", MacUpdateStatus::ready(QStringLiteral("1.1")), std::nullopt, readyChip},
        {"install stalled", MacUpdateStatus::installing(QStringLiteral("1.1"), true), std::nullopt, readyChip},
        {"installing", MacUpdateStatus::installing(QStringLiteral("1.1"), false), std::nullopt,
         Rule {restart, QStringLiteral("Restarting Tev…"), ready, false, std::nullopt, false}},
        {"install failed", MacUpdateStatus::failed(MacUpdateFailure::installFailed), QStringLiteral("1.1"),
         Rule {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("This update couldn’t be installed"), QStringLiteral("Try again"), false, std::nullopt, false}},
        {"check failed", MacUpdateStatus::failed(MacUpdateFailure::checkFailed), std::nullopt, std::nullopt},
        {"wrong place, notes unread", MacUpdateStatus::failed(MacUpdateFailure::wrongPlace), QStringLiteral("1.1.0"), whatsNew},
        {"idle", MacUpdateStatus::idle(), std::nullopt, std::nullopt},
        {"checking", MacUpdateStatus::checking(), std::nullopt, std::nullopt},
        {"up to date, notes unread", MacUpdateStatus::upToDate(QStringLiteral("1.1")), QStringLiteral("1.1"), whatsNew},
    };
    for (const ChipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Rule> got = MacRailUpdateChipRule::content(c.state, c.whatsNew);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->glyph, c.expected->glyph);
        EXPECT_EQ(got->title, c.expected->title);
        EXPECT_EQ(got->line, c.expected->line);
        EXPECT_EQ(got->showsProgress, c.expected->showsProgress);
        ASSERT_EQ(got->progress.has_value(), c.expected->progress.has_value());
        if (got->progress) {
            EXPECT_NEAR(*got->progress, *c.expected->progress, 1e-9);
        }
        EXPECT_EQ(got->opensWhatsNew, c.expected->opensWhatsNew);
    }
}

TEST(RailUpdateChipRule, SpokenValueAndTooltip)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Rule half = *MacRailUpdateChipRule::content(MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, 100), std::nullopt);
    EXPECT_EQ(MacRailUpdateChipRule::spokenValue(half), QStringLiteral("45%"));
    EXPECT_EQ(MacRailUpdateChipRule::helpText(half), QStringLiteral("Downloading Tev 1.1\n45%"));
    const Rule unknown = *MacRailUpdateChipRule::content(MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, std::nullopt), std::nullopt);
    EXPECT_EQ(MacRailUpdateChipRule::spokenValue(unknown), QString());
    EXPECT_EQ(MacRailUpdateChipRule::helpText(unknown), QStringLiteral("Downloading Tev 1.1"));
    Rule wild = half;
    wild.progress = std::numeric_limits<double>::infinity();
    EXPECT_EQ(MacRailUpdateChipRule::spokenValue(wild), QString());
    const Rule ready = *MacRailUpdateChipRule::content(MacUpdateStatus::ready(QStringLiteral("2.0.1")), std::nullopt);
    EXPECT_EQ(MacRailUpdateChipRule::spokenValue(ready), QStringLiteral("Tev 2.0.1 is ready"));
    QLocale::setDefault(QLocale::c());
}

struct FakeDriver : MacUpdateDriver {
    int notices = 0, whatsNew = 0;
    void checkForUpdates(const QString&) override {}
    void presentNotice() override { ++notices; }
    void showWhatsNew() override { ++whatsNew; }
};

struct ChipFixture : roottest::RootAppFixture {
    MacSteppedAnimationClock clock;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(folder.filePath(QStringLiteral("d.json")));
    MacShellPages pages;
    MacUpdateModel updates;
    MacUpdateNoticeModel notice;
    QWidget window;
    MacShell* shell = nullptr;

    ChipFixture()
    {
        app->services().navigation().model().mainWindowHoldsSheet = [] { return false; };
        // The columns' choices persist in the app's defaults: start docked and full.
        MacWindowColumns& columns = app->services().navigation().columns();
        columns.setHidden(MacWindowColumns::Column::sidebar, false);
        columns.setSidebarIconsOnly(false);
    }
    ~ChipFixture() override { delete shell; }

    MacRail& rail()
    {
        MacRail::Hooks hooks;
        hooks.makeUpdateChip = [this](QWidget* parent) { return new MacRailUpdateChip(updates, notice, false, parent); };
        MacNavigation& navigation = app->services().navigation();
        shell = new MacShell(app->services().coordinator(), navigation.model(), navigation.columns(), *defaults, pages, hooks, &window);
        window.resize(900, 640);
        shell->resize(900, 640);
        window.show();
        shell->show();
        QApplication::processEvents();
        return *shell->dockedRail();
    }
    MacRailUpdateChip& chip() { return *static_cast<MacRailUpdateChip*>(rail().updateChip()); }
    void grab(const QString& name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
        QDir().mkpath(dir);
        window.grab().save(QDir(dir).filePath(name));
    }
};

TEST_F(ChipFixture, IdleTakesNoRoomAndAStateBringsTheChip)
{
    MacRail& r = rail();
    auto* c = static_cast<MacRailUpdateChip*>(r.updateChip());
    const int idleFloor = r.layout()->minimumSize().height();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->sizeHint().height(), 0);

    updates.setState(MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, 100));
    clock.advanceBy(2000);
    QApplication::processEvents();
    ASSERT_TRUE(c->isVisible());
    EXPECT_GT(c->height(), 12);
    EXPECT_EQ(r.layout()->minimumSize().height(), idleFloor + c->height());
    EXPECT_LE(c->geometry().bottom(), r.foot()->y());
    ASSERT_TRUE(c->progressFill()->isVisible());
    EXPECT_DOUBLE_EQ(*c->progressFill()->fraction(), 0.45);
    EXPECT_GE(c->progressFill()->y(), 12);
    grab(QStringLiteral("rail-update-downloading.png"));

    updates.setState(MacUpdateStatus::available(QStringLiteral("1.1")));
    QApplication::processEvents();
    EXPECT_FALSE(c->progressFill()->isVisible());
    grab(QStringLiteral("rail-update-available.png"));

    updates.setState(MacUpdateStatus::idle());
    QApplication::processEvents();
    EXPECT_TRUE(c->isVisible()) << "the chip fades out before it gives up its room";
    clock.advanceBy(2000);
    QApplication::processEvents();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(r.layout()->minimumSize().height(), idleFloor);
}

TEST_F(ChipFixture, FadesInAndOutAndEasesItsHoverButNoFadeUnderReduceMotion)
{
    MacRailUpdateChip& c = chip();
    EXPECT_DOUBLE_EQ(c.presence(), 0);
    updates.setState(MacUpdateStatus::available(QStringLiteral("1.1")));
    clock.advanceBy(50);
    EXPECT_GT(c.presence(), 0);
    EXPECT_LT(c.presence(), 1);
    clock.advanceBy(2000);
    EXPECT_DOUBLE_EQ(c.presence(), 1);
    EXPECT_FALSE(c.graphicsEffect()) << "no effect left on a settled chip";

    QHoverEvent enter(QEvent::HoverEnter, QPointF(20, 30), QPointF(20, 30), QPointF(-1, -1));
    QApplication::sendEvent(&c, &enter);
    clock.advanceBy(50);
    EXPECT_GT(c.hoverWash(), 0);
    EXPECT_LT(c.hoverWash(), 1);
    clock.advanceBy(150);
    EXPECT_DOUBLE_EQ(c.hoverWash(), 1) << "0.15 s";

    // Reduce motion: the chip comes and goes at once; the hover keeps its ease.
    MacEnvironment::set<MacEnv::ReduceMotion>(&window, true);
    updates.setState(MacUpdateStatus::idle());
    EXPECT_FALSE(c.isVisible());
    updates.setState(MacUpdateStatus::ready(QStringLiteral("1.1")));
    EXPECT_TRUE(c.isVisible());
    EXPECT_DOUBLE_EQ(c.presence(), 1);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(20, 30));
    QApplication::sendEvent(&c, &leave);
    clock.advanceBy(50);
    EXPECT_GT(c.hoverWash(), 0);
    clock.advanceBy(150);
    EXPECT_DOUBLE_EQ(c.hoverWash(), 0);
}

TEST_F(ChipFixture, AClickAsksTheDriverAndAStandInHidesTheReleaseNotes)
{
    MacRailUpdateChip& c = chip();
    notice.setUnreadWhatsNew(QStringLiteral("1.1"));
    QApplication::processEvents();
    ASSERT_TRUE(c.isVisible());
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(c.width() / 2, c.height() - 10));
    EXPECT_TRUE(c.content()->opensWhatsNew); // no driver: nothing happens, nothing breaks

    FakeDriver driver;
    updates.setDriver(&driver);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(c.width() / 2, c.height() - 10));
    EXPECT_EQ(driver.whatsNew, 1);
    EXPECT_EQ(driver.notices, 0);

    c.setStandIn(MacUpdateStatus::upToDate(QStringLiteral("1.1")));
    EXPECT_FALSE(c.content().has_value());
    c.setStandIn(MacUpdateStatus::ready(QStringLiteral("1.1")));
    QApplication::processEvents();
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(c.width() / 2, c.height() - 10));
    EXPECT_EQ(driver.notices, 1);
    EXPECT_EQ(driver.whatsNew, 1);
    // A click on the 12-point inset above the face misses.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(c.width() / 2, 4));
    EXPECT_EQ(driver.notices, 1);
}

TEST_F(ChipFixture, GlyphOnlyFacesSpeakTitleAndValue)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    updates.setState(MacUpdateStatus::downloading(QStringLiteral("1.1"), 50, 100));
    MacRailUpdateChip& c = chip();
    EXPECT_TRUE(c.toolTip().isEmpty());
    EXPECT_EQ(c.accessibleName(), QStringLiteral("Downloading Tev 1.1 45%"));

    app->services().navigation().columns().setSidebarIconsOnly(true);
    QApplication::processEvents();
    EXPECT_EQ(c.height(), 12 + 32);
    EXPECT_EQ(c.accessibleName(), QStringLiteral("Downloading Tev 1.1"));
    EXPECT_EQ(c.accessibleDescription(), QStringLiteral("45%"));
    EXPECT_EQ(c.toolTip(), QStringLiteral("Downloading Tev 1.1\n45%"));
    grab(QStringLiteral("rail-update-icons.png"));
    app->services().navigation().columns().setSidebarIconsOnly(false);

    MacRailUpdateChip* away = MacRailAwayUpdateMark::make(updates, notice, &window);
    EXPECT_EQ(away->geometry(), QRect(78, 3, 26, 26));
    EXPECT_EQ(away->toolTip(), QStringLiteral("Downloading Tev 1.1\n45%"));
    QLocale::setDefault(QLocale::c());
}

} // namespace RootUpdateChipTests
