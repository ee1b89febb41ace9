#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Models/Todo.h"

#include <QString>
#include <optional>

namespace tev {

// The two date lines of a to-do's details: its day ("Sunday, October 4", the year added
// outside the reference year) and, when done, "Completed " and the day it was done. A line
// takes the abbreviated weekday when the full one does not fit the 240-point column.
QString todoDetailsDayLine(Date day, Date reference, const Calendar& calendar);
std::optional<QString> todoCompletedOnLine(const Todo& todo, Date reference, const Calendar& calendar);
bool todoDetailsUsesShortWeekday(const Todo& todo, Date reference, const Calendar& calendar);
// The day line leaves room for a 6-point gap and a "›" after it.
bool todoDetailsLineFitsWithChevron(const QString& text, double width);
bool todoDetailsLineFits(const QString& text, double width);

} // namespace tev
