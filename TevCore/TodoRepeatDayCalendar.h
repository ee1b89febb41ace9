#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevCore/TodoRepeatDay.h"

#include <optional>

namespace tev {

// The civil day holding `date` in `calendar` (its year, month and day there); none when the
// calendar gives no valid day.
std::optional<TodoRepeatDay> todoRepeatDay(Date date, const Calendar& calendar);

// The first instant of `day` in a Gregorian calendar with `calendar`'s time zone (not always
// midnight where a daylight-saving change skips it); none when that date cannot be formed.
std::optional<Date> startDate(const TodoRepeatDay& day, const Calendar& calendar);

} // namespace tev
