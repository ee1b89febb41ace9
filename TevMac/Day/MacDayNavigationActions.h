#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Models/CalendarGridDays.h"

#include <QString>

namespace tev {

// How a dated pane pages through time: the Go menu reads the same paging the head's controls
// call, so the two can never disagree.
using MacDayNavigationActions = MacPagingActions;

// The Go menu's titles for paging by `unit`.
QString macPreviousMenuTitle(MacPagingUnit unit);
QString macNextMenuTitle(MacPagingUnit unit);

} // namespace tev
