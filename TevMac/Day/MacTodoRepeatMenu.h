#pragma once

#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Models/TodoRepeatChoice.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QMenu;

namespace tev {

// The quick schedules of a to-do row's Repeat submenu, in menu order.
enum class MacTodoRepeatMenuPick { everyDay, weekdays, weekends, everyWeek, everyMonth };

namespace MacTodoRepeatMenuPicks {

inline constexpr std::array<MacTodoRepeatMenuPick, 5> all{
    MacTodoRepeatMenuPick::everyDay, MacTodoRepeatMenuPick::weekdays, MacTodoRepeatMenuPick::weekends,
    MacTodoRepeatMenuPick::everyWeek, MacTodoRepeatMenuPick::everyMonth};

QString title(MacTodoRepeatMenuPick pick);
// The choice the pick makes from `current` for a to-do due on `dueDay`.
TodoRepeatChoice choice(MacTodoRepeatMenuPick pick, const TodoRepeatChoice& current, const TodoRepeatDay& dueDay);
// The pick whose schedule is `current`, if any.
std::optional<MacTodoRepeatMenuPick> inForce(const TodoRepeatChoice& current, const TodoRepeatDay& dueDay);

} // namespace MacTodoRepeatMenuPicks

// Adds a to-do row's Repeat submenu (quick picks, "Pick Days…") and, for a repeating to-do,
// "Stop Repeating" to `menu`. `current` is the choice of the rule in force for the to-do's
// series. A quick pick goes to `onPick`, or without one to the plan actions' repeat writes
// (one undo step named after the pick); "Pick Days…" opens the pop-up on `day` with its repeat
// days showing; "Stop Repeating" stops the series through the plan actions.
void addTodoRepeatMenu(QMenu& menu, const Todo& todo, const TodoRepeatChoice& current, Date day,
                       MacPlanActions& actions, std::function<void(MacTodoRepeatMenuPick)> onPick = {});

} // namespace tev
