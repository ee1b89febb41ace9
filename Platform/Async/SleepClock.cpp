#include "Platform/Async/SleepClock.h"

#include "Platform/Async/Wake.h"

#include <QSocketNotifier>
#include <QTimer>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>

namespace tev {

namespace {

std::atomic<SleepClock*> replacementClock{nullptr};

} // namespace

SleepClock::Duration SystemSleepClock::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

namespace {

// A one-shot CLOCK_BOOTTIME timer watched by the event loop of the creating thread.
// Qt's own timers run on CLOCK_MONOTONIC, which stops while the system sleeps.
class BootTimeTimer {
public:
    BootTimeTimer(SleepClock::Duration duration, std::function<void()> onExpiry)
    {
        m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            m_fallback.setSingleShot(true);
            m_fallback.setTimerType(Qt::PreciseTimer);
            QObject::connect(&m_fallback, &QTimer::timeout, std::move(onExpiry));
            m_fallback.start(duration);
            return;
        }
        itimerspec deadline{};
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        deadline.it_value.tv_sec = time_t(ns / 1000000000);
        deadline.it_value.tv_nsec = long(ns % 1000000000);
        ::timerfd_settime(m_fd, 0, &deadline, nullptr);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this, onExpiry = std::move(onExpiry)] {
            quint64 expirations = 0;
            [[maybe_unused]] const auto n = ::read(m_fd, &expirations, sizeof expirations);
            m_notifier->setEnabled(false);
            onExpiry();
        });
    }
    ~BootTimeTimer()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BootTimeTimer(const BootTimeTimer&) = delete;
    BootTimeTimer& operator=(const BootTimeTimer&) = delete;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_fallback;
};

} // namespace

QCoro::Task<bool> SystemSleepClock::sleep(Duration duration, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    if (duration <= Duration::zero())
        co_return true;
    auto wake = std::make_shared<detail::WakeState>();
    BootTimeTimer timer(duration, [wake] { wake->fire(); });
    const auto registration = token.onCancel([wake] { wake->fire(); });
    co_await detail::WakeAwaiter(wake);
    token.removeCallback(registration);
    co_return !token.isCancelled();
}

SleepClock::Duration TestSleepClock::now() const
{
    QMutexLocker locker(&m_mutex);
    return m_now;
}

QCoro::Task<bool> TestSleepClock::sleep(Duration duration, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    if (duration <= Duration::zero())
        co_return true;
    auto wake = std::make_shared<detail::WakeState>();
    {
        QMutexLocker locker(&m_mutex);
        m_sleepers.push_back(Sleeper{m_now + duration, m_sequence++, wake});
    }
    const auto registration = token.onCancel([this, wake] {
        {
            QMutexLocker locker(&m_mutex);
            std::erase_if(m_sleepers, [&](const Sleeper& s) { return s.wake == wake; });
        }
        wake->fire();
    });
    co_await detail::WakeAwaiter(wake);
    token.removeCallback(registration);
    co_return !token.isCancelled();
}

void TestSleepClock::advance(Duration by)
{
    std::vector<Sleeper> due;
    {
        QMutexLocker locker(&m_mutex);
        m_now += std::max(by, Duration::zero());
        auto split = std::stable_partition(m_sleepers.begin(), m_sleepers.end(),
                                           [this](const Sleeper& s) { return s.deadline > m_now; });
        due.assign(split, m_sleepers.end());
        m_sleepers.erase(split, m_sleepers.end());
    }
    std::sort(due.begin(), due.end(), [](const Sleeper& a, const Sleeper& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
    });
    for (auto& sleeper : due)
        sleeper.wake->fire();
}

int TestSleepClock::sleeperCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_sleepers.size());
}

SleepClock& defaultSleepClock()
{
    static SystemSleepClock system;
    if (auto* clock = replacementClock.load())
        return *clock;
    return system;
}

void setDefaultSleepClock(SleepClock* clock)
{
    replacementClock.store(clock);
}

QCoro::Task<bool> sleep(SleepClock::Duration duration, SleepClock& clock, CancellationToken token)
{
    return clock.sleep(duration, std::move(token));
}

} // namespace tev
