#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <optional>

namespace tev {

// How a day page's title names its day.
enum class DayTitleForm { relative, weekday, date };

// "Today", "Yesterday", "Tomorrow", the weekday within the open day's week, else the month and
// day (with the year in another year); on the open day of the person's birthday the greeting.
QString dayPageTitle(Date day, Date openDay, std::optional<Date> birthday, const Calendar& calendar);
// The form of the title above, birthday aside.
DayTitleForm dayPageTitleForm(Date day, Date openDay, const Calendar& calendar);
// The line under the title: whatever the title leaves out.
QString dayPageDateLine(Date day, Date openDay, DayTitleForm form, const Calendar& calendar);

} // namespace tev
