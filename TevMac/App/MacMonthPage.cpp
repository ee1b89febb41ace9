#include "TevMac/App/MacMonthPage.h"

#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacCalendarPageWiring.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacCalendarMonthPane.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/MacWindowColumns.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace tev {

QWidget* makeMacMonthPage(TevMacApp& app, QWidget* parent)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacNavModel* nav = &services.navigation().model();

    MacCalendarPageWiring wiring(app);
    MacCalendarMonthPane::Dependencies deps;
    deps.actions = wiring.actions();
    deps.model.calendar = &app.calendar();
    deps.model.eventStates = &services.eventStates();
    deps.model.todos = [coordinator] { return coordinator->todos(); };
    deps.model.repeatCarriers = [coordinator] { return coordinator->repeatPlan().carriers; };
    deps.model.appDefaults = &appDefaults();
    QPointer<MacNavModel> heldNav(nav);
    deps.openDayPage = [heldNav](Date day) {
        if (heldNav)
            heldNav->openCalendarDay(day);
    };
    deps.takeQuickAddTodoRequest = [nav = heldNav] {
        if (!nav || !nav->quickAddTodoRequested())
            return false;
        nav->setQuickAddTodoRequested(false);
        return true;
    };
    deps.takeNewEventRequest = [nav = heldNav] {
        if (!nav || !nav->newEventRequested())
            return false;
        nav->setNewEventRequested(false);
        return true;
    };
    deps.windowFacts = wiring.rowWindowFacts();
    deps.scrollPaging = &app.scrollPaging();
    deps.timelineStore = app.timelineStoreHooks();
    MacTimelineStore* timeline = &app.timelineStore();
    deps.stills = MacMonthStills::Source::of(*timeline);
    deps.todosRevision = [coordinator] { return coordinator->todosRevision(); };
    deps.trail = &services.plannerTrail();
    deps.hasLoadedInitialData = [coordinator] { return coordinator->hasLoadedInitialData(); };
    deps.openDayClock = &services.openDayClock();
    auto* pane = new MacCalendarMonthPane(std::move(deps));
    const auto finished = wiring.finish(pane, pane->actions(), parent, [page = QPointer<MacCalendarMonthPane>(pane)] {
        if (page && page->isVisible())
            page->setFocus(Qt::OtherFocusReason);
    });

    // What changes elsewhere shows at once.
    MacMonthPaneModel* model = &pane->model();
    QObject::connect(coordinator, &AppCoordinator::todosChanged, model, &MacMonthPaneModel::refreshTodos);
    QObject::connect(coordinator, &AppCoordinator::repeatPlanChanged, model, &MacMonthPaneModel::rebuildCells);
    QObject::connect(coordinator, &AppCoordinator::todosRevisionChanged, pane,
                     [pane, coordinator] { pane->setTodosRevision(coordinator->todosRevision()); });
    QObject::connect(coordinator, &AppCoordinator::hasLoadedInitialDataChanged, pane, [pane] { pane->loadedChanged(); });
    QObject::connect(timeline, &MacTimelineStore::generationChanged, pane, [pane] { pane->previewsChanged(); });

    // New To-Do, New Event and Go to Date reach the page while it shows; requests raised before
    // it showed are taken when it does.
    QObject::connect(nav, &MacNavModel::changed, pane, [pane, nav](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (!pane->isVisible() || nav->place() != MacPlace::calendarMonth)
            return;
        if (field == F::quickAddTodoRequested || field == F::newEventRequested || field == F::place)
            pane->takeRequests();
        else if (field == F::goToDateTick)
            pane->goToDate();
    });
    return finished.layer;
}

} // namespace tev
