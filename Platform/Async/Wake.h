#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

namespace tev::detail {

// A one-shot wake-up for a suspended coroutine. `fire()` may be called from any thread,
// any number of times; the coroutine is resumed once, from its own thread's event loop
// (never inside `fire`), so wakers cannot re-enter their caller.
class WakeState {
public:
    void fire();
    bool fired() const;

    // Called by WakeAwaiter; false when already fired (the coroutine does not suspend).
    bool arm(std::coroutine_handle<> handle, QObject* context);
    void disarm();

private:
    mutable QMutex m_mutex;
    bool m_fired = false;
    std::coroutine_handle<> m_handle;
    QPointer<QObject> m_context;
};

// `co_await WakeAwaiter{state}` suspends until `state->fire()`.
class WakeAwaiter {
public:
    explicit WakeAwaiter(std::shared_ptr<WakeState> state) : m_state(std::move(state)) {}
    WakeAwaiter(WakeAwaiter&&) = default; // the coroutine machinery may move it before suspending
    WakeAwaiter& operator=(WakeAwaiter&&) = delete;
    ~WakeAwaiter();

    bool await_ready() const { return m_state->fired(); }
    bool await_suspend(std::coroutine_handle<> handle);
    void await_resume() const {}

private:
    std::shared_ptr<WakeState> m_state;
    std::unique_ptr<QObject> m_context;
};

} // namespace tev::detail
