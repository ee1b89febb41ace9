#include "TevMac/App/MacTodayPage.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Calendar/VdirCalendarStore.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacCalendarPageWiring.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacEventEditor.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Day/MacPlanEventEditor.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Day/MacTodayPane.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacTodoEditor.h"
#include "TevMac/Day/TodoStreak.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace tev {

namespace {

MacTodayPaneNav todayPageNav(MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    MacTodayPaneNav out;
    out.takeCalendarDayRequest = [nav]() -> std::optional<Date> {
        if (!nav)
            return std::nullopt;
        const auto day = nav->calendarDayRequest();
        nav->setCalendarDayRequest(std::nullopt);
        return day;
    };
    macFillCalendarRequestHooks(out, model);
    return out;
}

} // namespace

QWidget* makeMacTodayPage(TevMacApp& app, QWidget* parent, MacTodayPane** paneOut)
{
    AppServices& services = app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacNavModel& model = services.navigation().model();

    MacCalendarPageWiring wiring(app);
    MacTodayPane::Dependencies deps;
    deps.actions = wiring.actions();
    deps.list = wiring.planList();
    deps.list.run = [coordinator, clock = &services.openDayClock()](const Todo& todo, Date day) -> std::optional<int> {
        const auto run = todoStreak(todo, day, coordinator->repeatRuns(), coordinator->repeatPlan(),
                                    Clock::current().now(), clock->boundaryHour());
        return run ? std::optional<int>(int(*run)) : std::nullopt;
    };
    deps.listConfig = wiring.listConfig();
    deps.events = MacDayEventSource::of(app.calendar(), app.calendarStore());
    deps.todoDueDates = [coordinator] {
        std::vector<Date> days;
        for (const Todo& todo : coordinator->todos())
            days.push_back(todo.dueDate);
        return days;
    };
    // The neighbouring days' stills are the timeline's pictures of those days, read from the
    // shared timeline store the page holds while it is on screen.
    if (MacTimelineStore* timeline = MacTimelineStore::shared()) {
        deps.still = [still = wiring.planPreview(), timeline = QPointer<MacTimelineStore>(timeline)](Date day, QSize size) -> QWidget* {
            if (!timeline)
                return nullptr;
            auto* preview = new MacTimelinePlanPreview(still);
            preview->resize(size);
            preview->follow(MacTimelinePreviewSource::of(*timeline), day);
            return preview;
        };
        deps.timelineStore = app.timelineStoreHooks();
        deps.todosRevision = [coordinator] { return coordinator->todosRevision(); };
    }
    deps.nav = todayPageNav(model);
    deps.openDayClock = &services.openDayClock();
    // Trackpad swipes and wheel bursts over the day turn its pages.
    deps.scrollPaging = &app.scrollPaging();

    auto* pane = new MacTodayPane(std::move(deps));
    // A closed pop-up gives the keyboard back to where it was; when that is gone (its row was
    // made again), to the list.
    const auto finished = wiring.finish(pane, pane->planModel().actions(), parent,
                                        [list = QPointer<MacDayPlanList>(&pane->list())] {
                                            if (list && list->isVisible())
                                                list->setFocus(Qt::OtherFocusReason);
                                        });
    MacTileBurstLayer* layer = finished.layer;

    // The planner content is loaded with the launch and changed by others (Quick Entry, sync):
    // the list reads it again whenever it changes.
    QObject::connect(coordinator, &AppCoordinator::todosChanged, pane, [pane] {
        pane->todosChanged();
        pane->list().driver().reload();
        pane->companion().refreshTodoDays();
    });
    // Runs are counted after the to-dos arrive; the rows take them when they are.
    QObject::connect(coordinator, &AppCoordinator::repeatRunsChanged, pane, [pane] { pane->list().refreshRuns(); });
    pane->companion().watchAccess(app.calendar());

    // Requests raised while the page is up reach it at once; otherwise it takes them on showing.
    QObject::connect(&model, &MacNavModel::changed, pane, [pane, nav = &model](MacNavModel::Field field) {
        using F = MacNavModel::Field;
        if (!pane->isVisible())
            return;
        if (field == F::calendarDayRequest || field == F::quickAddTodoRequested || field == F::newEventRequested)
            pane->takeNavigationRequests();
        else if (field == F::goToDateTick && nav->place() == MacPlace::calendarToday)
            pane->goToDate();
    });
    if (paneOut)
        *paneOut = pane;
    return layer;
}

} // namespace tev
