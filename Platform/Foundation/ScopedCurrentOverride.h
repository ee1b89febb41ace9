#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QString>

namespace tev {

// Pins the current clock, time zone and locale in one line for a test:
//   TestClock clock(someDate);
//   ScopedCurrentOverride pinned(clock, "Europe/Berlin", "de_DE");
// An unknown zone identifier falls back to GMT (tests name real zones).
class ScopedCurrentOverride {
public:
    ScopedCurrentOverride(const Clock& clock, const TimeZone& zone, const Locale& locale)
        : m_clock(clock), m_zone(zone), m_locale(locale)
    {
    }
    ScopedCurrentOverride(const Clock& clock, const QString& zoneIdentifier, const QString& localeIdentifier)
        : ScopedCurrentOverride(clock, TimeZone::fromIdentifier(zoneIdentifier).value_or(TimeZone::utc()),
                                Locale(localeIdentifier))
    {
    }

private:
    ScopedClockOverride m_clock;
    ScopedTimeZoneOverride m_zone;
    ScopedLocaleOverride m_locale;
};

} // namespace tev
