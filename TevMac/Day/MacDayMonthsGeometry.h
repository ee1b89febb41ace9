#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tev {

// Months are numbered by whole months since January 2001 (index 0 in every zone).
Date monthStartOfIndex(int index, const Calendar& calendar);
int monthIndexOf(Date date, const Calendar& calendar);

// The vertical layout of a range of small months: week rows per month, block tops, the month
// at an offset, the week row of a day and the month that carries the way home. Pure
// arithmetic; built once per range, first weekday and calendar.
class MacDayMonthsGeometry {
public:
    static constexpr double titleBand = 38;
    static constexpr double titleLine = 32;
    static constexpr double rowHeight = 34;
    static constexpr double rowGap = 6;
    static constexpr double rowPitch = 40;
    static constexpr double blockGap = 14;
    static constexpr double topMargin = 12;
    static constexpr double bottomMargin = 16;

    struct Key {
        int firstMonth = 0;
        int firstWeekday = 1;
        bool operator==(const Key&) const = default;
    };

    MacDayMonthsGeometry(int lowerMonth, int upperMonth, int firstWeekday, const Calendar& calendar);

    int lowerMonth() const { return m_lower; }
    int upperMonth() const { return m_upper; }
    int monthCount() const { return m_upper - m_lower + 1; }
    int firstWeekday() const { return m_firstWeekday; }
    const Calendar& calendar() const { return m_calendar; }
    const std::vector<double>& tops() const { return m_tops; }
    const std::vector<int>& weeks() const { return m_weeks; }
    Key key() const { return {m_lower, m_firstWeekday}; }

    static double blockHeightForWeeks(int weeks);
    double blockHeight(int month) const;
    double top(int month) const;
    double contentHeight() const;
    double clampedScroll(double y, double visibleHeight) const;
    int monthIndexAtY(double y) const;
    std::optional<double> rowTop(Date day) const;
    std::optional<int> wayHomeMonth(Date today, double scrollY, double clearHeight) const;

    bool operator==(const MacDayMonthsGeometry& other) const;

    // The process's one cached geometry (main thread): kept while range, first weekday and
    // calendar stay the same, replaced otherwise.
    static const MacDayMonthsGeometry& cached(int lowerMonth, int upperMonth, int firstWeekday,
                                              const Calendar& calendar);

private:
    int m_lower;
    int m_upper;
    int m_firstWeekday;
    Calendar m_calendar;
    std::vector<double> m_tops;
    std::vector<int> m_weeks;
};

// The months a column of small months covers around the shown day: ten years either side of
// today's month, stretched to reach the shown day (clamped to a hundred years), plus one month.
struct MacDayMonthRange {
    int lower = 0;
    int upper = 0;
    bool operator==(const MacDayMonthRange&) const = default;
};
MacDayMonthRange monthsCovered(Date day, Date openDay, const Calendar& calendar);

// Every month start from six months before `from` to six months after `through` (the 13
// around `from` when `through` lies before it).
std::vector<Date> eventReadMonths(Date from, Date through, const Calendar& calendar);

struct MacEventSpan {
    Date start;
    Date end;
};
// Per listed month, the day starts the spans touch (an entry, possibly empty, for every month).
// An event ending at midnight does not mark the next day; one of no length marks its start day.
std::map<Date, std::set<Date>> eventDaysByMonth(const std::vector<MacEventSpan>& spans,
                                                const std::vector<Date>& months, const Calendar& calendar);

// Month indexes from two below `lower` to two above `upper`.
std::vector<int> monthIndexesAround(int lower, int upper);
// A target offset moved off the current one when within half a point, so the scroll view
// still sees a change.
double nudgedScrollY(std::optional<double> current, double target);
// The dotted days in [start, end).
std::set<Date> dotsInMonth(const std::set<Date>& dotted, Date start, Date end);

} // namespace tev
