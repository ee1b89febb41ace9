#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Locale.h"

#include <QString>
#include <functional>
#include <optional>

namespace tev {

// Reads a typed day phrase ("tomorrow", "friday", "Oct 4") against `today`; none when the
// phrase names no day. The date popover's reader by default; the planner's full typed-date
// grammar plugs in here when present.
using MacQuickEntryDayReader = std::function<std::optional<Date>(const QString& phrase, Date today,
                                                                 const Calendar& calendar, const Locale& locale,
                                                                 int firstWeekday)>;

// How Quick Entry reads its one line into a title and a day: "Buy milk, tomorrow".
namespace MacQuickEntryRule {

struct Reading {
    QString title;
    std::optional<Date> day;
    bool operator==(const Reading&) const = default;
};

// The last "," or the last two spaces, whichever leaves the shorter phrase (the comma on a
// tie), splits title from phrase; only that split is tried. A phrase the reader does not know
// leaves the whole trimmed text as the title.
Reading read(const QString& text, Date openDay, const Calendar& calendar, const Locale& locale, int firstWeekday,
             const MacQuickEntryDayReader& readDay);

} // namespace MacQuickEntryRule

// The word for `day` seen from `today`: Today, Tomorrow, Yesterday, the weekday within the
// same week (weeks begin on `firstWeekday`), the month and day within the year, else the full
// date. Current locale.
QString quickEntryDayWord(Date day, Date today, const Calendar& calendar, int firstWeekday);

// The open day at `now`: the start of that day, or of the day before while the hour is below
// `lateCheckoutHour`.
Date quickEntryOpenDay(Date now, const Calendar& calendar, int lateCheckoutHour);

// A to-do name as stored: trimmed, every kind of line break one space.
QString cleanTodoName(const QString& text);

} // namespace tev
