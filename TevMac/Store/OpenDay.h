#pragma once

#include "Platform/Foundation/Date.h"

#include <QString>

namespace tev {

// The day the planner is on: yesterday while the hour is still below the Late Checkout hour,
// else today (start of day, current calendar and clock).
Date currentOpenDay();

// The day boundary inside a sentence: "midnight" while Late Checkout is off, else the hour.
QString openDayBoundaryText();

} // namespace tev
