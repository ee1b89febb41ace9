#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanOccurrence.h"

#include <QWidget>
#include <functional>

namespace tev {

class MacPlanActions;

// Makes the content of a row's Move picker: the day it starts on and what a pick runs. Tests
// put a plain stand-in here; unset, the row shows the ink date popover.
using MacPlanMovePickerFactory = std::function<QWidget*(Date selected, std::function<void(Date)> pick)>;

// Shows the Move day picker under `row`, the view of `occurrence` (a plan row or a month line),
// for the actions' move request that names it. The picker starts on a to-do's due day, else on
// the occurrence's day. A pick completes the move while the request still names `occurrence`;
// closing the picker unpicked withdraws the request unless it names another row by then.
// Reports the "move_day" screen. Answers the popup, which deletes itself when it closes.
QWidget* macShowPlanMovePicker(QWidget* row, MacPlanActions& actions, const MacPlanOccurrence& occurrence,
                               const MacPlanMovePickerFactory& factory = {});

} // namespace tev
