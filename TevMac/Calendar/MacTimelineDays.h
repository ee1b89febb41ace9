#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Store/CalendarEventValues.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The read settings of the timeline's calendar reads (access, hidden calendars, declined).
using MacTimelineScope = ReadScope;

// Hashing of instants for the timeline's tables.
struct MacTimelineDateHash {
    std::size_t operator()(Date date) const noexcept { return std::hash<double>()(date.secondsSince2001()); }
};

// The start of the calendar's month that holds `date`; the start of its day when the calendar
// gives no month.
Date timelineMonthStart(Date date, const Calendar& calendar);
// The month start of `month` moved by `months` months; none when the calendar cannot add them.
std::optional<Date> timelineMonthAdding(Date month, int months, const Calendar& calendar);
// Whole months between two month starts, as the calendar counts them (0 when it cannot tell).
int timelineMonthDistance(Date from, Date to, const Calendar& calendar);

// The day a stored event state speaks for: the day of its start when the stored day is not
// later than the start, else the day that holds the stored day plus 12 hours.
Date timelineStateDay(std::optional<Date> start, Date eventDate, const Calendar& calendar);

// The first and last day the Timeline's wheel offers (starts of days, first not after last).
struct MacTimelineReach {
    Date first;
    Date last;
    bool operator==(const MacTimelineReach&) const = default;

    // Every day from first through last.
    std::vector<Date> days(const Calendar& calendar) const;
    // The start of the day moved into the reach.
    Date clamp(Date day, const Calendar& calendar) const;
};

// The start of the day `years` years from `date`, or `date` when the calendar cannot add them.
Date timelineDay(int years, Date date, const Calendar& calendar);

} // namespace tev
