#include "TevMac/App/MacWeekPage.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacCalendarPageWiring.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacCalendarWeekPane.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacPlanEventEditor.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"

namespace tev {

QWidget* makeMacWeekPage(TevMacApp& app, QWidget* parent)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();

    MacCalendarPageWiring wiring(app);
    MacCalendarWeekPane::Dependencies deps;
    deps.actions = wiring.actions();
    deps.model.dayOrder = &services.dayOrder();
    deps.model.eventStates = &services.eventStates();
    deps.model.calendar = &app.calendar();
    deps.model.todos = [coordinator] { return coordinator->todos(); };
    deps.model.appDefaults = &appDefaults();
    auto* pane = new MacCalendarWeekPane(std::move(deps));
    const auto finished = wiring.finish(pane, pane->actions(), parent, [page = QPointer<MacCalendarWeekPane>(pane)] {
        if (page && page->isVisible())
            page->setFocus(Qt::OtherFocusReason);
    });

    QObject::connect(coordinator, &AppCoordinator::todosChanged, pane, [pane] { pane->model().resolveWeek(); });
    return finished.layer;
}

} // namespace tev
