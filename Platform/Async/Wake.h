#pragma once

#include <QMutex>
#include <coroutine>
#include <memory>

namespace tev::detail {

class ThreadResumer;

// A one-shot wake-up for a suspended coroutine. `fire()` may be called from any thread,
// any number of times; the coroutine is resumed once, from its own thread's event loop
// (never inside `fire`), so wakers cannot re-enter their caller. Coroutines of one thread
// whose wake-ups fired are resumed in the order the wake-ups fired. Always held by a
// shared_ptr.
class WakeState : public std::enable_shared_from_this<WakeState> {
public:
    void fire();
    bool fired() const;

    // Called by WakeAwaiter on the coroutine's thread; false when already fired (the
    // coroutine does not suspend).
    bool arm(std::coroutine_handle<> handle);
    void disarm();

private:
    friend class ThreadResumer;
    // The armed coroutine, taken once for its resumption; none when it was disarmed.
    std::coroutine_handle<> takeHandle();

    mutable QMutex m_mutex;
    bool m_fired = false;
    std::coroutine_handle<> m_handle;
    std::shared_ptr<ThreadResumer> m_resumer;
};

// `co_await WakeAwaiter{state}` suspends until `state->fire()`.
class WakeAwaiter {
public:
    explicit WakeAwaiter(std::shared_ptr<WakeState> state) : m_state(std::move(state)) {}
    WakeAwaiter(WakeAwaiter&&) = default; // the coroutine machinery may move it before suspending
    WakeAwaiter& operator=(WakeAwaiter&&) = delete;
    ~WakeAwaiter();

    bool await_ready() const { return m_state->fired(); }
    bool await_suspend(std::coroutine_handle<> handle) { return m_state->arm(handle); }
    void await_resume() const {}

private:
    std::shared_ptr<WakeState> m_state;
};

} // namespace tev::detail
