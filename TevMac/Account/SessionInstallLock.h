#pragma once

#include "Platform/Async/AsyncMutex.h"

#include <QCoro/QCoroTask>
#include <type_traits>
#include <utility>

namespace tev {

// Serialises every change of the signed-in session (installs, replacements, teardowns) so
// that their multi-store writes never interleave. First in, first out: ownership passes from
// the releasing body straight to the oldest waiter. Not re-entrant: a body never calls
// `withLock` again. A waiter is never dropped, cancelled or not: it waits for its turn.
// Main thread only.
class SessionInstallLock {
public:
    SessionInstallLock() = default;
    SessionInstallLock(const SessionInstallLock&) = delete;
    SessionInstallLock& operator=(const SessionInstallLock&) = delete;

    // Runs `body` (a callable returning a QCoro::Task) while owning the lock and returns its
    // value. The lock is released when the body's task ends, whatever it returns.
    template <class Body>
    auto withLock(Body body) -> std::invoke_result_t<Body>
    {
        AsyncMutex::Guard guard = co_await m_mutex.lock();
        // Named local: GCC 12 can destroy a task temporary inside co_await twice.
        auto running = body();
        co_return co_await std::move(running);
    }

    bool isHeld() const { return m_mutex.isLocked(); }
    int waitingCount() const { return m_mutex.waiterCount(); }

private:
    AsyncMutex m_mutex;
};

} // namespace tev
