#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Day/MacCalendarRequestHooks.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/MacRowClicks.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tev {

class MacPlanDialogs;
class MacTileBurstLayer;
class TevMacApp;

// What every Calendar page (Day, Week, Month, Timeline) wires the same way around its pane:
// its own plan actions over the app's stores with the calendar, the access request and the
// completion bursts of the page's burst layer; then the layer over the pane and the to-do and
// event pop-ups over the page on the main window's undo manager.
class MacCalendarPageWiring {
public:
    explicit MacCalendarPageWiring(TevMacApp& app);

    // The pane's plan actions' neighbours; bursts reach the layer made by `finish`.
    MacPlanActions::Dependencies actions() const;

    // What a day's plan list (Day, Timeline) reads: the day order, the event states, the
    // calendar, the planner's to-dos and the application's defaults.
    MacDayPlanDriver::Dependencies planList() const;
    // The list's settings: the application's defaults, and first-run tips only to an install that
    // came in straight onto the page.
    MacDayPlanList::Config listConfig() const;
    // A still picture of a day's plan as the Timeline draws it, on the same terms as the list.
    MacTimelinePlanPreview::Config planPreview() const;

    // What the row monitors ask of the application window: the peeking sidebar's band and
    // whether a window holds a sheet.
    MacRowWindowFacts rowWindowFacts() const;

    struct Finished {
        MacTileBurstLayer* layer = nullptr; // the page as the shell shows it
        MacPlanDialogs* dialogs = nullptr;
    };
    // Wraps `pane` in the burst layer (parented to `parent`) and shows the pop-ups of `actions`
    // over the pane; a closed pop-up hands the keyboard to `focusAfterClose`.
    Finished finish(QWidget* pane, MacPlanActions& actions, QWidget* parent, std::function<void()> focusAfterClose);

private:
    TevMacApp& m_app;
    std::shared_ptr<QPointer<MacTileBurstLayer>> m_layer;
};

// Fills the request hooks a day-showing Calendar page (Day, Timeline) reads from the navigation
// the same way: each take answers the pending request once and clears it; the one-day lens day
// is written back; the head's creators raise their requests. The navigation is held weakly.
inline void macFillCalendarRequestHooks(MacCalendarRequestHooks& out, MacNavModel& model)
{
    QPointer<MacNavModel> nav(&model);
    out.takeCalendarSelectionRequest = [nav]() -> std::optional<Uuid> {
        if (!nav || !nav->calendarSelectionRequest())
            return std::nullopt;
        const QUuid id = *nav->calendarSelectionRequest();
        nav->setCalendarSelectionRequest(std::nullopt);
        return Uuid::fromQUuid(id);
    };
    out.takeQuickAddTodoRequest = [nav] {
        if (!nav || !nav->quickAddTodoRequested())
            return false;
        nav->setQuickAddTodoRequested(false);
        return true;
    };
    out.takeNewEventRequest = [nav] {
        if (!nav || !nav->newEventRequested())
            return false;
        nav->setNewEventRequested(false);
        return true;
    };
    out.takeOneDayHandoff = [nav]() -> std::optional<std::pair<Date, Date>> {
        if (!nav || !nav->oneDayHandoff)
            return std::nullopt;
        const MacOneDayLensDay handoff = *std::exchange(nav->oneDayHandoff, std::nullopt);
        return std::make_pair(handoff.day, handoff.openDay);
    };
    out.setOneDayLensDay = [nav](Date day, Date openDay) {
        if (nav)
            nav->oneDayLensDay = MacOneDayLensDay {day, openDay};
    };
    out.requestNewTodo = [nav] {
        if (nav)
            nav->requestNewTodo();
    };
    out.requestNewEvent = [nav] {
        if (nav)
            nav->requestNewEvent();
    };
}

} // namespace tev
