#pragma once

#include "Platform/Async/Wake.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace tev {

// A mutex for coroutines: `co_await mutex.lock()` suspends until the lock is free.
// Waiters are served strictly in the order they asked (the lock passes from the holder to
// the first waiter without anyone barging in between). Usable from any thread.
class AsyncMutex {
public:
    // Holds the lock until destroyed or unlocked; movable.
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { unlock(); }

        void unlock();
        bool ownsLock() const { return m_mutex != nullptr; }

    private:
        friend class AsyncMutex;
        explicit Guard(AsyncMutex* mutex) : m_mutex(mutex) {}
        AsyncMutex* m_mutex = nullptr;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    // The mutex must outlive the task and its guard.
    QCoro::Task<Guard> lock();
    // Takes the lock only when it is free and nobody waits.
    std::optional<Guard> tryLock();

    bool isLocked() const;
    int waiterCount() const;

private:
    void release();

    mutable QMutex m_mutex;
    bool m_locked = false;
    std::deque<std::shared_ptr<detail::WakeState>> m_waiters;
};

} // namespace tev
