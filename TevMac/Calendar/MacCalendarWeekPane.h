#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacCalendarWeekModel.h"
#include "TevMac/Calendar/MacPlanCardDrop.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QVBoxLayout;
class QScrollArea;

namespace tev {

class MacCalendarAskCard;
class MacOpenDayClock;
class MacOpenDayObserver;
class MacPageCarousel;
class MacPageHeader;
class SleepClock;
class MacScrollPagingMonitor;
class MacWeekCard;
class MacWeekRow;
struct MacItemActions;

// The Week page of the Calendar: the head with the week's name, its range (a click on it
// changes the week) and the paging controls, and one card per day of the loaded week with its
// all-day pills and its numbered rows on the page's paper. Rows are selected, completed, opened,
// dragged to another card or moved through the day picker; cards take dropped rows and text;
// keys walk the rows and the days. Everything it knows comes from its model; every change goes
// through the model's plan actions.
class MacCalendarWeekPane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MacPlanActions::Dependencies actions;
        MacCalendarWeekModel::Dependencies model;
        // The open day (the late-checkout hour considered); default: the store's rule.
        std::function<Date()> openDay;
        // Shows the Day page on a day (the navigation model's day request, then the place).
        std::function<void(Date)> openDayPage;
        // A repeating to-do's run on a day, for its row.
        std::function<std::optional<int>(const Todo&, Date)> run;
        // Whether the pointer is over the peeking sidebar and whether a window holds a sheet:
        // no row drag starts there.
        MacRowWindowFacts windowFacts;
        // Trackpad swipes and wheel bursts over the cards turn the week; none: no such paging.
        MacScrollPagingMonitor* scrollPaging = nullptr;
        // The timeline store, held warm over the shown week and the ones beside it while the
        // page shows; none: no hold.
        std::optional<MacTimelineStoreHold::Store> timelineStore;
        // The timeline store's still picture of a day, drawn on the neighbouring weeks while
        // the page turns; none: the still cards show their heads only.
        std::function<MacTimelineDayPreview(Date)> dayPreview;
        std::function<int()> todosRevision = [] { return 0; };
        // What the page shows, for the analytics trail; facts wait for the planner's first load.
        PlannerTrail* trail = nullptr;
        std::function<bool()> hasLoadedInitialData = [] { return true; };
        // What tells the page that the open day turned (the late-checkout hour, a wake);
        // none: the shared clock and the process's sleep clock.
        MacOpenDayClock* openDayClock = nullptr;
        SleepClock* sleepClock = nullptr;
    };

    explicit MacCalendarWeekPane(Dependencies deps, QWidget* parent = nullptr);
    ~MacCalendarWeekPane() override;

    MacPlanActions& actions() const { return *m_actions; }
    MacCalendarWeekModel& model() const { return *m_model; }
    MacPageHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Shows the week holding `day` (realigned to the week's first day).
    void showWeekOf(Date day);
    // Pages by whole weeks (-1 previous, +1 next).
    void stepWeek(int weeks);
    void goToThisWeek();
    bool isShowingOpenWeek() const;
    // The week's paging, as the head's controls and the Go menu call it.
    MacPagingActions paging();
    // The week-start setting changed: keeps the open day (or the shown week's middle) in view.
    void realignWeekStart();
    // The open day may have turned: a page that showed the old open week shows the new one;
    // one on another week stays there and reads its events again. Today's card follows.
    void weekOpenDayChanged();
    // The connect-calendar card over the cards; it shows while calendar access was never
    // answered and the person has not put it away.
    MacCalendarAskCard* askCard() const { return m_ask; }
    // Opens the "Change the week" popover of the head.
    void goToDate();
    // Cards per row for a pane `width` points wide: seven when they fit, else four.
    static int cardsPerRow(int width);
    // The minimum heights of `rows` card rows filling `pageHeight`: 140 for every row but the
    // last, which stretches to the page's foot (never below 140); one row takes the page.
    static std::vector<int> rowMinimumHeights(int rows, int pageHeight, const std::vector<int>& measured);

    // The day new items go to: the selected row's, else the open day in the shown week, else
    // the week's first day.
    Date newItemDay() const;
    // A card's drop: a row from another day moves to `day`, text becomes to-dos on it.
    bool dropOnCard(const MacPlanCardDrop& drop, Date day);
    // The navigation model's requests, answered while the page shows.
    void newTodoRequested();
    void newEventRequested();

    // What the page shows for the trail: none before the planner's first load or while a new
    // week is loading.
    std::optional<TabFacts> weekTabFacts() const;
    // The days the timeline store is held over: the week before the shown one to the week after.
    std::pair<Date, Date> heldDays() const;
    // The planner's to-dos changed: the held store takes them.
    void setTodosRevision(int revision);
    // The item actions of the selected row (the Item menu), none without one.
    std::optional<MacItemActions> selectedItemActions();
    // The card of a day and the row of an occurrence on screen.
    MacWeekCard* card(Date day) const;
    MacWeekRow* row(const MacPlanOccurrence& occurrence) const;
    // The cards' drop wash: the day whose card a drag is over.
    std::optional<Date> dropDay() const { return m_dropDay; }
    MacRowDragLift& dragLift() const { return *m_lift; }

    // The strip the weeks turn through: its live page is the card grid, its neighbours still
    // grids of the weeks beside it.
    MacPageCarousel* carousel() const { return m_carousel; }
    // The week a step of `step` weeks from the week starting `page`; none for no step.
    std::optional<Date> neighbourWeek(Date page, int step) const;
    // Whether the still of the week starting `page` would look as the live grid does: every
    // day loaded, its events known to the store, and the same rows, all-day events and runs.
    bool weekIsOneDrawing(Date page) const;
    // The timeline store's previews changed: the still weeks draw again.
    void previewsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildHeader();
    void rebuildCards();
    void applyRowMinimums();
    void refreshSelection();
    void refreshCarrying();
    void publishFocusedValues();
    void refreshHold();
    void refreshFacts();
    void withdrawFocusedValues();
    void selectAndFocus(const MacPlanOccurrence& occurrence);
    void scrollToOpenDay();
    QWidget* makeStillWeek(QDate page);
    void fillStillWeek(QWidget* still, QDate page);
    MacWeekRow* makeRow(const MacWeekDay& day, const DayItem& item, const std::optional<QString>& icon);

    // The keys.
    bool selectFirstRowOfWeek();
    bool moveSelectionInDay(int step);
    bool moveSelectionAcrossDays(int step);
    bool selectDayEdge(bool toEnd);
    bool toggleSelectedCompletion();
    bool openSelectedItem();
    void deleteSelectedItem();

    Dependencies m_deps;
    MacPlanActions* m_actions = nullptr;
    MacCalendarWeekModel* m_model = nullptr;
    MacPageHeader* m_header = nullptr;
    MacCalendarAskCard* m_ask = nullptr;
    MacOpenDayObserver* m_openDayObserver = nullptr;
    QScrollArea* m_scroll = nullptr;
    MacPageCarousel* m_carousel = nullptr;
    QWidget* m_grid = nullptr;
    QVBoxLayout* m_gridLayout = nullptr;
    std::unique_ptr<MacRowDragLift> m_lift;
    MacTimelineStoreHold* m_hold = nullptr;
    class TabFactsReporter* m_facts = nullptr;
    std::map<Date, QPointer<MacWeekCard>> m_cards;
    QHash<MacPlanOccurrence, QPointer<MacWeekRow>> m_rows;
    std::vector<std::vector<QPointer<MacWeekCard>>> m_cardRows;
    std::optional<Date> m_dropDay;
    Date m_knownOpenDay;
    int m_perRow = 7;
    bool m_scrollPending = false;
};

} // namespace tev
