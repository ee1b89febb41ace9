#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/MacEnvironment.h"

#include <QKeySequence>
#include <functional>

class QMenu;

namespace tev {

namespace MacEnv {
// Whether a row's quick menu shows the Complete item's shortcut: set by the Day list and the
// week pane for everything they show; the month views leave it off.
struct PlanMenuTeachesComplete {
    using Value = bool;
    static constexpr const char* name = "macEnv.PlanMenuTeachesComplete";
    static Value defaultValue() { return false; }
};
} // namespace MacEnv

// Titles shared by the Item menu bundles, the row menu and the selection menu.
QString planCompleteTitle(bool completed);
// "Move to Today", "Move to Tomorrow" or "Move to <weekday>" for the day after `day`.
QString planNextDayMoveTitle(Date day, Date openDay, const Calendar& calendar);
QString planDeleteTitle(bool holdsEvent);
// The start of the one day all dates fall on; none when empty or on several days.
std::optional<Date> planSetCommonDay(const std::vector<Date>& dates, const Calendar& calendar);
// The key of Complete in the row and selection menus (⇧⌘C: Ctrl+Shift+C here).
QKeySequence planCompleteShortcut();

// Builds the Item menu bundle of one item or of a selection, and the two context menus.
class MacPlanMenus {
public:
    using Actives = std::function<std::vector<DayItem>()>;
    using ActivesByDay = std::function<std::vector<DayItem>(Date)>;

    static MacItemActions itemActions(MacPlanActions& actions, const DayItem& item, bool completed, Date day,
                                      Actives actives);
    static MacItemActions itemActions(MacPlanActions& actions, const std::vector<MacPlanSetRow>& rows,
                                      const MacPlanSetRow& clicked, ActivesByDay activesByDay);

    struct QuickMenuOptions {
        std::optional<MacPlanOpenDayAction> openDayPage;
        bool teachesComplete = false;
        // Adds the "Repeat" submenu of a to-do row (none: the plan actions' own, with the
        // series' choice in force).
        std::function<void(QMenu* menu)> repeatMenu;

        // The open-day action and the shortcut flag as the host's environment holds them.
        static QuickMenuOptions of(const QWidget* host);
    };
    // The row's context menu: items that do not apply are left out, never disabled.
    static void fillQuickMenu(QMenu* menu, MacPlanActions& actions, const DayItem& item, bool completed, Date day,
                              Actives actives, const QuickMenuOptions& options);
    // The context menu of a row among two or more selected rows.
    static void fillSetMenu(QMenu* menu, MacPlanActions& actions, const std::vector<MacPlanSetRow>& rows,
                            const MacPlanSetRow& clicked, ActivesByDay activesByDay);
};

} // namespace tev
