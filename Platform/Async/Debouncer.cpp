#include "Platform/Async/Debouncer.h"

namespace tev {

Debouncer::Debouncer(SleepClock::Duration interval, std::function<void()> action, SleepClock& clock, QObject* parent)
    : QObject(parent)
    , m_interval(interval)
    , m_action(std::move(action))
    , m_clock(clock)
{
}

Debouncer::~Debouncer()
{
    cancel();
}

void Debouncer::schedule()
{
    if (m_pending)
        m_pending->cancel();
    CancellationToken token;
    m_pending = token;
    wait(QPointer<Debouncer>(this), &m_clock, m_interval, ++m_generation, token);
}

void Debouncer::cancel()
{
    if (m_pending) {
        m_pending->cancel();
        m_pending.reset();
    }
    ++m_generation;
}

void Debouncer::flush()
{
    if (!m_pending)
        return;
    cancel();
    m_action();
}

void Debouncer::fire(quint64 generation)
{
    if (generation != m_generation || !m_pending)
        return;
    m_pending.reset();
    m_action();
}

QCoro::Task<> Debouncer::wait(QPointer<Debouncer> self, SleepClock* clock, SleepClock::Duration interval,
                              quint64 generation, CancellationToken token)
{
    // A named task rather than a temporary inside co_await (GCC 12 can destroy those twice).
    auto sleeping = clock->sleep(interval, token);
    const bool elapsed = co_await std::move(sleeping);
    if (elapsed && self)
        self->fire(generation);
}

} // namespace tev
