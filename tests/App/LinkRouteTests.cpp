// Links opened into the app: the widget link grammar, the update link, and which links move
// the window themselves and which go on to the coordinator.

#include "tests/App/CoordTestSupport.h"

#include "TevMac/App/AppLinkRouter.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/Widgets/MacWidgetLinkRoute.h"

namespace LinkRouteTests {
using namespace tev;
using namespace tev::coordtest;

using Route = MacWidgetLinkRoute;
using Kind = MacWidgetLinkRoute::Kind;

TEST(MacWidgetLinkRoute, Grammar)
{
    const Calendar calendar(*TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")), Locale(QStringLiteral("en_US")));
    const Date today = *calendar.date(2026, 3, 10);
    const Date march14 = *calendar.date(2026, 3, 14);
    const QString id = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const Uuid uuid = *Uuid::fromString(id);
    const std::vector<std::pair<QString, std::optional<Route>>> cases{
        {"tev://todos", Route{Kind::calendarDay, today, {}}},
        {"TEV://TODOS/day/2026-03-14", Route{Kind::calendarDay, march14, {}}},
        {"tevdev://todos/day/2026-02-30", Route{Kind::calendarDay, today, {}}}, // no such day
        {"tev://todos/day/2026-3-14", Route{Kind::calendarDay, today, {}}},
        {"tev://todos/day/2026-03-14/x", Route{Kind::calendarDay, today, {}}},
        {"tev://todos/new", std::nullopt},
        {"tev://habits/new", Route{Kind::newHabit, {}, {}}},
        {"tev://habits/" + id.toLower(), Route{Kind::habit, {}, uuid}},
        {"tev://habits/not-an-id", Route{Kind::habitsToday, {}, {}}},
        {"tev://habits", Route{Kind::habitsToday, {}, {}}},
        {"tev://goal/" + id, Route{Kind::goal, {}, uuid}},
        {"tev://goal", std::nullopt},
        {"tev://goals/new", Route{Kind::newGoal, {}, {}}},
        {"tev://goals", std::nullopt},
        {"tev://countdowns/new", Route{Kind::newCountdown, {}, {}}},
        {"tev://countdowns", std::nullopt},
        {"tev://notes", Route{Kind::notes, {}, {}}},
        {"tev://notes/new", std::nullopt},
        {"tev://notes/x", std::nullopt},
        {"tev://journal/new", std::nullopt},
        {"other://todos", std::nullopt},
        {"tev:todos", std::nullopt},
    };
    for (const auto& [link, route] : cases)
        EXPECT_EQ(Route::parse(link, today, QStringLiteral("tevdev"), calendar), route) << link.toStdString();
}

struct Links : CoordFixture {
    MacNavModel nav;
    bool sheetUp = false;
    int beeps = 0;
    int checks = 0;
    bool updaterReady = true;
    std::unique_ptr<AppLinkRouter> router;

    AppCoordinator& ready()
    {
        signIn(QStringLiteral("a@example.com"));
        AppCoordinator& c = make();
        c.loadAllData();
        c.setIsCheckingSession(false);
        nav.mainWindowHoldsSheet = [this] { return sheetUp; };
        nav.setShellIsUp(true);
        AppLinkRouter::Hooks hooks;
        hooks.updaterCanCheck = [this] { return updaterReady; };
        hooks.checkForUpdates = [this] { ++checks; };
        hooks.beep = [this] { ++beeps; };
        hooks.scheme = [] { return QStringLiteral("tevdev"); };
        router = std::make_unique<AppLinkRouter>(c, nav, hooks);
        return c;
    }
};

TEST_F(Links, UpdateWidgetAndOtherLinks)
{
    AppCoordinator& c = ready();
    router->openURL(QStringLiteral("tevdev://update"));
    updaterReady = false;
    router->openURL(QStringLiteral("tev://UPDATE"));
    EXPECT_EQ(checks, 1); // a busy or unconfigured updater does nothing

    router->openURL(QStringLiteral("tev://notes"));
    spin(5);
    EXPECT_EQ(nav.place(), MacPlace::notes);
    // An unknown habit opens today's habits.
    router->openURL(QStringLiteral("tev://habits/") + Uuid::create().uuidString());
    spin(5);
    EXPECT_EQ(nav.place(), MacPlace::habitsToday);

    // Not a widget route: the coordinator's deep link.
    router->openURL(QStringLiteral("tev://journal"));
    EXPECT_EQ(c.selectedTab(), 4);
    EXPECT_TRUE(c.requestJournalWrite());

    // A sheet up: a beep and nothing else.
    sheetUp = true;
    router->openURL(QStringLiteral("tev://notes"));
    spin(5);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(nav.place(), MacPlace::habitsToday);
    EXPECT_EQ(checks, 1);
}

} // namespace LinkRouteTests
