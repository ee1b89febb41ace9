#include "Platform/Async/AsyncMutex.h"

namespace tev {

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void AsyncMutex::Guard::unlock()
{
    if (auto* mutex = std::exchange(m_mutex, nullptr))
        mutex->release();
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock()
{
    std::shared_ptr<detail::WakeState> wake;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_locked) {
            m_locked = true;
            co_return Guard(this);
        }
        wake = std::make_shared<detail::WakeState>();
        m_waiters.push_back(wake);
    }
    // release() hands the lock over to us before waking us, so nobody can barge in.
    co_await detail::WakeAwaiter(wake);
    co_return Guard(this);
}

std::optional<AsyncMutex::Guard> AsyncMutex::tryLock()
{
    QMutexLocker locker(&m_mutex);
    if (m_locked)
        return std::nullopt;
    m_locked = true;
    return Guard(this);
}

bool AsyncMutex::isLocked() const
{
    QMutexLocker locker(&m_mutex);
    return m_locked;
}

int AsyncMutex::waiterCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_waiters.size());
}

void AsyncMutex::release()
{
    std::shared_ptr<detail::WakeState> next;
    {
        QMutexLocker locker(&m_mutex);
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    next->fire();
}

} // namespace tev
