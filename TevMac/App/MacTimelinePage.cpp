#include "TevMac/App/MacTimelinePage.h"

#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacCalendarTimelinePane.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Kit/MacRewindScrollRouting.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Store/CalendarPreferences.h"
#include "TevMac/Store/EventKitManager.h"

#include "TevMac/App/MacCalendarPageWiring.h"
#include <QPointer>

namespace tev {

namespace {

MacTimelinePaneNav timelinePageNav(MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    MacTimelinePaneNav out;
    out.calendarDayRequest = [nav]() -> std::optional<Date> { return nav ? nav->calendarDayRequest() : std::nullopt; };
    out.clearCalendarDayRequest = [nav] {
        if (nav)
            nav->setCalendarDayRequest(std::nullopt);
    };
    macFillCalendarRequestHooks(out, model);
    out.openDayPage = [nav](Date day, std::optional<Uuid> todo) {
        if (!nav)
            return;
        nav->setCalendarDayRequest(day);
        if (todo)
            nav->setCalendarSelectionRequest(todo->toQUuid());
        nav->go(MacPlace::calendarToday);
    };
    out.goToDayPage = [nav] {
        if (nav)
            nav->go(MacPlace::calendarToday);
    };
    return out;
}

} // namespace

QWidget* makeMacTimelinePage(TevMacApp& app, QWidget* parent)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacNavModel& model = services.navigation().model();

    // The Timeline has no burst layer: its plan actions' bursts go nowhere.
    const MacCalendarPageWiring wiring(app);
    MacCalendarTimelinePane::Dependencies deps;
    deps.actions = wiring.actions();
    deps.list = wiring.planList();
    deps.listConfig = wiring.listConfig();
    deps.preview = wiring.planPreview();
    deps.nav = timelinePageNav(model);
    deps.todos = [coordinator] { return coordinator->todos(); };
    deps.todosRevision = [coordinator] { return coordinator->todosRevision(); };
    deps.hidesDuplicateAllDayEvents = [] { return hidesDuplicateAllDayEvents(appDefaults()); };
    deps.openDayClock = &services.openDayClock();

    auto* pane = new MacCalendarTimelinePane(std::move(deps), parent);
    pane->planModel().actions().setUndoManager(&app.undoManager());
    MacPlanDialogs* dialogs = makePlanDialogs(services, pane->planModel().actions(), pane, app.undoManager());
    dialogs->focusAfterClose = [list = QPointer<MacDayPlanList>(&pane->list())] {
        if (list && list->isVisible())
            list->setFocus(Qt::OtherFocusReason);
    };

    // A window showing a sheet gives the wheel no new gesture.
    MacRewindScrollMonitor::shared().windowHoldsSheet = [](QWidget* window) { return windowHoldsSheet(window); };

    QObject::connect(coordinator, &AppCoordinator::todosChanged, pane, [pane] { pane->todosChanged(); });
    QObject::connect(&model, &MacNavModel::changed, pane, [pane, nav = &model](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (!pane->isVisible())
            return;
        if (field == F::calendarDayRequest || field == F::quickAddTodoRequested || field == F::newEventRequested)
            pane->consumeNavRequests();
        else if (field == F::goToDateTick && nav->place() == MacPlace::calendarTimeline)
            pane->goToDate();
    });
    return pane;
}

void macWarmTimelineStore(TevMacApp& app)
{
    AppCoordinator* coordinator = &app.services().coordinator();
    const auto warm = [coordinator] {
        if (coordinator->hasLoadedInitialData())
            if (MacTimelineStore* store = MacTimelineStore::shared())
                store->warm(coordinator->sharedTodos(), coordinator->todosRevision());
    };
    QObject::connect(coordinator, &AppCoordinator::hasLoadedInitialDataChanged, coordinator, warm);
    warm();
    // The calendar pages' heads keep room for the widest Timeline title.
    MacDayTitleHooks hooks;
    hooks.widestTimelineTitle = [] { return widestPhrase(timelineDistancePhrases()); };
    setMacDayTitleHooks(std::move(hooks));
}

} // namespace tev
