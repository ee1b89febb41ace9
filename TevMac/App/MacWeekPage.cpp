#include "TevMac/App/MacWeekPage.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacCalendarPageWiring.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/Day/TodoStreak.h"
#include "TevMac/Models/MacWeekStartSignal.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacCalendarWeekPane.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacPlanEventEditor.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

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
    MacNavModel* nav = &services.navigation().model();
    deps.openDayPage = [nav](Date day) {
        nav->setCalendarDayRequest(Calendar::current().startOfDay(day));
        nav->go(MacPlace::calendarToday);
    };
    deps.run = [coordinator, clock = &services.openDayClock()](const Todo& todo, Date day) -> std::optional<int> {
        const auto run = todoStreak(todo, day, coordinator->repeatRuns(), coordinator->repeatPlan(),
                                    Clock::current().now(), clock->boundaryHour());
        return run ? std::optional<int>(int(*run)) : std::nullopt;
    };
    deps.windowFacts = wiring.rowWindowFacts();
    deps.scrollPaging = &app.scrollPaging();
    deps.timelineStore = app.timelineStoreHooks();
    MacTimelineStore* timeline = &app.timelineStore();
    deps.dayPreview = [timeline](Date day) { return timeline->dayPreview(day); };
    deps.todosRevision = [coordinator] { return coordinator->todosRevision(); };
    deps.trail = &services.plannerTrail();
    deps.hasLoadedInitialData = [coordinator] { return coordinator->hasLoadedInitialData(); };
    deps.openDayClock = &services.openDayClock();
    auto* pane = new MacCalendarWeekPane(std::move(deps));
    const auto finished = wiring.finish(pane, pane->actions(), parent, [page = QPointer<MacCalendarWeekPane>(pane)] {
        if (page && page->isVisible())
            page->setFocus(Qt::OtherFocusReason);
    });

    QObject::connect(coordinator, &AppCoordinator::todosChanged, pane, [pane] { pane->model().resolveWeek(); });
    QObject::connect(coordinator, &AppCoordinator::todosRevisionChanged, pane,
                     [pane, coordinator] { pane->setTodosRevision(coordinator->todosRevision()); });
    QObject::connect(timeline, &MacTimelineStore::generationChanged, pane, [pane] { pane->previewsChanged(); });
    QObject::connect(coordinator, &AppCoordinator::repeatRunsChanged, pane, [pane] { pane->model().resolveWeek(); });

    // New To-Do, New Event and Go to Date reach the page while it shows; requests raised before
    // it showed are taken when it does.
    const auto takeRequests = [pane, nav] {
        if (!pane->isVisible() || nav->place() != MacPlace::calendarWeek)
            return;
        if (nav->quickAddTodoRequested()) {
            nav->setQuickAddTodoRequested(false);
            pane->newTodoRequested();
        }
        if (nav->newEventRequested()) {
            nav->setNewEventRequested(false);
            pane->newEventRequested();
        }
    };
    QObject::connect(nav, &MacNavModel::changed, pane, [pane, nav, takeRequests](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (field == F::quickAddTodoRequested || field == F::newEventRequested || field == F::place)
            takeRequests();
        else if (field == F::goToDateTick && pane->isVisible() && nav->place() == MacPlace::calendarWeek)
            pane->goToDate();
    });
    QTimer::singleShot(0, pane, takeRequests);
    // A new first weekday keeps the open day (or the shown week's middle) in view.
    QObject::connect(&MacWeekStartSignal::shared(), &MacWeekStartSignal::weekStartChanged, pane,
                     [pane] { pane->realignWeekStart(); });
    return finished.layer;
}

} // namespace tev
