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

// The weeks of the month holding `date`, rows of seven day starts from `firstWeekday` on:
// exactly the weeks that touch the month (four, five or six), never padded. Empty when the
// calendar cannot form the month.
std::vector<std::vector<Date>> monthWeeks(Date date, int firstWeekday, const Calendar& calendar);
// The rows of monthWeeks joined.
std::vector<Date> monthGridDays(Date date, int firstWeekday, const Calendar& calendar);

// The days a month page keeps at hand: from the first grid day of the month before through the
// last grid day of the month after, both at their start of day.
struct MonthGridRange {
    Date lower;
    Date upper;
    bool operator==(const MonthGridRange&) const = default;
};
MonthGridRange monthGridRange(Date date, int firstWeekday, const Calendar& calendar);

} // namespace tev
