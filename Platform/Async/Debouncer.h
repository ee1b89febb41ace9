#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

// Runs `action` once after `interval` of quiet: every `schedule()` restarts the wait.
// Main-thread use; the action runs on the debouncer's thread. Destroying the debouncer
// drops a pending run.
class Debouncer : public QObject {
    Q_OBJECT
public:
    Debouncer(SleepClock::Duration interval, std::function<void()> action, SleepClock& clock = defaultSleepClock(),
              QObject* parent = nullptr);
    ~Debouncer() override;

    void schedule();
    // Drops a pending run.
    void cancel();
    // Runs a pending action now (nothing when none is pending).
    void flush();
    bool isPending() const { return m_pending.has_value(); }

private:
    static QCoro::Task<> wait(QPointer<Debouncer> self, SleepClock* clock, SleepClock::Duration interval,
                              quint64 generation, CancellationToken token);
    void fire(quint64 generation);

    SleepClock::Duration m_interval;
    std::function<void()> m_action;
    SleepClock& m_clock;
    quint64 m_generation = 0;
    std::optional<CancellationToken> m_pending;
};

} // namespace tev
