#include "TevMac/App/AppLinkRouter.h"

#include "Platform/Foundation/BuildConfiguration.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/Store/OpenDay.h"

#include <QApplication>
#include <QUrl>
#include <algorithm>

namespace tev {

AppLinkRouter::AppLinkRouter(AppCoordinator& coordinator, MacNavModel& navigation, Hooks hooks)
    : m_coordinator(&coordinator), m_navigation(&navigation), m_hooks(std::move(hooks))
{
    if (!m_hooks.beep)
        m_hooks.beep = [] { QApplication::beep(); };
    if (!m_hooks.scheme)
        m_hooks.scheme = [] { return customURLScheme(); };
    if (!m_hooks.openDay)
        m_hooks.openDay = [] { return currentOpenDay(); };
}

namespace {

// The window moves only while shell commands are live and no sheet is up.
bool linkRouterCanMove(const MacNavModel* navigation)
{
    if (!navigation || !navigation->shellCommandsAreLive())
        return false;
    return !(navigation->mainWindowHoldsSheet && navigation->mainWindowHoldsSheet());
}

} // namespace

void AppLinkRouter::openURL(const QString& link)
{
    if (!m_coordinator || !m_navigation)
        return;
    const QUrl url(link);
    const QString scheme = m_hooks.scheme();
    if (isUpdateURL(url, scheme)) {
        if (m_hooks.updaterCanCheck && m_hooks.updaterCanCheck() && m_hooks.checkForUpdates)
            m_hooks.checkForUpdates();
        return;
    }
    if (!isAppNavigationURL(url, scheme)) {
        m_coordinator->handleDeepLink(link);
        return;
    }
    if (!m_navigation->shellCommandsAreLive())
        return;
    if (m_navigation->mainWindowHoldsSheet && m_navigation->mainWindowHoldsSheet()) {
        m_hooks.beep();
        return;
    }
    m_navigation->leaveSettings();
    if (const auto route = MacWidgetLinkRoute::parse(link, m_hooks.openDay(), scheme, Calendar::current()))
        applyWidgetRoute(*route);
    else
        m_coordinator->handleDeepLink(link);
}

QCoro::Task<> AppLinkRouter::applyWidgetRoute(MacWidgetLinkRoute route)
{
    // Held by value: the router may be gone when the launch ends.
    QPointer<AppCoordinator> coordinator = m_coordinator;
    QPointer<MacNavModel> navigation = m_navigation;
    const Hooks hooks = m_hooks;
    const std::function<void()> reselect = hooks.dayNavigation ? hooks.dayNavigation() : std::function<void()>();
    if (coordinator) {
        auto launched = coordinator->awaitLaunchTask();
        co_await std::move(launched);
    }
    const auto canMove = [&navigation] { return linkRouterCanMove(navigation.data()); };
    const auto sectionLocked = [&hooks](MacRailItem item) { return hooks.isSectionLocked && hooks.isSectionLocked(item); };
    if (!coordinator || !canMove())
        co_return;
    MacNavModel& nav = *navigation;
    using Kind = MacWidgetLinkRoute::Kind;
    switch (route.kind) {
    case Kind::calendarDay:
        nav.openCalendarDay(*route.day);
        break;
    case Kind::habit: {
        const auto& habits = coordinator->habits();
        const auto found = std::find_if(habits.begin(), habits.end(), [&](const Habit& h) { return h.id == *route.id; });
        if (found == habits.end()) {
            nav.go(MacPlace::habitsToday);
            break;
        }
        const bool archivedPage = found->isArchived || !found->isQuitHabit();
        if (!canMove())
            break;
        nav.go(archivedPage ? MacPlace::habitsArchived : MacPlace::habitsToday);
        if (!sectionLocked(MacRailItem::habits))
            nav.setHabitSelectionRequest(route.id->toQUuid());
        break;
    }
    case Kind::goal: {
        const auto& goals = coordinator->goals();
        const auto found = std::find_if(goals.begin(), goals.end(), [&](const Goal& g) { return g.id == *route.id; });
        if (found == goals.end()) {
            nav.go(MacPlace::goals);
            break;
        }
        if (!canMove())
            break;
        nav.go(found->isCompleted ? MacPlace::goalsCompleted : MacPlace::goals);
        if (!sectionLocked(MacRailItem::goals)) {
            nav.setGoalsColumnRequest(found->kind);
            nav.setGoalSelectionRequest(route.id->toQUuid());
        }
        break;
    }
    case Kind::habitsToday:
        if (nav.place() == MacPlace::habitsToday)
            nav.goToRailItem(MacRailItem::habits, reselect);
        else
            nav.go(MacPlace::habitsToday);
        break;
    case Kind::notes:
        nav.go(MacPlace::notes);
        break;
    case Kind::newHabit:
        nav.requestNewHabit();
        break;
    case Kind::newGoal:
        nav.requestNewGoal();
        break;
    case Kind::newCountdown:
        nav.requestNewCountdown();
        break;
    }
}

} // namespace tev
