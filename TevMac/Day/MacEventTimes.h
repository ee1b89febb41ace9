#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacEventDraft.h"

#include <QString>
#include <optional>
#include <utility>

namespace tev {

// Turning typed times and picked days into a draft's dates.
namespace MacEventTimeFieldsRule {
struct Texts {
    QString start;
    QString end;
    bool operator==(const Texts&) const = default;
};
enum class Field { start, end };

struct Reading {
    std::optional<MacEventDraft> read; // the draft with the typed times taken in
    Field unreadable = Field::start;   // when `read` is none: the text that does not read

    static Reading of(MacEventDraft draft) { return { std::move(draft), Field::start }; }
    static Reading failing(Field field) { return { std::nullopt, field }; }
    bool isRead() const { return read.has_value(); }
    bool operator==(const Reading& other) const
    {
        return read == other.read && (read || unreadable == other.unreadable);
    }
};

// The time a field shows for a date: the locale's short time, no date.
QString shownTime(Date date);
// The typed texts read against the draft; a text still showing the draft's own time is not read.
Reading readTimes(const MacEventDraft& draft, const Texts& texts, const Calendar& calendar = Calendar::current());
} // namespace MacEventTimeFieldsRule

// The hour, minute and second on the day of `day` (a skipped time gives the next one, a
// repeated one the first); the start of that day when no such time exists.
Date macTimeOnDay(Date day, int hour, int minute, int second, const Calendar& calendar);
// One second before the next day begins.
Date lastMomentOfDay(Date date, const Calendar& calendar);
// One year before to three years after.
std::optional<std::pair<Date, Date>> selectableDayRange(Date around, const Calendar& calendar);

// Placing times and days on a draft.
MacEventDraft settingEndTime(const MacEventDraft& draft, int hour, int minute, bool amPmGuessed, const Calendar& calendar);
MacEventDraft movingStart(const MacEventDraft& draft, Date toDay, const Calendar& calendar);
MacEventDraft movingEnd(const MacEventDraft& draft, Date toDay, const Calendar& calendar);
// The date whose day shows as the last: the day before an end exactly at a midnight after the start.
Date shownEndDay(const MacEventDraft& draft, const Calendar& calendar);

} // namespace tev
