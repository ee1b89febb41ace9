#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Store/CalendarEventValues.h"
#include "TevMac/Models/DayItem.h"

#include <QString>
#include <optional>
#include <vector>

namespace tev {

// One item of the plan on one day: a to-do on its day or one occurrence of a calendar event.
// Dragged plan rows carry it as text (the occurrence id) and drop targets read it back with
// their own calendar: "<y>-<m>-<d>[@<start since 2001>@<0|1>]#<item key>".
struct MacPlanOccurrence {
    QString itemId;                         // DayItem::id()
    Date day;                               // start of the day the item stands on
    std::optional<EventOccurrenceRef> event; // for an event occurrence

    // The occurrence of `item` on the day of `day` in the current calendar.
    static MacPlanOccurrence of(const DayItem& item, Date day);
    // None for text that is not a well-formed occurrence id.
    static std::optional<MacPlanOccurrence> fromId(const QString& text, const Calendar& calendar);

    QString occurrenceId(const Calendar& calendar) const;
    // Whether `item` is this occurrence (the day is not compared).
    bool matches(const DayItem& item) const;
    // The event identifier inside an item key, without the suffix DayItem::id() appends.
    static QString eventIdentifier(const QString& itemKey);

    // The occurrence after `of` in `list`, else the one before it; none when `of` is not in it.
    static std::optional<MacPlanOccurrence> neighbour(const MacPlanOccurrence& of, const std::vector<MacPlanOccurrence>& list);

    bool operator==(const MacPlanOccurrence&) const = default;
};

size_t qHash(const MacPlanOccurrence& occurrence, size_t seed = 0) noexcept;

} // namespace tev
