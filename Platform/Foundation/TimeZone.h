#pragma once

#include "Platform/Foundation/Date.h"

#include <QString>
#include <memory>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace tev {

// A time zone: an IANA zone ("Europe/Berlin") or a fixed offset from GMT. A cheap value;
// copies share one immutable ICU zone, and every query is safe from any thread.
class TimeZone {
public:
    // GMT.
    TimeZone();
    // An unknown identifier gives nothing. Accepts IANA names, "UTC"/"GMT" and fixed offsets
    // such as "GMT+01:00".
    static std::optional<TimeZone> fromIdentifier(const QString& identifier);
    // A zone at a fixed offset (no daylight saving); identifier "GMT+HH:MM" ("GMT" for 0).
    static TimeZone fromSecondsFromGMT(int seconds);
    // GMT, identifier "GMT".
    static TimeZone utc();
    // The zone code should use: the innermost ScopedTimeZoneOverride, else the system zone.
    static TimeZone current();
    // The machine's zone ($TZ, else /etc/localtime), read once and kept until
    // resetSystemTimeZone().
    static TimeZone system();
    // Forgets the cached system zone (after a time-zone change of the machine).
    static void resetSystemTimeZone();

    // The identifier as given ("Europe/Berlin", "GMT"); stable within a process, used in keys.
    QString identifier() const;

    // Offset from GMT in seconds (daylight saving included) at an instant.
    int secondsFromGMT(Date at) const;
    int secondsFromGMT() const; // now, by Clock::current()
    bool isDaylightSavingTime(Date at) const;
    // The daylight-saving share of the offset at an instant, in seconds (0 in standard time).
    double daylightSavingTimeOffset(Date at) const;
    // The first instant after `after` at which the zone's offset changes; nothing when none follows.
    std::optional<Date> nextDaylightSavingTimeTransition(Date after) const;
    // A short name such as "CET" or "GMT+1" at an instant, in the given locale identifier
    // (empty = current locale).
    QString abbreviation(Date at, const QString& localeIdentifier = {}) const;

    bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

    // A fresh ICU zone owned by the caller (for the calendar and formatters of this layer).
    icu::TimeZone* createIcuTimeZone() const;

private:
    struct Data;
    explicit TimeZone(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> m_data;
};

// Makes `zone` the current zone for the lifetime of this object; overrides nest.
class ScopedTimeZoneOverride {
public:
    explicit ScopedTimeZoneOverride(const TimeZone& zone);
    ~ScopedTimeZoneOverride();
    ScopedTimeZoneOverride(const ScopedTimeZoneOverride&) = delete;
    ScopedTimeZoneOverride& operator=(const ScopedTimeZoneOverride&) = delete;

private:
    std::optional<TimeZone> m_previous;
};

} // namespace tev
