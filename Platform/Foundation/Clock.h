#pragma once

#include "Platform/Foundation/Date.h"

#include <atomic>

namespace tev {

// A source of "now". Code that asks the time goes through Clock::current() so that tests
// can pin it; production uses the system clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;

    // The process-wide clock: the innermost ScopedClockOverride, else the system clock.
    static const Clock& current();
    static const Clock& system();
};

// The wall clock of the machine (UTC instant; no zone involved).
class SystemClock final : public Clock {
public:
    Date now() const override;
};

// A clock that stands still until told otherwise. Safe to read and move from any thread.
class TestClock final : public Clock {
public:
    explicit TestClock(Date start = Date::fromSecondsSince2001(0)) : m_seconds(start.secondsSince2001()) {}

    Date now() const override { return Date::fromSecondsSince2001(m_seconds.load()); }
    void set(Date date) { m_seconds.store(date.secondsSince2001()); }
    void advance(double seconds);

private:
    std::atomic<double> m_seconds;
};

// Makes `clock` the current clock for the lifetime of this object, then restores the previous
// one. Overrides nest; the clock must outlive the override.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(const Clock& clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    const Clock* m_previous;
};

} // namespace tev
