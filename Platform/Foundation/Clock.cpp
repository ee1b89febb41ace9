#include "Platform/Foundation/Clock.h"

#include <chrono>

namespace tev {

namespace {
const SystemClock systemClockInstance;
std::atomic<const Clock*> currentClock{&systemClockInstance};
} // namespace

const Clock& Clock::current()
{
    return *currentClock.load();
}

const Clock& Clock::system()
{
    return systemClockInstance;
}

Date SystemClock::now() const
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return Date::fromSecondsSince1970(static_cast<double>(micros.count()) / 1e6);
}

void TestClock::advance(double seconds)
{
    double expected = m_seconds.load();
    while (!m_seconds.compare_exchange_weak(expected, expected + seconds)) {
    }
}

ScopedClockOverride::ScopedClockOverride(const Clock& clock)
    : m_previous(currentClock.exchange(&clock))
{
}

ScopedClockOverride::~ScopedClockOverride()
{
    currentClock.store(m_previous);
}

} // namespace tev
