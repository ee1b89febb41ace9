#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Calendar/MacTimelineDays.h"
#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Calendar/MacTimelineSearchRule.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/MacCalendarRequestHooks.h"
#include "TevMac/Day/MacDayPageHead.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Kit/MacRewindDays.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacRewindFindActions.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QVBoxLayout;

namespace tev {

class MacAnalyticsScreenReporter;
class MacGoToTodayPill;
class MacOpenDayClock;
class MacOpenDayObserver;

class MacRewindFigures;
class MacRewindPanel;
class MacRewindResultsScroll;
class MacRewindWheel;
class MacTimelineJumper;
class MacTimelinePlanColumn;
class MacTimelineResultRow;
class MacTimelineTurn;
class SleepClock;

// The navigation model's one-shot requests as the Timeline takes them, and what it leaves there.
// A day request outside the wheel's reach stays set for the Day page, so it is read and cleared
// apart.
struct MacTimelinePaneNav : MacCalendarRequestHooks {
    std::function<std::optional<Date>()> calendarDayRequest = [] { return std::optional<Date>(); };
    std::function<void()> clearCalendarDayRequest = [] {};
    // Opens the Day page on a day, with a to-do to select there.
    std::function<void(Date day, std::optional<Uuid> todo)> openDayPage = [](Date, std::optional<Uuid>) {};
    // Moves the window to the Day page, leaving the requests as they are.
    std::function<void()> goToDayPage = [] {};
};

// The Calendar's Timeline page: one day's plan beside a wheel of days. Turning the wheel moves
// a needle from day to day; the plan follows once the wheel rests. Beside the wheel, a search
// over the timeline's to-dos and events and running figures of what was done. It owns no data:
// days come from the timeline store, the needle and the plan day from its turn.
class MacCalendarTimelinePane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MacPlanActions::Dependencies actions;
        MacDayPlanDriver::Dependencies list;
        MacDayPlanList::Config listConfig;
        // The still picture of the needle's day while the wheel turns: its card and tip.
        MacTimelinePlanPreview::Config preview;
        MacTimelinePaneNav nav;
        MacTimelineStore* store = nullptr; // none: the shared store
        std::function<std::vector<Todo>()> todos = [] { return std::vector<Todo>(); };
        std::function<int()> todosRevision = [] { return 0; };
        std::function<std::optional<Date>()> birthday = [] { return std::optional<Date>(); };
        // Whether an all-day event copied into several calendars is listed once.
        std::function<bool()> hidesDuplicateAllDayEvents = [] { return true; };
        std::function<Date()> openDay;                      // default: the current open day
        std::function<void(std::function<void()>)> post;    // default: the next turn of the loop
        std::function<bool()> voiceOverRunning;             // default: assistive technology is on
        SleepClock* sleepClock = nullptr;                   // none: the process's
        MacOpenDayClock* openDayClock = nullptr;            // none: the shared one
    };

    explicit MacCalendarTimelinePane(Dependencies deps, QWidget* parent = nullptr);
    ~MacCalendarTimelinePane() override;

    // ---- What the page shows
    Date openDay() const { return m_openDay; }
    Date needleDay() const;
    Date planDay() const;
    bool needleIsOnOpenDay() const;
    QString dayTitle() const;
    QString dateLine() const;
    std::optional<MacTimelineReach> reach() const { return m_reach; }
    const MacRewindDays& days() const { return m_days; }
    int refreshToken() const { return m_refreshToken; }
    bool entryRequested() const { return m_entryRequested; }
    bool entryAtRest() const { return m_entryAtRest; }
    bool isTurning() const { return m_wheelTurning || m_jumpHeld; }
    const std::vector<MacTimelineSearchResult>& results() const { return m_results; }
    std::optional<QString> chosenResult() const { return m_chosenResult; }
    bool poolIsRead() const { return m_searchPool.has_value(); }
    QString query() const;
    MacDayNavigationActions dayNavigation();
    MacRewindFindActions findActions();

    MacTimelineTurn& turn() { return *m_turn; }
    MacTimelineJumper& jumper() { return *m_jumper; }
    MacRewindWheel& wheel() { return *m_wheel; }
    MacRewindPanel& panel() { return *m_panel; }
    MacDayPlanModel& planModel() { return *m_model; }
    MacDayPlanList& list() { return *m_list; }
    MacPageHeader* header() const { return m_header; }
    MacPlanHeadDrop* headDrop() const { return m_headDrop; }
    MacGoToTodayPill* todayPill() const { return m_todayPill; }
    MacTimelinePlanColumn* planColumn() const { return m_planColumn; }
    QWidget* resultsList() const;

    // ---- Moves
    void turnTo(Date day, bool announce, bool fromJumper);
    void stepDays(int days);
    void goToToday();
    void escapeFromWheel();
    bool returnOnWheel();
    void jumpPlannedDay(bool forward);
    bool handleJumpKey(QKeyEvent* event);
    void setPhase(MacRewindWheelPhase phase);

    // ---- Lifecycle and requests
    void appear();
    void disappear();
    void consumeNavRequests();
    void handleOpenDayChange();
    void reanchorAfterTimeZoneChange(Date newOpenDay);
    // The planner's to-dos changed (a new revision).
    void todosChanged();
    // The Go menu's Go to Date…: the date popover under the head.
    void goToDate();

    // ---- Search
    void setQuery(const QString& query);
    void focusSearch();
    void enterResults();
    void moveChoice(int step);
    void goToResult(const MacTimelineSearchResult& hit);
    void closeSearch();
    std::optional<QString> resultsAnchorID() const;

    // ---- Voice
    void announceDay(Date day);

signals:
    void navigationChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacTimelineStore& store() const;
    Date openDayNow() const { return m_deps.openDay(); }
    void applyReach(const MacTimelineReach& reach);
    void widenReach(const MacTimelineReach& computed);
    void publishLensDay();
    void publishValues();
    void withdrawValues();
    void wireJumper();
    void setJumpHeld(bool held);
    void updateTurning();
    void needleMoved();
    void planMoved();
    // `needleMoved`: the needle came to another day (the words may cross-fade).
    void configureHeader(bool needleMoved = false);
    void refreshFigures();
    void refreshWheel();
    void startPoolRead();
    void dropPool();
    void refreshResults();
    void rebuildResultRows();
    void searchFocusChanged(bool focused);
    void queryChanged(const QString& query);
    bool resultsKey(QKeyEvent* event);
    void passEntries();
    void focusWheelSoon();

    Dependencies m_deps;
    QPointer<MacTimelineStore> m_store;
    std::unique_ptr<MacRightClickSelector> m_rightClicks;
    std::unique_ptr<MacDayPlanModel> m_model;
    MacTimelineTurn* m_turn = nullptr;
    MacTimelineJumper* m_jumper = nullptr;
    Date m_openDay;
    TimeZone m_knownTimeZone;
    std::optional<MacTimelineReach> m_reach;
    MacRewindDays m_days;
    bool m_wheelTurning = false;
    bool m_jumpHeld = false;
    int m_refreshToken = 0;
    bool m_entryRequested = false;
    bool m_eventEntryRequested = false;
    bool m_entryAtRest = false;
    bool m_eventEntryAtRest = false;
    bool m_goingToDate = false;
    bool m_holding = false;
    bool m_appearing = false;
    bool m_searchFocused = false;
    std::optional<std::vector<CalendarEventSnapshot>> m_searchPool;
    std::shared_ptr<bool> m_poolRead; // the running read's cancel flag
    std::vector<MacTimelineSearchResult> m_results;
    std::optional<QString> m_chosenResult;

    QVBoxLayout* m_layout = nullptr;
    QPointer<MacPageHeader> m_header;
    QPointer<MacPlanHeadDrop> m_headDrop;
    MacTimelinePlanColumn* m_planColumn = nullptr;
    MacDayPlanList* m_list = nullptr;
    MacRewindPanel* m_panel = nullptr;
    MacRewindFigures* m_figures = nullptr;
    MacRewindResultsScroll* m_resultsScroll = nullptr;
    QWidget* m_resultsContent = nullptr;
    std::vector<MacTimelineResultRow*> m_hitRows; // the rows of the hits, in list order
    MacRewindWheel* m_wheel = nullptr;
    MacGoToTodayPill* m_todayPill = nullptr;
    MacOpenDayObserver* m_observer = nullptr;
    MacAnalyticsScreenReporter* m_searchScreen = nullptr;
};

} // namespace tev
