#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Models/JournalRewind.h"

#include <QString>
#include <cstdint>

namespace tev {

// Where a day of the Calendar Timeline lies relative to the open day, and its title.
namespace CalendarRewind {

struct Ahead {
    enum class Kind { days, weeks, months, years, tomorrow };
    Kind kind = Kind::tomorrow;
    std::int64_t count = 0; // unused for tomorrow

    bool operator==(const Ahead& other) const
    {
        return kind == other.kind && (kind == Kind::tomorrow || count == other.count);
    }
};

struct Relation {
    enum class Kind { today, ahead, back };
    Kind kind = Kind::today;
    Ahead ahead;                  // when kind is ahead
    JournalRewind::Distance back; // when kind is back

    static Relation today() { return {}; }
    static Relation aheadBy(Ahead a) { return {Kind::ahead, a, {}}; }
    static Relation backBy(JournalRewind::Distance d) { return {Kind::back, {}, d}; }

    bool operator==(const Relation& other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::ahead)
            return ahead == other.ahead;
        if (kind == Kind::back)
            return back == other.back;
        return true;
    }
};

// Both days are taken at the start of their day in `calendar`.
Relation relation(Date day, Date openDay, const Calendar& calendar);

// "Today", "Tomorrow", "In 3 days", "In a week", …; days back take the journal rewind's titles.
QString title(const Relation& relation, const Locale& locale = Locale::current());

} // namespace CalendarRewind
} // namespace tev
