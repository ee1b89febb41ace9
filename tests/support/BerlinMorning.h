#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Kit/MacRewindDays.h"

namespace tev::testsupport {

// The current clock, zone and locale pinned for one test: Tuesday 10 March 2026, 09:00 in
// Berlin, in US English.
struct BerlinMorning {
    TestClock clock{*Calendar(*TimeZone::fromIdentifier(QStringLiteral("Europe/Berlin")), Locale(QStringLiteral("en_US")))
                         .date(2026, 3, 10, 9)};
    ScopedCurrentOverride pinned{clock, QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
};

// A day's start (or the hour given) in the current calendar.
inline Date on(int y, int m, int d, int hour = 0)
{
    return *Calendar::current().date(y, m, d, hour);
}

// `count` consecutive days from `first`, as the rewind wheel takes them.
inline MacRewindDays daysFrom(Date first, int count)
{
    MacRewindDays days;
    Date day = first;
    for (int i = 0; i < count; ++i) {
        days.dates.push_back(day);
        day = Calendar::current().startOfDay(*Calendar::current().date(CalendarComponent::day, 1, day));
    }
    return days;
}

} // namespace tev::testsupport
