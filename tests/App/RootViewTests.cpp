// The root view: which branch the window shows, how it fades, root sheets under the lock, and
// the store-unavailable screen's retry.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacPostAuthGate.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacRootView.h"
#include "TevMac/App/MacStoreUnavailableView.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Store/CoreDataManager.h"
#include "tests/App/RootTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace RootViewTests {
using namespace tev;

TEST(RootRule, Branch)
{
    using B = MacRootBranch;
    struct Case {
        bool store, locked, onboarded, loading, showing;
        qint64 step;
        B branch;
    };
    const QList<Case> cases {
        {true, true, true, false, false, 0, B::store},      // the store covers the lock
        {false, true, true, false, false, 0, B::lock},
        {false, false, true, false, false, 0, B::shell},
        {false, false, false, true, false, 0, B::shell},    // post-sign-in load: the shell (its gate)
        {false, false, false, false, false, 0, B::tour},    // fresh install
        {false, false, false, false, false, 3, B::onboarding}, // resumes the questionnaire
        {false, false, false, false, true, 0, B::onboarding},  // get-started
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRootRule::branch({c.store, c.locked, c.onboarded, c.loading, c.showing, c.step}), c.branch)
            << int(c.branch) << " step " << c.step;
}

TEST(RootRule, FadeDurations)
{
    using B = MacRootBranch;
    EXPECT_EQ(MacRootRule::fadeMs(std::nullopt, B::shell, false), 0);
    EXPECT_EQ(MacRootRule::fadeMs(B::shell, B::shell, false), 0);
    EXPECT_EQ(MacRootRule::fadeMs(B::lock, B::shell, false), 0);
    EXPECT_EQ(MacRootRule::fadeMs(B::shell, B::lock, false), 0);
    EXPECT_EQ(MacRootRule::fadeMs(B::tour, B::onboarding, false), 250);
    EXPECT_EQ(MacRootRule::fadeMs(B::tour, B::onboarding, true), 150);
}

struct RootFixture : roottest::RootAppFixture {
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(folder.filePath(QStringLiteral("d.json")));
    bool locked = false;
    QStringList built;

    AppCoordinator& coordinator() { return app->services().coordinator(); }

    MacRootView::Hooks hooks()
    {
        const auto named = [this](const char* name) {
            return [this, name](QWidget* parent) {
                built << QString::fromLatin1(name);
                auto* w = new QWidget(parent);
                w->setObjectName(QString::fromLatin1(name));
                return w;
            };
        };
        MacRootView::Hooks h;
        h.isLocked = [this] { return locked; };
        h.makeStoreScreen = named("store");
        h.makeLock = named("lock");
        h.makeShell = named("shell");
        h.makeTour = [named](QWidget* parent, std::function<void()>) { return named("tour")(parent); };
        h.makeOnboarding = [named](QWidget* parent, std::function<void()>, std::function<void()>) { return named("onboarding")(parent); };
        return h;
    }
};

TEST_F(RootFixture, BranchesFadeExceptAroundTheLock)
{
    MacRootView root(coordinator(), *defaults, hooks());
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("tour"));
    EXPECT_EQ(root.lastFadeMs(), 0); // the first branch shows at once

    root.getStarted();
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("onboarding"));
    EXPECT_EQ(root.lastFadeMs(), 250);
    ASSERT_NE(root.fade(), nullptr);
    EXPECT_EQ(root.fade()->duration(), 250);

    locked = true;
    root.refresh();
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("lock"));
    EXPECT_EQ(root.lastFadeMs(), 0);

    coordinator().setStoreUnavailable(true);
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("store"));

    // Sign-in-instead with no stored step: back to the tour.
    coordinator().setStoreUnavailable(false);
    locked = false;
    root.signInInstead();
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("tour"));
}

TEST_F(RootFixture, WithoutTourAndLockTheShellShows)
{
    MacRootView::Hooks h = hooks();
    h.makeTour = nullptr;
    h.makeLock = nullptr;
    locked = true;
    MacRootView root(coordinator(), *defaults, h);
    EXPECT_EQ(root.branch(), MacRootBranch::shell);
    EXPECT_EQ(root.content()->objectName(), QStringLiteral("shell"));
}

TEST_F(RootFixture, RootSheetsLeaveWhileLockedAndComeBack)
{
    MacRootView root(coordinator(), *defaults, hooks());
    root.resize(900, 700);
    root.show();
    bool showing = true;
    int dismissals = 0;
    root.addRootSheet({[&] { return showing; }, [&](bool v) { showing = v; },
                       [] { return new MacSheet(MacSheetWidth::standard(), QStringLiteral("Sign in"), std::nullopt, new QWidget, nullptr); },
                       [&] { ++dismissals; }});
    EXPECT_EQ(MacQuitSheets::attachedSheets().size(), 1);

    locked = true;
    root.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(MacQuitSheets::attachedSheets().isEmpty());
    EXPECT_TRUE(showing); // the flag is untouched

    locked = false;
    root.refresh();
    ASSERT_EQ(MacQuitSheets::attachedSheets().size(), 1);

    // The person closing it writes the flag.
    qobject_cast<MacSheetOverlay*>(MacQuitSheets::attachedSheets().first())->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(showing);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(RootFixture, StoreScreenRetriesOnceOnReturnAndBeepsOnFailure)
{
    // A file where the store's folder should be: the store cannot open until it goes.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    start(blocked);
    coordinator().setStoreUnavailable(true);

    MacStoreUnavailableView screen(coordinator(), app->services().store());
    QList<std::function<void()>> queued;
    screen.later = [&](std::function<void()> work) { queued.append(std::move(work)); };
    int beeps = 0;
    screen.beep = [&] { ++beeps; };
    QStringList spoken;
    const auto previous = setMacAnnouncementObserver([&](QObject*, const QString& text) { spoken << text; });

    screen.resize(900, 640);
    const QString grabs = QDir::temp().filePath(QStringLiteral("tev-root-grabs"));
    QDir().mkpath(grabs);
    screen.grab().save(QDir(grabs).filePath(QStringLiteral("store-screen.png")));
    QTest::keyClick(&screen, Qt::Key_Return);
    QTest::keyClick(&screen, Qt::Key_Return); // a second press while busy starts nothing
    EXPECT_TRUE(screen.isRetrying());
    EXPECT_TRUE(screen.retryButton()->isBusy());
    EXPECT_FALSE(screen.storageButton()->isCallerEnabled());
    ASSERT_EQ(queued.size(), 1);
    queued.takeFirst()();
    EXPECT_FALSE(screen.isRetrying());
    EXPECT_TRUE(screen.storageButton()->isCallerEnabled());
    EXPECT_TRUE(coordinator().storeUnavailable());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(spoken, QStringList {MacStoreUnavailableView::lineText()});

    // Space freed: the next retry hands back to the coordinator.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked));
    QTest::keyClick(&screen, Qt::Key_Return);
    ASSERT_EQ(queued.size(), 1);
    queued.takeFirst()();
    EXPECT_FALSE(coordinator().storeUnavailable());
    EXPECT_EQ(beeps, 1);

    screen.openStorage = [] { return false; };
    screen.openStorageSettings();
    EXPECT_EQ(beeps, 2);
    setMacAnnouncementObserver(previous);
}

TEST(RootPostAuthGate, TheLineChangeCrossFades)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        MacPostAuthGate gate(false, [] {}, [] {});
        MacEnvironment::set<MacEnv::ReduceMotion>(&gate, reduce);
        gate.resize(600, 400);
        gate.show();
        QApplication::processEvents();
        // Before the gate is seen nothing fades; afterwards the old line leaves as the new one comes.
        EXPECT_EQ(gate.lineFade(), nullptr);
        gate.patienceElapsed();
        ASSERT_NE(gate.lineFade(), nullptr);
        ASSERT_NE(gate.leavingLine(), nullptr);
        EXPECT_EQ(gate.lineFade()->duration(), reduce ? 150 : 220);
        EXPECT_EQ(gate.leavingLine()->text(), QStringLiteral("Opening your planner…"));
        EXPECT_EQ(gate.line()->text(), QStringLiteral("Still opening… a big planner takes a moment."));
        EXPECT_EQ(gate.leavingLine()->geometry(), gate.line()->geometry());
        gate.lineFade()->setCurrentTime(gate.lineFade()->duration());
        EXPECT_EQ(gate.line()->graphicsEffect(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A failure and a retry bring the opening line back, again crossing.
        gate.setFailed(true);
        gate.setFailed(false);
        EXPECT_EQ(gate.line()->text(), QStringLiteral("Opening your planner…"));
    }
}

TEST(RootPostAuthGate, PatienceRetryAndSignOut)
{
    int retries = 0;
    int signOuts = 0;
    MacPostAuthGate gate(false, [&] { ++retries; }, [&] { ++signOuts; });
    EXPECT_EQ(gate.openingLine(), QStringLiteral("Opening your planner…"));
    EXPECT_TRUE(gate.patienceTimer().isActive());
    EXPECT_EQ(gate.patienceTimer().interval(), 8000);
    gate.patienceElapsed();
    EXPECT_TRUE(gate.showsPatienceLine());

    // A failure drops the patience line; Return retries; the opening line comes back.
    gate.setFailed(true);
    gate.resize(700, 500);
    gate.grab().save(QDir(QDir::temp().filePath(QStringLiteral("tev-root-grabs"))).filePath(QStringLiteral("gate-failed.png")));
    EXPECT_FALSE(gate.showsPatienceLine());
    EXPECT_FALSE(gate.patienceTimer().isActive());
    QTest::keyClick(&gate, Qt::Key_Return);
    EXPECT_EQ(retries, 1);
    gate.setFailed(false);
    EXPECT_TRUE(gate.patienceTimer().isActive());
    EXPECT_FALSE(gate.showsPatienceLine());

    // Signing out with nothing unsynced goes at once; with 3 it asks first.
    gate.signOut();
    EXPECT_EQ(signOuts, 1);
    QList<qint64> asked;
    bool anyway = false;
    gate.unsyncedChangeCount = [] { return qint64(3); };
    gate.confirmSignOut = [&](qint64 count) {
        asked << count;
        return anyway;
    };
    gate.signOut();
    EXPECT_EQ(signOuts, 1);
    anyway = true;
    gate.signOut();
    EXPECT_EQ(signOuts, 2);
    EXPECT_EQ(asked, (QList<qint64> {3, 3}));
    EXPECT_TRUE(MacPostAuthGate::unsyncedMessage(3).startsWith(QStringLiteral("You have 3 items")));
}

} // namespace RootViewTests
