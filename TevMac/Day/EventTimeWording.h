#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Models/CalendarEvent.h"

#include <QString>
#include <optional>

namespace tev {

// A typed clock time read as an hour (0...23) and minute. `amPmGuessed`: a bare 1...12 on a
// 12-hour clock whose half of the day the reader chose (an end time may take the other half).
struct ClockReading {
    int hour = 0;
    int minute = 0;
    bool amPmGuessed = false;
    bool operator==(const ClockReading&) const = default;
};

// The time text of an event on one day: the all-day wording, "All day" on a day a timed event
// covers whole, else the event's own label for that day ("Until 11am", or its start).
QString eventTimeText(const CalendarEvent& event, Date day);
// The event's time range, with dates on both sides when it runs past its first day.
QString eventTimeRangeText(const CalendarEvent& event);
QString allDayEventText(const CalendarEvent& event);
QString allDayEventSpanText(int days);

// Reads typed text under the current locale's clock and the calendar's day-half symbols.
std::optional<ClockReading> timeFieldClock(const QString& text);
std::optional<ClockReading> readClockTime(const QString& text, bool twelveHourClock, const QString& amSymbol,
                                          const QString& pmSymbol);

} // namespace tev
