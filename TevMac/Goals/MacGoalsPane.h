#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Goals/MacGoalCard.h"
#include "TevMac/Goals/MacGoalEditorRule.h"
#include "TevMac/Goals/MacGoalSubjectRule.h"
#include "TevMac/Goals/MacGoalsSheetOrder.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/Models/Goal.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QKeyEvent;
class QMenu;
class QVBoxLayout;

namespace tev {

class CoreDataManager;
class GoalRepository;
class MacGoalsColumn;
class MacGoalsColumnView;
class MacGoalsRoadNavigator;
class UserDefaults;
class MacPageHeader;
class MacPageLayout;
class PlannerTrail;
class MacAnalyticsScreenReporter;
class TabFactsReporter;
struct TabFacts;
class MacSheet;
class UndoManager;

// What the Goals page presents in its one sheet slot: a goal's card or the goal editor.
using MacGoalsCardRequest = std::variant<MacGoalCardRequest, MacGoalEditorRequest>;

// The Goals page's hooks over the navigation model: the place (list or History), the column
// in front, the one-shot requests and whether shell commands may run.
struct MacGoalsPaneNav {
    std::function<bool()> inHistory;
    // Goes to the History place (true) or the list (false).
    std::function<void(bool)> showHistory;
    std::function<GoalKind()> goalsFrontColumn;
    std::function<void(GoalKind)> setGoalsFrontColumn;
    // The pending column request, cleared as it is taken.
    std::function<std::optional<GoalKind>()> takeColumnRequest;
    // The quick-add flag of a kind, cleared as it is taken (true when it was set).
    std::function<bool(GoalKind)> takeQuickAdd;
    std::function<bool()> shellCommandsAreLive;
    std::function<bool()> mainWindowHoldsSheet;
    std::function<void()> requestNewGoal;
    std::function<void()> requestNewCountdown;
};

// The page the shell shows for the goal places: the column in front (goals or countdowns, as
// a list of cards under the road, or its History of rows), and over it at most one sheet (a
// goal's card or the editor). The page writes no goal: what a sheet reports becomes an order
// queued for the column of its kind.
class MacGoalsPane : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::vector<Goal>()> goals;
        std::function<bool()> hasLoadedInitialData;
        UndoManager* undo = nullptr;
        // Presents a sheet over `host` through the quit guard; `onDismiss` runs once it has gone
        // (unset: the kit's presenter).
        std::function<void(QWidget* host, MacSheet* sheet, std::function<void()> onDismiss)> presentSheet;
        // The analytics trail: a screen shown (and whether a person opened it); used only
        // without a trail, which reports the sheets' screens itself.
        std::function<void(const QString& screen, bool opened)> trackScreen;
        std::function<void(const QString& event, const QVariantMap& properties)> track;
        std::function<void()> beep;
        std::function<void(const QString&)> announce;
        std::function<void()> reload;
        std::function<void()> refreshWidgets;
        MacGoalViewsContext views;
        // The store the columns write to; without it orders stay queued.
        GoalRepository* store = nullptr;
        CoreDataManager* manager = nullptr;
        // Asks the delete question over the page; unset: a window-modal message box.
        std::function<bool(const QString& title)> confirmDelete;
        std::function<QVariantMap(GoalKind)> createdProperties;
        std::function<void(const Uuid&)> burst;
        // Runs `then` after a wait on the sleep clock; unset: a single-shot timer.
        std::function<void(double seconds, std::function<void()> then)> after;
        // The moment for type-to-select; unset: the clock's.
        std::function<Date()> now;
        // Where the tip cards' flags are kept; unset: the standard defaults.
        UserDefaults* defaults = nullptr;
        // The first-run front door was the page itself (tips show only then).
        std::function<bool()> frontDoorIsPage = [] { return true; };
        // Whether a completion notice shows over the list.
        std::function<void(bool)> celebrationChanged;
        // Where the page's tab facts go; none: not reported.
        PlannerTrail* trail = nullptr;
    };

    MacGoalsPane(Dependencies deps, MacGoalsPaneNav nav, QWidget* parent = nullptr);
    ~MacGoalsPane() override;

    // ---- State
    GoalKind shown() const { return m_shown; }
    bool inHistory() const;
    MacGoalSelection selection(GoalKind kind) const;
    void setSelection(GoalKind kind, const MacGoalSelection& selection);
    std::vector<Uuid> rowIds() const;
    std::optional<Goal> goal(const Uuid& id, GoalKind kind) const;
    int pageDayToken() const { return m_pageDayToken; }
    Date openDay() const;

    // ---- Columns and places
    void showColumn(GoalKind kind);
    void toggleHistory();
    // The navigation model changed: the column request, the quick-add flags, the place.
    void navigationChanged();
    // The coordinator's goals changed.
    void goalsChanged();
    void openDayChanged();

    // ---- Orders
    void enqueue(const MacGoalsSheetOrder::Act& act, GoalKind kind);
    void enqueueForShown(const MacGoalsSheetOrder::Act& act) { enqueue(act, m_shown); }
    std::vector<MacGoalsSheetOrder> takeOrders(GoalKind kind);
    std::vector<Uuid> pendingOrders(GoalKind kind) const;
    const std::vector<MacGoalsSheetOrder>& orders() const { return m_orders; }
    // The list column of a kind (none without a store).
    MacGoalsColumn* column(GoalKind kind) const;
    // The column in front carries out its kind's queued orders, in queue order.
    void carryOutOrders();
    // Where completion bursts go (the page's layer is made around the page).
    void setBurst(std::function<void(const Uuid&)> burst) { m_deps.burst = std::move(burst); }
    // The list's keys: arrows (Shift extends, Ctrl goes to an end), Home/End, Left/Right
    // between the columns, Return opens the lead goal's card (its editor while its page shows
    // beside the list), Space completes or reopens the selection, Delete asks to delete it,
    // Select All, Escape takes the notice down, then the selection, then leaves History, and
    // typed letters select the first row whose title starts with them. Answers whether the key
    // was used.
    bool handleListKey(const QKeyEvent& event);
    // A click on a row, and a right click (which keeps a selection that holds the row).
    void select(const Uuid& id, MacRowClick click);
    void selectOnRightClick(const Uuid& id);
    // The row menu of a goal (also its accessibility actions): "Edit…", the completion command,
    // "Change the Day…", "Add a Note" (open goals), "Delete…".
    void fillItemMenu(const Uuid& id, QMenu* menu);
    // The Item menu's commands over the lead goal; none without one.
    std::optional<MacItemActions> itemActions() const;
    void addNote(const Uuid& id);
    // The goal's own page stands beside the list.
    bool besidePage() const { return m_besidePage; }
    void setBesidePage(bool beside);
    bool tipIsDismissed(GoalKind kind) const;
    void dismissTip();
    std::optional<Uuid> dateRequestId() const { return m_dateRequestId; }
    std::optional<Uuid> whenRequestId() const { return m_whenRequestId; }
    // Takes the orders of `kind` out of `queue` (changed in place), in queue order; the
    // others stay in theirs.
    static std::vector<MacGoalsSheetOrder> takeOrders(std::vector<MacGoalsSheetOrder>& queue, GoalKind kind);
    static std::vector<MacGoalsSheetOrder> removeOrders(GoalKind kind, std::vector<MacGoalsSheetOrder>& queue);

    // ---- Sheets
    void present(const MacGoalsCardRequest& request, GoalKind kind);
    // The card or editor for a request, wired to the page.
    MacSheet* sheetContent(const MacGoalsCardRequest& request);
    void closeSheet();
    void closeSheet(std::function<void()> then);
    void sheetClosed();
    void openEditor(const Uuid& id, GoalKind kind);
    void openCard(const Uuid& id, GoalKind kind, bool writesNote);
    void createFromEditor(const QString& title, Date day);
    void saveFromEditor(const Goal& goal, std::optional<QString> title, std::optional<Date> day);
    const std::optional<MacGoalsCardRequest>& presented() const { return m_editor; }
    GoalKind editorKind() const { return m_editorKind; }
    MacSheet* presentedSheet() const { return m_sheet; }

    // ---- Views
    MacGoalsColumnView* view() const { return m_view; }
    // The column head: the two names and the History switch.
    QWidget* chooser() const { return m_chooser; }
    MacPageLayout* pageLayout() const { return m_page; }
    // What stands beside the list: the chosen goal's page, the set page, or nothing.
    QWidget* companionPage() const { return m_companionPage; }
    // The name of what stands beside the list: the goal's title, the set's title; none.
    std::optional<QString> companionName() const;
    // What the analytics tab "goals" reports of the page; none in History or before the first
    // load.
    std::optional<TabFacts> tabFacts() const;
    MacGoalsRoadNavigator* road() const;
    std::optional<Uuid> lifted() const { return m_lifted; }

    // ---- Words kept across the app lock
    // The page's own: the goal's page beside the list while its notes pad holds words.
    std::optional<MacKeptCardWords> keptWords() const;
    const QString& keepToken() const { return m_keepToken; }
    void setPadHoldsWords(bool holds);
    // Shows again what the lock kept of this section: the goal's page, or an editor with its
    // words. Nothing while a sheet is up.
    void restoreKeptCard();

signals:
    void ordersChanged();
    void sheetChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshNotice();
    void refreshCompanion();
    void publishItemActions();
    void keepSelectionInRows();
    void focusList();
    bool moveSelection(int step);
    bool selectEnd(bool last);
    bool typeToSelect(const QKeyEvent& event);
    MacGoalsColumn* makeColumn(GoalKind kind);
    void configureHeader();
    void orderTabs();
    void reportKeptWords();

    Dependencies m_deps;
    MacGoalsPaneNav m_nav;
    GoalKind m_shown = GoalKind::goal;
    QHash<GoalKind, MacGoalSelection> m_selections;
    std::vector<MacGoalsSheetOrder> m_orders;
    std::optional<MacGoalsCardRequest> m_editor;
    GoalKind m_editorKind = GoalKind::goal;
    std::function<void()> m_afterEditorCloses;
    QPointer<MacSheet> m_sheet;
    int m_pageDayToken = 0;
    std::optional<Uuid> m_lifted;
    std::optional<Uuid> m_dateRequestId;
    std::optional<Uuid> m_whenRequestId;
    std::optional<Uuid> m_pageWhenRequestId;
    bool m_lastInHistory = false;
    MacGoalsColumn* m_goalsColumn = nullptr;
    MacGoalsColumn* m_countdownsColumn = nullptr;
    bool m_carryingOut = false;

    bool m_besidePage = false;
    std::optional<MacTypeToSelectBuffer> m_typeBuffer;
    MacPublishedItemActions m_itemMenu;
    bool m_padHoldsWords = false;
    QString m_keepToken;
    QString m_editorKeepToken;

    QVBoxLayout* m_layout;
    MacPageHeader* m_header = nullptr;
    QWidget* m_chooser = nullptr;
    QWidget* m_listHalf = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    MacPageLayout* m_page = nullptr;
    QPointer<QWidget> m_companion;
    QPointer<QWidget> m_companionPage;
    TabFactsReporter* m_tabFacts = nullptr;
    MacAnalyticsScreenReporter* m_historyScreen = nullptr;
    MacGoalsColumnView* m_view;
};

} // namespace tev
