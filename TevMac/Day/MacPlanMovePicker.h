#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/DayItem.h"

#include <QWidget>
#include <functional>

namespace tev {

class MacPlanActions;

// Makes the content of a row's Move picker: the day it starts on and what a pick runs. Tests
// put a plain stand-in here; unset, the row shows the ink date popover.
using MacPlanMovePickerFactory = std::function<QWidget*(Date selected, std::function<void(Date)> pick)>;

// Shows the Move day picker under `row` for the plan item the actions' move request names: a
// pick completes the move; closing it at this row, unpicked, withdraws the request. Reports the
// "move_day" screen. Answers the popup, which deletes itself when it closes.
QWidget* macShowPlanMovePicker(QWidget* row, MacPlanActions& actions, const DayItem& item, Date day,
                               const MacPlanMovePickerFactory& factory);

} // namespace tev
