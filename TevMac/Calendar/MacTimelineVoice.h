#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Kit/MacRewindPanel.h"

#include <QString>
#include <vector>

namespace tev {

// What VoiceOver reads for a day of the Timeline: its distance from the open day, then the date
// ("Tomorrow, Wednesday, March 11").
QString timelineSpokenDay(Date day, Date today, const Calendar& calendar);
// The page head's line for a day: the weekday and date, with the year outside the open day's.
QString timelineDateLine(Date day, Date today, const Calendar& calendar);
// The three running counts beside the wheel: to-dos done, events done, done this month.
std::vector<MacRewindFigures::Figure> timelineFigures(int todosDone, int eventsDone, int thisMonth);

} // namespace tev
