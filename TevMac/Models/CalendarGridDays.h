#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

namespace tev {

// The days a calendar grid (a month of weeks, a wheel of days) is laid out on.

// The first instant of the month holding `date` in `calendar` (its zone included); the date
// itself when the calendar cannot form it.
Date monthStart(Date date, const Calendar& calendar);

} // namespace tev
