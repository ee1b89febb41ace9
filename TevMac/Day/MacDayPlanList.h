#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanModel.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/PlannerTrail.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QMenu;
class QVBoxLayout;
class QPropertyAnimation;

namespace tev {

class EventKitManager;
class MacAllDayChips;
class MacCalendarAskCard;
class MacDropIndicator;
class MacLazyRows;
class MacPlanRow;
class MacRowDragLift;
class TabFactsReporter;
class UserDefaults;

// The Day page's list: the day's to-dos and calendar occurrences as numbered rows in stored
// order, the tip card, the all-day chips, the events kept apart on ink and the empty-day line.
// It takes the keyboard (arrows, Home, End, Escape, Return, Space, Ctrl+A, Delete, typing),
// dropped text and dragged rows; the model and every change stay with the driver.
class MacDayPlanList final : public QScrollArea {
    Q_OBJECT
public:
    struct Config {
        // The application's defaults (tip card, duplicate chips); none: the standard ones.
        UserDefaults* defaults = nullptr;
        // The day-boundary hour; default: the stored late-checkout hour.
        std::function<int()> boundaryHour;
        bool startsAtTopOnNewDay = true;
        // Whether the tip may show at all (the first-run flow's front door is the page).
        std::function<bool()> frontDoorIsPage = [] { return true; };
        bool reduceMotion = false;
        // The trail the list's facts go to, under the view name ("day", "timeline"); no trail
        // or no name: the list reports nothing.
        PlannerTrail* trail = nullptr;
        std::optional<QString> trailView;
        // Whether the coordinator has loaded the planner content once.
        std::function<bool()> hasLoadedInitialData = [] { return true; };
        // The window's right-click selector; none: right-clicks select nothing first.
        MacRightClickSelector* rightClicks = nullptr;
    };

    MacDayPlanList(MacDayPlanModel& model, MacDayPlanDriver::Dependencies deps, Config config, QWidget* parent = nullptr);
    ~MacDayPlanList() override;

    MacDayPlanDriver& driver() { return *m_driver; }
    MacDayPlanModel& model() { return m_model; }
    void setDay(Date day);
    Date day() const { return m_driver->day(); }
    // A list that is not live postpones its refreshes and hides from assistive technology.
    void setLive(bool live);
    bool isLive() const { return m_driver->isLive(); }
    void setRowsAreThePagesDay(bool rowsAreThePagesDay) { m_rowsArePagesDay = rowsAreThePagesDay; }
    // Starts a new to-do on the shown day through the plan actions' editor request.
    void startEntry();
    void startEventEntry();
    void scrollToHead();

    // The Item menu's actions on the selection; none without a selection.
    std::optional<MacItemActions> itemActions();

    bool tipIsHidden() const;
    void dismissTip();
    bool showsNothing() const;
    // What the list shows, for the analytics trail; none when it reports nothing.
    std::optional<TabFacts> trailFacts() const;
    MacCalendarAskCard* askCard() const;
    QWidget* textDropIndicator() const;
    const MacRowFrameStore& rowFrames() const { return m_rowFrames; }
    // The plan's rows: only those within reach of the viewport exist, reused as it scrolls
    // and as days change.
    MacLazyRows& planRows() const { return *m_planRows; }
    // The context menus: a row's (its selection's when it is in a group) and the paper's.
    void fillRowMenu(QMenu* menu, const DayItem& item);
    void fillPaperMenu(QMenu* menu);
    // Shows a context menu at a global point; default: QMenu::exec. Tests replace it.
    std::function<void(QMenu*, QPoint)> showMenu;
    // The row showing the item; none when the item is a plan row out of reach of the view.
    MacPlanRow* rowFor(const QString& key) const;
    // Reads the runs of the rows in reach again (the planner's runs changed).
    void refreshRuns();
    // Reads the day again unless nothing it draws on changed since the last read; the rows
    // are built again when what they show apart from the items (the tip) changed.
    void rereadIfChanged();
    QWidget* emptyState() const;
    QWidget* tipCard() const { return m_tip; }
    // Now, for the empty-day line; tests step it.
    std::function<Date()> now;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // Brings the built rows up to date in place when the same items stand in the same places.
    bool refreshInPlace();
    QString builtFacts() const;
    void refreshSelection();
    void selectRow(const QString& key, MacRowClick click);
    bool handleArrow(QKeyEvent* event, int step);
    std::optional<MacRowDropTarget> rowTargetAt(QPoint viewportPoint) const;
    void scrollToLead();
    void setTextDropTargeted(bool on);
    // While live, the window's Item menu acts on this list's selection.
    void publishItemActions();
    void publishTrailFacts();
    void placeTextDropLine();
    // A click reaching the list through the right-click selector (a string key, else nothing).
    void rowHit(const QVariant& id);
    void selectKey(const QString& key);
    // A row of the list, its callbacks reading the item it shows when they run.
    MacPlanRow* makeRow(const DayItem& item, QWidget* parent);
    void bindPlanRow(MacPlanRow* row, int index);
    void releasePlanRow(MacPlanRow* row);
    int measurePlanRow(int index, int width);
    // A plan row's drag handle: it carries the row's selection group as it stands now.
    void setPlanDragHandle(MacPlanRow* row);

    MacDayPlanModel& m_model;
    Config m_config;
    EventKitManager* m_calendar = nullptr;
    std::unique_ptr<MacDayPlanDriver> m_driver;
    std::unique_ptr<MacRowDragLift> m_lift;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    // Rows on show: the pinned rows and the plan rows within reach.
    std::map<QString, QPointer<MacPlanRow>> m_rows;
    MacLazyRows* m_planRows = nullptr;
    // A row never shown that measures the plan's items.
    MacPlanRow* m_measureRow = nullptr;
    QHash<QString, int> m_numbers;
    // What the last build drew: the listed items and the facts around them.
    std::vector<DayItem> m_builtPinned;
    std::vector<DayItem> m_builtPlan;
    QString m_builtFacts;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_tip;
    QPointer<QWidget> m_dropStrip;
    MacDropIndicator* m_dropLine = nullptr;
    QPointer<MacCalendarAskCard> m_ask;
    MacRowFrameStore m_rowFrames;
    TabFactsReporter* m_trailReporter = nullptr;
    QPointer<QPropertyAnimation> m_scroll;
    bool m_rowsArePagesDay = true;
    bool m_textDropTargeted = false;
};

} // namespace tev
