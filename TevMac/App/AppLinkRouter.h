#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/MacPlace.h"
#include "TevMac/Widgets/MacWidgetLinkRoute.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

namespace tev {

class AppCoordinator;
class MacNavModel;

// Where a link opened into the app goes: the update link starts a quiet update check, a
// widget link of the app's scheme moves the window itself (after the launch), and every other
// link goes to the coordinator's deep links. Main thread.
class AppLinkRouter {
public:
    struct Hooks {
        // The updater: whether it is configured and can check now; the quiet check.
        std::function<bool()> updaterCanCheck;
        std::function<void()> checkForUpdates;
        // Default: the application's beep.
        std::function<void()> beep;
        // Whether the app lock keeps a section's pages shut; none: nothing is locked.
        std::function<bool(MacRailItem)> isSectionLocked;
        // The reselect action of the focused pane (back to today), when one publishes it.
        std::function<std::function<void()>()> dayNavigation;
        // Default: the configured scheme and the open day of now.
        std::function<QString()> scheme;
        std::function<Date()> openDay;
    };

    AppLinkRouter(AppCoordinator& coordinator, MacNavModel& navigation, Hooks hooks = {});

    // `link` as received: its host is read from the text, not from a parsed URL.
    void openURL(const QString& link);
    // Waits for the launch, then moves the window; unstructured, nothing keeps it.
    QCoro::Task<> applyWidgetRoute(MacWidgetLinkRoute route);

private:
    QPointer<AppCoordinator> m_coordinator;
    QPointer<MacNavModel> m_navigation;
    Hooks m_hooks;
};

} // namespace tev
