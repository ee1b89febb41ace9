// The main window's holder offscreen: work waits for the window and never runs inside the
// call, a closed window reopens, sheets are found up the window chain, asks bring it forward.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/Kit/MacSheet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace NavMainWindowTests {
using namespace tev;

struct NavMainWindowTest : ::testing::Test {
    MacMainWindow holder;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStringList opened;

    NavMainWindowTest()
    {
        window->resize(400, 300);
        new MacMainWindowProbe(window.get(), holder, [this](const QString& scene) {
            opened.append(scene);
            window->show();
        });
    }
};

TEST_F(NavMainWindowTest, WorkNeverRunsInsideTheCallAndRunsOnce)
{
    window->show();
    ASSERT_EQ(holder.window(), window.get());
    int runs = 0;
    holder.whenOnScreen([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(NavMainWindowTest, QueuedWorkRunsInOrderOnceTheWindowIsKnown)
{
    QList<int> order;
    holder.whenOnScreen([&] { order.append(1); });
    holder.whenOnScreen([&] { order.append(2); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.isEmpty());
    holder.show(); // opens the scene through the opener
    EXPECT_EQ(opened, QStringList { QStringLiteral("main") });
    EXPECT_TRUE(holder.wasOpenedByADoor());
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<int> { 1, 2 }));
    holder.setWindow(window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<int> { 1, 2 }));
}

TEST_F(NavMainWindowTest, AClosedWindowIsNoneAndReopens)
{
    window->show();
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::visible);
    window->close();
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::none);
    EXPECT_EQ(holder.window(), nullptr);
    holder.reveal(holder.opener());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::visible);
}

TEST_F(NavMainWindowTest, AMinimisedWindowIsRestored)
{
    window->show();
    window->showMinimized();
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::miniaturized);
    holder.reveal(holder.opener());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(window->isMinimized());
}

TEST(NavMainWindow, ShowingBeforeAnyContentOnlyActivates)
{
    MacMainWindow holder;
    int activations = 0;
    holder.activateApplication = [&] { ++activations; };
    holder.show();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::none);
    EXPECT_FALSE(holder.wasOpenedByADoor());
}

TEST(NavMainWindow, SheetsAreFoundUpTheWindowChain)
{
    QWidget plain;
    QWidget host;
    QWidget* overlay = new QWidget(&host);
    markSheetOverlay(overlay);
    QWidget* inside = new QWidget(&host);
    QWidget child(&host, Qt::Window); // a child window of the one showing a sheet
    QWidget sheetWindow(nullptr, Qt::Window);
    markSheetOverlay(&sheetWindow);
    host.show();
    child.show();

    EXPECT_TRUE(windowHoldsSheet(inside));
    EXPECT_TRUE(windowHoldsSheet(&child));
    EXPECT_TRUE(windowHoldsSheet(&sheetWindow));
    EXPECT_FALSE(windowHoldsSheet(&plain));
    EXPECT_FALSE(windowHoldsSheet(nullptr));
    overlay->hide();
    EXPECT_FALSE(windowHoldsSheet(inside));
}

TEST(NavMainWindow, AKitSheetShownOverItsHostIsFound)
{
    QWidget host;
    host.resize(600, 500);
    QWidget* inside = new QWidget(&host);
    host.show();
    EXPECT_FALSE(windowHoldsSheet(inside));
    auto* sheet = new MacSheet(MacSheetWidth::standard(), QStringLiteral("Rename"), std::nullopt, new QWidget, new QWidget);
    MacSheetOverlay* overlay = MacSheetOverlay::present(&host, sheet);
    EXPECT_TRUE(windowHoldsSheet(inside));
    overlay->dismiss();
    QTest::qWait(0);
    EXPECT_FALSE(windowHoldsSheet(inside));
}

TEST(NavMainWindow, ForgettingSelectionsRemovesThreeKeys)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    for (const char* key : { "macSelectedPlace", "macOpenNoteId", "macSettingsSection", "other" })
        defaults->set(QString::fromLatin1(key), QStringLiteral("x"));
    forgetWindowSelections(*defaults);
    EXPECT_EQ(defaults->dictionaryRepresentation().keys(), QStringList { QStringLiteral("other") });
}

struct NavAskWatchTest : ::testing::Test {
    MacMainWindow holder;
    MacMainWindowAskWatch watch { holder };
    MacMainWindowAsks asks;
    bool active = true;
    bool locked = false;
    bool onboarded = true;
    int shows = 0;

    NavAskWatchTest()
    {
        holder.activateApplication = [this] { ++shows; };
        watch.readAsks = [this] { return asks; };
        watch.isAppActive = [this] { return active; };
        watch.isLocked = [this] { return locked; };
        watch.hasCompletedOnboarding = [this] { return onboarded; };
        watch.start();
    }
};

TEST_F(NavAskWatchTest, AnAskInTheBackgroundWaitsForTheNextActivationWithoutTheLock)
{
    active = false;
    asks.signInAgain = true;
    watch.recheck();
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(watch.waitsForReturn());
    locked = true;
    watch.appDidBecomeActive();
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(watch.waitsForReturn());
    locked = false;
    watch.appDidBecomeActive();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(watch.waitsForReturn());
}

TEST_F(NavAskWatchTest, AnAskWhileActiveComesForwardUnlessOnboardingIsOpen)
{
    onboarded = false;
    asks.encryptionKey = true;
    watch.recheck();
    EXPECT_EQ(shows, 0);
    asks = {};
    watch.recheck();
    onboarded = true;
    asks.encryptionKey = true;
    watch.recheck();
    EXPECT_EQ(shows, 1);
}

TEST_F(NavAskWatchTest, AsksGoingAwayStopTheWait)
{
    active = false;
    asks.signInAgain = true;
    watch.recheck();
    asks = {};
    watch.recheck();
    EXPECT_FALSE(watch.waitsForReturn());
}

TEST(NavAskWatch, NothingBeforeStart)
{
    MacMainWindow holder;
    MacMainWindowAskWatch watch(holder);
    int shows = 0;
    holder.activateApplication = [&] { ++shows; };
    watch.readAsks = [] { return MacMainWindowAsks { true, true }; };
    watch.isAppActive = [] { return true; };
    watch.recheck();
    EXPECT_FALSE(watch.last());
    EXPECT_EQ(shows, 0);
}

} // namespace NavMainWindowTests
