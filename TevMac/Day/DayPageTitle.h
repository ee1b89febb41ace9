#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QString>
#include <QStringList>
#include <functional>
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

// The name a calendar page gives a week, by the distance from the open day's week.
enum class MacWeekTitleKind { thisWeek, nextWeek, lastWeek, weekOf };

// 0 days: this week, 7: next, -7: last, anything else: the week of its first day.
MacWeekTitleKind weekTitleKind(int daysFromOpenWeek);
// "This week", "Next week", "Last week", or "Week of" the month and day of `start`.
QString weekTitle(MacWeekTitleKind kind, Date start);

// Where the titles a calendar page reserves room for learn the person's birthday and the widest
// title of the Timeline page; unset: no birthday, no Timeline title.
struct MacDayTitleHooks {
    std::function<std::optional<Date>()> birthday;
    std::function<std::optional<QString>()> widestTimelineTitle;
};
void setMacDayTitleHooks(MacDayTitleHooks hooks);

// The titles a calendar page head keeps room for on `day`: the three week names, the year's
// month titles, the widest Timeline title and, on the person's birthday, the greeting. The last
// list is kept for its year, locale, zone and birthday match.
QStringList macDayTitle(Date day, const Calendar& calendar);

// Every distance phrase the Timeline's title may show: tomorrow, days, weeks, months and years
// ahead, then yesterday and the years back, in the current locale.
QStringList timelineDistancePhrases();
// The phrase that sets widest in the calendar title's face (serif 32 bold, kern −0.6); the first
// of equally wide ones; none for an empty list.
std::optional<QString> widestPhrase(const QStringList& phrases);

} // namespace tev
