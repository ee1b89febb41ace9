#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacCalendarRequestHooks.h"
#include "TevMac/Day/MacDayCompanion.h"
#include "TevMac/Day/MacDayPageHead.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanList.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tev {

class MacOpenDayClock;
class MacOpenDayObserver;
class MacPageCarousel;
class MacPageLayout;
class MacScrollPagingMonitor;
class SleepClock;

// The requests the Day pane takes from the navigation model: the calendar ones, and the day to
// show, read and cleared at once.
struct MacTodayPaneNav : MacCalendarRequestHooks {
    std::function<std::optional<Date>()> takeCalendarDayRequest = [] { return std::optional<Date>(); };
};

// The Calendar's day page: the head naming the day with its date line and paging, the day's
// plan list in a carousel, and the months column beside it. It keeps the shown day in step with
// the open day and takes the navigation model's requests; the list and its model do the reading
// and writing.
class MacTodayPane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MacPlanActions::Dependencies actions;
        MacDayPlanDriver::Dependencies list;
        MacDayPlanList::Config listConfig;
        // The months column's dots.
        MacDayEventSource events;
        std::function<std::vector<Date>()> todoDueDates;
        std::function<std::optional<Date>()> birthday = [] { return std::optional<Date>(); };
        MacTodayPaneNav nav;
        MacScrollPagingMonitor* scrollPaging = nullptr; // none: no trackpad paging
        MacOpenDayClock* openDayClock = nullptr;        // none: the shared one
        SleepClock* sleepClock = nullptr;               // none: the process's
        // The open day now; default: the current open day.
        std::function<Date()> openDay;
        // Deferred steps (list focus); default: the next turn of the event loop.
        std::function<void(std::function<void()>)> post;
        // Makes the still of a neighbouring day the carousel slides past, at the list's size;
        // none (or none made): the day's to-dos as read-only rows.
        std::function<QWidget*(Date day, QSize size)> still;
        // Holds the calendar timeline store over the days around the shown one while the page
        // is on screen, for the stills; none: no hold.
        std::optional<MacTimelineStoreHold::Store> timelineStore;
        // The coordinator's to-do revision the hold hands on.
        std::function<int()> todosRevision = [] { return 0; };
    };

    explicit MacTodayPane(Dependencies deps, QWidget* parent = nullptr);
    ~MacTodayPane() override;

    Date selectedDate() const { return m_selectedDate; }
    Date liveDay() const { return m_liveDay; }
    Date knownOpenDay() const { return m_knownOpenDay; }
    int refreshToken() const { return m_refreshToken; }
    int headRequest() const { return m_headRequest; }
    bool entryRequested() const { return m_entryRequested; }
    bool eventEntryRequested() const { return m_eventEntryRequested; }
    bool goingToDate() const { return m_goingToDate; }
    MacDayPlanModel& planModel() { return *m_model; }
    MacDayPlanList& list() { return *m_list; }
    // The months column's knowledge (its dots are read again when the to-dos change).
    MacDayCompanion& companion() { return *m_companion; }
    MacPageHeader* header() const { return m_header; }
    MacDayNavigationActions dayNavigation();
    QString title() const;
    QString dateLine() const;

    void shiftDay(int days);
    void goToToday();
    void pick(Date day);
    void pickFromPopover(Date day);
    void appear();
    void reconcileOpenDay();
    void takeNavigationRequests();
    // The Go to Date… command.
    void goToDate();
    // The head as a drop zone for plan rows: the first row not dragged, none while no drag
    // would change the order; a drop asks the list to move the row's group to the top.
    std::optional<MacRowDropTarget> headDropTarget() const;
    bool dropRowOnHead(const QString& key);
    // The carousel settled on `day`.
    void setLiveDay(Date day);
    // The planner's to-dos changed: the timeline store the page holds reads them again.
    void todosChanged();
    MacTimelineStoreHold* timelineHold() const { return m_timelineHold; }

signals:
    void selectedDateChanged();
    void navigationChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Reread { always, ifChanged };
    void reconcileOpenDay(Reread reread);
    void withdrawDayNavigation();
    void setSelectedDate(Date day);
    void publishLensDay();
    void focusListSoon();
    void configureHeader();
    void passEntries();
    QWidget* makeStill(QDate page);
    Date openDayNow() const { return m_deps.openDay(); }

    Dependencies m_deps;
    std::unique_ptr<MacRightClickSelector> m_rightClicks;
    std::unique_ptr<MacDayPlanModel> m_model;
    std::unique_ptr<MacDayCompanionPlan> m_companionPlan;
    std::unique_ptr<MacDayCompanion> m_companion;
    Date m_selectedDate;
    Date m_liveDay;
    Date m_knownOpenDay;
    int m_refreshToken = 0;
    int m_headRequest = 0;
    bool m_entryRequested = false;
    bool m_eventEntryRequested = false;
    bool m_goingToDate = false;
    bool m_appeared = false;
    // A still drew the day's to-dos itself (no still from the dependencies): it is made again
    // when the to-dos change.
    bool m_madeOwnStill = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<MacPageHeader> m_header;
    QPointer<MacPlanHeadDrop> m_headDrop;
    MacDayPlanList* m_list = nullptr;
    MacPageCarousel* m_carousel = nullptr;
    MacPageLayout* m_page = nullptr;
    MacOpenDayObserver* m_observer = nullptr;
    MacTimelineStoreHold* m_timelineHold = nullptr;
};

} // namespace tev
