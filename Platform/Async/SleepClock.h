#pragma once

#include "Platform/Async/CancellationToken.h"

#include <QMutex>
#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <vector>

namespace tev {

namespace detail { class WakeState; }

// The clock sleeps and debounces wait on; injectable so tests advance time virtually.
class SleepClock {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~SleepClock() = default;

    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;

    // Suspends for `duration` (none for zero or negative). Resolves true when the time
    // has passed, false when `token` was cancelled first (or already was). The caller's
    // thread needs a running event loop.
    virtual QCoro::Task<bool> sleep(Duration duration, CancellationToken token = {}) = 0;
};

// Real time on the continuous clock: monotonic and counting through system sleep
// (CLOCK_BOOTTIME), so a sleep started before the machine sleeps ends on time after wake.
class SystemSleepClock final : public SleepClock {
public:
    Duration now() const override;
    QCoro::Task<bool> sleep(Duration duration, CancellationToken token = {}) override;
};

// Virtual time for tests: it only moves with `advance`, which wakes every sleeper whose
// deadline has been reached, earliest deadline first (ties in the order they slept).
// Woken coroutines resume from the event loop, e.g. inside tev::waitFor.
class TestSleepClock final : public SleepClock {
public:
    Duration now() const override;
    QCoro::Task<bool> sleep(Duration duration, CancellationToken token = {}) override;

    void advance(Duration by);
    // Sleepers still waiting (not woken, not cancelled).
    int sleeperCount() const;

private:
    struct Sleeper {
        Duration deadline;
        quint64 sequence;
        std::shared_ptr<detail::WakeState> wake;
    };
    mutable QMutex m_mutex;
    Duration m_now{0};
    quint64 m_sequence = 0;
    std::vector<Sleeper> m_sleepers;
};

// The process's clock (a SystemSleepClock unless replaced). Not owned by the caller.
SleepClock& defaultSleepClock();
// Replaces the process clock (tests); null restores the system clock.
void setDefaultSleepClock(SleepClock* clock);

// Sleeps on `clock`; see SleepClock::sleep.
QCoro::Task<bool> sleep(SleepClock::Duration duration, SleepClock& clock, CancellationToken token = {});
inline QCoro::Task<bool> sleep(SleepClock::Duration duration, CancellationToken token = {})
{
    return sleep(duration, defaultSleepClock(), std::move(token));
}

} // namespace tev
