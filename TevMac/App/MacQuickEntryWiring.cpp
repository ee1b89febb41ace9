#include "TevMac/App/MacQuickEntryWiring.h"

#include "Platform/Desktop/DesktopWindows.h"
#include "Platform/Desktop/GlobalKeyGrab.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacQuickEntryHotKey.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Store/LockSettings.h"

#include <QWindow>

namespace tev {

MacQuickEntryController::Dependencies macQuickEntryDependencies(TevMacApp& app)
{
    AppServices& services = app.services();
    MacQuickEntryController::Dependencies deps;
    deps.plan.todos = &services.todos();
    deps.plan.dayOrder = &services.dayOrder();
    deps.plan.calendar = &app.calendar();
    deps.plan.reloadContent = [&services] { services.coordinator().reloadContent(); };
    // Its new to-dos undo from the main window, like the page's own.
    deps.mainUndoManager = [&app] { return &app.undoManager(); };
    MacNavigation* navigation = &services.navigation();
    deps.isRefused = [navigation] {
        const MacNavContext& context = navigation->model().context();
        return context.isAppLocked() || context.isTabLocked(LockableTab::today) || !context.hasCompletedOnboarding();
    };
    deps.mainWindowHoldsSheet = [navigation] { return windowHoldsSheet(navigation->mainWindow().window()); };
    deps.showMainWindow = [navigation] { navigation->mainWindow().show(); };
    deps.activatePanel = [navigation](QWidget* panel) {
        panel->activateWindow();
        if (QWindow* window = panel->windowHandle()) {
            DesktopWindows::showOnAllWorkspaces(window);
            // The hot key's own time lets the window manager hand over the keyboard without
            // raising the main window.
            DesktopWindows::activate(window, navigation->hotKey().grab().lastPressTime());
        }
    };
    return deps;
}

} // namespace tev
