#include "TevMac/App/MacCalendarPageWiring.h"

#include "Platform/Async/SleepClock.h"
#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppPlanActions.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/FrontDoor.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Day/MacPlanEditorHost.h"
#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Models/CivilDay.h"
#include "TevMac/Store/DayOrderStore.h"
#include "TevMac/Store/EventKitManager.h"

#include <QApplication>
#include <QWindow>

namespace tev {

MacCalendarPageWiring::MacCalendarPageWiring(TevMacApp& app)
    : m_app(app), m_layer(std::make_shared<QPointer<MacTileBurstLayer>>())
{
}

MacPlanActions::Dependencies MacCalendarPageWiring::actions() const
{
    MacPlanActions::Dependencies deps = planActionsDependencies(m_app.services());
    deps.calendar = &m_app.calendar();
    // A new event without calendar access asks for it first (or sends the person to Settings).
    deps.requestCalendarAccess = [eventKit = &m_app.calendar()](std::function<void()> then) {
        requestCalendarAccess(*eventKit, std::move(then));
    };
    deps.burst = [layer = m_layer](const QString& itemId, Date day) {
        MacTileBurstLayer* shown = *layer;
        if (!shown)
            return;
        shown->center().burst(MacTileBurstKey{itemId, civilDay(day)});
    };
    return deps;
}

MacDayPlanDriver::Dependencies MacCalendarPageWiring::planList() const
{
    AppServices& services = m_app.services();
    AppCoordinator* coordinator = &services.coordinator();
    MacDayPlanDriver::Dependencies list;
    list.dayOrder = &services.dayOrder();
    list.eventStates = &services.eventStates();
    list.calendar = &m_app.calendar();
    list.todos = [coordinator] { return coordinator->todos(); };
    list.todosOnDay = [coordinator](Date day, const Calendar& calendar) {
        return DayOrderStore::todos(day, coordinator->todos(), calendar);
    };
    list.appDefaults = &appDefaults();
    // Each counter only moves forward, so their sum moves whenever one does.
    list.generation = [coordinator, store = &services.store()] {
        return qint64(quint64(coordinator->todosRevision()) + quint64(store->localContentGeneration())
                      + quint64(store->eventStateGeneration()));
    };
    return list;
}

MacDayPlanList::Config MacCalendarPageWiring::listConfig() const
{
    MacDayPlanList::Config config;
    config.defaults = &appDefaults();
    config.frontDoorIsPage = [] { return currentFrontDoor() == FrontDoor::page; };
    return config;
}

MacTimelinePlanPreview::Config MacCalendarPageWiring::planPreview() const
{
    MacTimelinePlanPreview::Config preview;
    preview.calendar = &m_app.calendar();
    preview.defaults = &appDefaults();
    preview.frontDoorIsPage = [] { return currentFrontDoor() == FrontDoor::page; };
    preview.boundaryHour = [clock = &m_app.services().openDayClock()] { return clock->boundaryHour(); };
    return preview;
}

MacRowWindowFacts MacCalendarPageWiring::rowWindowFacts() const
{
    MacRowWindowFacts facts;
    MacWindowColumns* columns = &m_app.services().navigation().columns();
    facts.sidebarPeeks = [columns](QWindow*) { return columns->isPeekingSidebar(); };
    facts.holdsSheet = [](QWindow* window) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return windowHoldsSheet(top);
        return false;
    };
    return facts;
}

MacCalendarPageWiring::Finished MacCalendarPageWiring::finish(QWidget* pane, MacPlanActions& actions, QWidget* parent,
                                                              std::function<void()> focusAfterClose)
{
    Finished out;
    out.layer = new MacTileBurstLayer(pane, defaultSleepClock(), parent);
    *m_layer = out.layer;
    // The to-do and event pop-ups open over the page; their steps go on the main window's undo
    // manager.
    out.dialogs = makePlanDialogs(m_app.services(), actions, pane, m_app.undoManager());
    out.dialogs->focusAfterClose = std::move(focusAfterClose);
    return out;
}

} // namespace tev
