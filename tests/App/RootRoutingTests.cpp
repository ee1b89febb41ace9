// The root's walls, links and saved place: which wall shows, how a quit puts it away and a
// cancelled quit brings it back, where widget links land, and which place a launch restores.

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/App/MacRootRouting.h"
#include "TevMac/Kit/MacSheet.h"
#include "tests/App/RootTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace RootRoutingTests {
using namespace tev;

TEST(RootRoutingRule, Wall)
{
    using W = MacAccountWall;
    struct Case {
        MacRootRoutingRule::WallFacts facts;
        std::optional<W> wall;
    };
    const QList<Case> cases {
        {{false, false, false, false}, std::nullopt},
        {{false, false, false, true}, W::encryptionKey},
        {{false, false, true, true}, W::sessionEnded}, // the session-ended wall comes first
        {{false, true, true, true}, std::nullopt},     // the lock comes first
        {{true, false, true, false}, std::nullopt},    // put away by a quit
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRootRoutingRule::wall(c.facts), c.wall);
}

TEST(RootRoutingRule, RestoredPlace)
{
    const auto notesLocked = [](LockableTab tab) { return tab == LockableTab::notes; };
    struct Case {
        std::optional<QString> stored;
        MacPlace place;
    };
    const QList<Case> cases {
        {std::nullopt, MacPlace::calendarToday},
        {QStringLiteral("notes.archived"), MacPlace::calendarToday}, // locked section
        {QStringLiteral("countdowns.past"), MacPlace::countdownsPast},
        {QStringLiteral("journal.month"), MacPlace::journalMonth},
        {QStringLiteral("calendar.week"), MacPlace::calendarWeek},
        {QStringLiteral("settings"), MacPlace::settings},
        {QStringLiteral("Calendar.week"), MacPlace::calendarToday}, // unknown text
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacRootRoutingRule::restoredPlace(c.stored, notesLocked), c.place) << c.stored.value_or("-").toStdString();
}

struct RoutingFixture : roottest::RootAppFixture {
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(folder.filePath(QStringLiteral("d.json")));
    QWidget host;
    int beeps = 0;
    bool sheetUp = false;
    std::unique_ptr<MacRootRouting> routing;
    int quitExits = 0;

    RoutingFixture()
    {
        model().setShellIsUp(true);
        model().mainWindowHoldsSheet = [this] { return sheetUp; };
        host.resize(900, 700);
        host.show();
        MacRootRouting::Hooks hooks;
        hooks.beep = [this] { ++beeps; };
        hooks.makeWall = [](MacAccountWall wall) {
            return new MacSheet(MacSheetWidth::standard(), wall == MacAccountWall::sessionEnded ? QStringLiteral("Session") : QStringLiteral("Key"),
                                std::nullopt, new QWidget, nullptr);
        };
        routing = std::make_unique<MacRootRouting>(app->services().coordinator(), model(), *defaults, &app->quitGuard(), &host, hooks);
    }
    ~RoutingFixture() override { routing.reset(); }
    MacNavModel& model() { return app->services().navigation().model(); }
    AppCoordinator& coordinator() { return app->services().coordinator(); }
};

TEST_F(RoutingFixture, ACancelledQuitBringsTheWallBack)
{
    coordinator().requestMEKReauth();
    EXPECT_EQ(routing->shownWall(), MacAccountWall::encryptionKey);
    EXPECT_EQ(MacQuitSheets::attachedSheets().size(), 1);

    MacQuitSheets& guard = app->quitGuard();
    guard.terminate = [] { return false; }; // the exit is refused
    guard.scheduleTick = [](std::function<void()> tick) { tick(); };
    guard.beginQuit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(coordinator().showingMEKReauth()); // its flag stays
    EXPECT_FALSE(guard.isQuitting());
    EXPECT_EQ(routing->shownWall(), MacAccountWall::encryptionKey);
    EXPECT_EQ(MacQuitSheets::attachedSheets().size(), 1);

    // The session-ended wall replaces it; closing that one leaves its flag set.
    coordinator().setSessionEndedPendingReauth(true);
    EXPECT_FALSE(coordinator().showingMEKReauth());
    EXPECT_EQ(routing->shownWall(), MacAccountWall::sessionEnded);
}

TEST_F(RoutingFixture, LinksLandOnTheRightPage)
{
    Habit archived;
    archived.id = Uuid::create();
    archived.isArchived = true;
    Habit quitting;
    quitting.id = Uuid::create();
    quitting.quit = QuitRecord {};
    Habit ordinary;
    ordinary.id = Uuid::create();
    coordinator().setHabits({archived, quitting, ordinary});
    struct Case {
        Uuid id;
        MacPlace place;
    };
    for (const Case& c : QList<Case> {{archived.id, MacPlace::habitsArchived}, {quitting.id, MacPlace::habitsToday},
                                      {ordinary.id, MacPlace::habitsArchived}, {Uuid::create(), MacPlace::habitsToday}}) {
        model().go(MacPlace::notes);
        routing->openURL(QUrl(QStringLiteral("tev://habits/") + c.id.uuidString()));
        EXPECT_EQ(model().place(), c.place);
    }
    EXPECT_EQ(model().habitSelectionRequest(), ordinary.id.toQUuid());

    routing->openURL(QUrl(QStringLiteral("tev://goal/") + Uuid::create().uuidString()));
    EXPECT_EQ(model().place(), MacPlace::goals);

    // A sheet up: the link beeps and goes nowhere.
    sheetUp = true;
    routing->openURL(QUrl(QStringLiteral("tev://notes")));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(model().place(), MacPlace::goals);
    sheetUp = false;

    // Every move is saved.
    routing->openURL(QUrl(QStringLiteral("tev://notes")));
    EXPECT_EQ(defaults->string(QStringLiteral("macSelectedPlace")), QStringLiteral("notes.active"));
}

// The Goals page is kept under the name of its column in front, so that the next launch brings
// the same column back, in its list or its History.
TEST_F(RoutingFixture, TheGoalsPageIsSavedWithItsColumnInFront)
{
    const auto saved = [&] { return defaults->string(QStringLiteral("macSelectedPlace")).value_or(QString()); };
    model().go(MacPlace::goalsCompleted);
    EXPECT_EQ(saved(), QStringLiteral("goals.completed"));
    model().setGoalsFrontColumn(GoalKind::countdown);
    EXPECT_EQ(saved(), QStringLiteral("countdowns.past"));
    model().go(MacPlace::goals);
    EXPECT_EQ(saved(), QStringLiteral("countdowns.active"));
    model().setGoalsFrontColumn(GoalKind::goal);
    EXPECT_EQ(saved(), QStringLiteral("goals.active"));
    // Elsewhere the column in front changes nothing.
    model().setGoalsFrontColumn(GoalKind::countdown);
    model().go(MacPlace::notes);
    EXPECT_EQ(saved(), QStringLiteral("notes.active"));
    // Restored, the countdowns' History opens on the History place with the countdowns asked for.
    EXPECT_EQ(MacRootRoutingRule::restoredPlace(QStringLiteral("countdowns.past"), {}), MacPlace::countdownsPast);
    model().go(MacPlace::countdownsPast);
    EXPECT_EQ(model().place(), MacPlace::goalsCompleted);
    EXPECT_EQ(model().goalsColumnRequest(), GoalKind::countdown);
}

} // namespace RootRoutingTests
