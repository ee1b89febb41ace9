#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <vector>

namespace tev {

// The days a calendar grid (a month of weeks, a wheel of days) is laid out on.

// The first instant of the month holding `date` in `calendar` (its zone included); the date
// itself when the calendar cannot form it.
Date monthStart(Date date, const Calendar& calendar);

// The days of the week holding `date`, each at its start of day, from `firstWeekday` (1 = Sunday
// ... 7 = Saturday) on: seven days when the calendar forms them all; only the day itself when
// the week's first day cannot be formed.
std::vector<Date> weekDays(Date date, int firstWeekday, const Calendar& calendar);

} // namespace tev
