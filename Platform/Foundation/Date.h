#pragma once

#include <QDateTime>
#include <compare>
#include <cstdint>
#include <optional>

namespace tev {

// A point in time: seconds since 2001-01-01 00:00:00 UTC, the reference epoch of the
// stored and wire forms. Conversions to the 1970 epoch and to QDateTime live here and
// nowhere else, so that the two epochs are never mixed by accident.
class Date {
public:
    // Seconds between 1970-01-01 and 2001-01-01 (UTC).
    static constexpr double referenceEpochOffset = 978307200.0;

    constexpr Date() = default;

    static constexpr Date fromSecondsSince2001(double seconds) { return Date(seconds); }
    static constexpr Date fromSecondsSince1970(double seconds) { return Date(seconds - referenceEpochOffset); }
    static Date fromQDateTime(const QDateTime& dateTime);
    // The current time of the process clock (see Clock for an injectable one).
    static Date now();
    static constexpr Date distantPast() { return Date(-63114076800.0); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }

    constexpr double secondsSince2001() const { return m_seconds; }
    constexpr double secondsSince1970() const { return m_seconds + referenceEpochOffset; }
    // Whole seconds, rounded down (toward the past), as the keys of occurrence rows use.
    std::int64_t wholeSecondsSince2001() const;
    // Whole seconds, rounded down, as the keys of day items use.
    std::int64_t wholeSecondsSince1970() const;
    std::int64_t millisecondsSince1970() const;
    QDateTime toQDateTime() const; // UTC

    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }
    constexpr double secondsSince(Date other) const { return m_seconds - other.m_seconds; }
    // The same instant truncated to a whole second (toward the past).
    Date roundedDownToSecond() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};

} // namespace tev
