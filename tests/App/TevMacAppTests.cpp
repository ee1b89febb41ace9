// The application's start-up: the store loads, and the lifecycle observers and hot key start
// once, never under unit tests and never while the store failed to open.

#include "Platform/Lifecycle/ClockChangeWatcher.h"
#include "Platform/Lifecycle/SystemEventSource.h"
#include "Platform/Telemetry/Analytics.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/App/MacAppLifecycle.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacPaperWindow.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Store/EventKitManager.h"
#include "Platform/Network/NetworkMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace TevMacAppTests {
using namespace tev;

struct TevMacAppTest : ::testing::Test {
    QTemporaryDir folder;
    bool didStart = false;

    ~TevMacAppTest() override
    {
        CrashReporter::shared().close();
        CrashReporter::shared().resetForTesting();
        Analytics::shared().resetForTesting();
    }

    std::unique_ptr<TevMacApp> makeApp(bool underUnitTests, QString storeFolder = {})
    {
        TevMacApp::Options options;
        options.services.store.storeFolder = storeFolder.isEmpty() ? folder.filePath(QStringLiteral("store")) : storeFolder;
        options.systemEvents = std::make_unique<SystemEventSource>();
        options.clockWatcher = std::make_unique<ClockChangeWatcher>(
            ClockChangeWatcher::Options {folder.filePath(QStringLiteral("localtime")), false, false});
        options.underUnitTests = underUnitTests;
        options.didStartServices = &didStart;
        return std::make_unique<TevMacApp>(std::move(options));
    }
};

TEST_F(TevMacAppTest, UnderUnitTestsTheStoreLoadsButNoObserversStart)
{
    auto app = makeApp(true);
    int guards = 0;
    app->installMenuKeyGuard = [&] { ++guards; };
    app->init();
    EXPECT_FALSE(app->services().store().storeLoadFailure());
    EXPECT_FALSE(app->lifecycle().isStarted());
    EXPECT_FALSE(app->didStartServices());
    EXPECT_EQ(guards, 0);
    EXPECT_EQ(EventKitManager::shared(), &app->calendar());
    EXPECT_EQ(NetworkMonitor::shared(), &app->network());
    EXPECT_EQ(MacAppLifecycle::shared(), &app->lifecycle());
}

TEST_F(TevMacAppTest, ServicesStartOnceAcrossTwoAppsInOneProcess)
{
    int hotKeys = 0;
    int quickEntries = 0;
    {
        auto app = makeApp(false);
        app->installQuickEntryHotKey = [&](std::function<void()> onPress) {
            ++hotKeys;
            onPress();
        };
        app->showQuickEntry = [&] { ++quickEntries; };
        app->init();
        EXPECT_TRUE(app->lifecycle().isStarted());
        EXPECT_TRUE(app->lifecycle().hasDayBoundaryTask());
        EXPECT_EQ(hotKeys, 0) << "the hot key waits for the first paint";
        app->showMainWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hotKeys == 1; }));
        EXPECT_EQ(quickEntries, 1);
        EXPECT_FALSE(app->startServices());
    }
    CrashReporter::shared().close();
    CrashReporter::shared().resetForTesting();
    Analytics::shared().resetForTesting();
    auto again = makeApp(false, folder.filePath(QStringLiteral("store2")));
    again->installQuickEntryHotKey = [&](std::function<void()>) { ++hotKeys; };
    again->init();
    EXPECT_FALSE(again->lifecycle().isStarted());
    EXPECT_EQ(hotKeys, 1);
}

TEST_F(TevMacAppTest, AStoreThatFailedToLoadStartsNothingUntilTheRetry)
{
    // A file where the store's folder should be: the store cannot open.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto app = makeApp(false, blocked);
    app->init();
    ASSERT_TRUE(app->services().store().storeLoadFailure());
    EXPECT_FALSE(app->lifecycle().isStarted());
    // The main window still opens (the root view shows the store-unavailable screen).
    EXPECT_EQ(app->mainWindow().minimumSize(), TevMacApp::mainWindowMinimumSize);
    // The coordinator's retry starts them, once.
    EXPECT_TRUE(app->startServices());
    EXPECT_TRUE(app->lifecycle().isStarted());
    EXPECT_FALSE(app->startServices());
}

TEST_F(TevMacAppTest, TheNavigationServicesKnowTheMainWindowOnceShownAndReopenIt)
{
    auto app = makeApp(true);
    app->init();
    MacMainWindow& holder = MacMainWindow::shared();
    EXPECT_EQ(holder.window(), nullptr);
    app->showMainWindow();
    EXPECT_EQ(holder.window(), &app->mainWindow());
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::visible);
    app->mainWindow().close();
    EXPECT_EQ(holder.windowState(), MacMainWindow::WindowState::none);
    // A command that needs the window opens it through the app.
    holder.reveal(holder.opener());
    EXPECT_TRUE(app->mainWindow().isVisible());
}

TEST_F(TevMacAppTest, AskingForCalendarAccessAsksOverTheMainWindow)
{
    auto app = makeApp(true);
    app->init();
    app->showMainWindow();
    EventKitManager& calendar = app->calendar();
    calendar.forgetAccessAnswer();
    QWidget* askedOver = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no question was asked";
        askedOver = box->parentWidget();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
    });
    EXPECT_TRUE(calendar.requestAccess());
    EXPECT_EQ(askedOver, &app->mainWindow());
    EXPECT_EQ(calendar.authorizationStatus(), CalendarAccess::fullAccess);
    calendar.forgetAccessAnswer();
}

} // namespace TevMacAppTests
namespace TevMacAppTests {
// A scroll area turns its content's background fill on when handed the content; on the Day
// page that painted a plain box over the window's paper behind the list.
TEST_F(TevMacAppTest, TheDayPageLetsThePaperShowThrough)
{
    auto app = makeApp(true);
    app->init();
    app->showMainWindow();
    QCoreApplication::processEvents();
    auto* page = app->mainWindow().findChild<QWidget*>(QStringLiteral("mac.calendar.today"));
    ASSERT_NE(page, nullptr);
    QStringList filling;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->autoFillBackground())
            filling << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + QStringLiteral(" in ")
                    + QString::fromLatin1(w->parentWidget()->parentWidget()->metaObject()->className());
    EXPECT_TRUE(filling.isEmpty()) << qPrintable(filling.join(QStringLiteral(", ")));
}
}
