#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacMonthPaneModel.h"
#include "TevMac/Calendar/MacMonthStills.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace tev {

class MacCalendarAskCard;
class MacMonthCellState;
class MacMonthLensGrid;
class MacOpenDayClock;
class MacOpenDayObserver;
class MacPageHeader;
class MacScrollPagingMonitor;
class SleepClock;
class TabFactsReporter;

// The Calendar's Month page: the settled month's live cells over the page model, stills of the
// months a turn passes, the connect-calendar card over the grid, a day's list opened in place,
// drops on days, and the keys and Go menu commands that move the chosen day and the page.
// Everything it shows comes from its model; every change goes through its own plan actions.
class MacCalendarMonthPane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MacPlanActions::Dependencies actions;
        // The model's neighbours; its plan actions are the pane's. `todos` is required.
        MacMonthPaneModel::Dependencies model;
        // Shows the Day page on a day (the navigation model's day request, then the place).
        std::function<void(Date)> openDayPage = [](Date) {};
        // Each take answers a pending request of the menus or the Quick Entry once and clears it.
        std::function<bool()> takeQuickAddTodoRequest = [] { return false; };
        std::function<bool()> takeNewEventRequest = [] { return false; };
        // Whether the pointer is over the peeking sidebar and whether a window holds a sheet:
        // no line drag starts there.
        MacRowWindowFacts windowFacts;
        // Trackpad swipes and wheel bursts over the grid turn the month; none: no such paging.
        MacScrollPagingMonitor* scrollPaging = nullptr;
        // The timeline store, held warm over the shown grid while the page shows; none: no hold.
        std::optional<MacTimelineStoreHold::Store> timelineStore;
        // The previews the stills of the months a turn passes are drawn from; none: blank stills.
        std::optional<MacMonthStills::Source> stills;
        std::function<int()> todosRevision = [] { return 0; };
        // What the page shows, for the analytics trail; facts wait for the planner's first load.
        PlannerTrail* trail = nullptr;
        std::function<bool()> hasLoadedInitialData = [] { return true; };
        // The open day's watch: none takes the shared clock and the process's sleep clock.
        MacOpenDayClock* openDayClock = nullptr;
        SleepClock* sleepClock = nullptr;
    };

    explicit MacCalendarMonthPane(Dependencies deps, QWidget* parent = nullptr);
    ~MacCalendarMonthPane() override;

    MacPlanActions& actions() const { return *m_actions; }
    MacMonthPaneModel& model() const { return *m_model; }
    MacPageHeader* header() const { return m_header; }
    MacMonthLensGrid* grid() const { return m_grid; }
    MacCalendarAskCard* askCard() const { return m_ask; }
    // The Go to Date popup while it is open.
    QWidget* goToDatePopup() const { return m_goTo; }

    // The navigation model's requests, answered while the page shows (and on show).
    void takeRequests();
    // The Go to Date command: the date popover under the paging controls.
    void goToDate();
    // What the page shows for the trail: none before the planner's first load or while the
    // settled month is not read yet.
    std::optional<TabFacts> monthTabFacts() const;
    // The planner's first load finished (facts may start).
    void loadedChanged();
    // The planner's to-dos changed: the held store takes them.
    void setTodosRevision(int revision);
    // The timeline store's previews changed: the stills draw again.
    void previewsChanged();
    // The days the timeline store is held over: the settled month's grid.
    std::pair<Date, Date> heldDays() const;

    // A dropped plan row moves to `day` (on the next turn); text becomes to-dos on it.
    bool dropRow(const QString& text, Date day);
    bool dropText(const QString& text, Date day);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Calendar calendarOf() const { return m_model->calendar(); }
    bool selectMonthEdge(bool last);
    void openDay(Date day);
    void newTodo(Date day);
    void newEvent(Date day);
    void openDayMayHaveChanged();
    bool isOnToday() const;
    // The month's paging, as the head's controls and the Go menu call it.
    MacPagingActions paging() const;
    void publishFocusedValues();
    void withdrawFocusedValues();
    MacMonthDayEntries still(Date month);
    MacMonthCellHost host();
    void refresh();
    void refreshFacts();

    Dependencies m_deps;
    MacPlanActions* m_actions = nullptr;
    MacMonthCellState* m_state = nullptr;
    MacRowDragLift* m_lift = nullptr;
    MacMonthPaneModel* m_model = nullptr;
    MacPageHeader* m_header = nullptr;
    MacCalendarAskCard* m_ask = nullptr;
    MacMonthLensGrid* m_grid = nullptr;
    MacTimelineStoreHold* m_hold = nullptr;
    TabFactsReporter* m_facts = nullptr;
    MacOpenDayObserver* m_openDayWatch = nullptr;
    QPointer<QWidget> m_goTo;
    MacMonthStills m_stills;
};

} // namespace tev
