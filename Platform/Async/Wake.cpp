#include "Platform/Async/Wake.h"

namespace tev::detail {

void WakeState::fire()
{
    QMutexLocker locker(&m_mutex);
    if (m_fired)
        return;
    m_fired = true;
    if (m_handle && m_context) {
        // Resumed from the event loop of the coroutine's thread, never inside fire().
        const auto handle = m_handle;
        QMetaObject::invokeMethod(m_context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

bool WakeState::fired() const
{
    QMutexLocker locker(&m_mutex);
    return m_fired;
}

bool WakeState::arm(std::coroutine_handle<> handle, QObject* context)
{
    QMutexLocker locker(&m_mutex);
    if (m_fired)
        return false;
    m_handle = handle;
    m_context = context;
    return true;
}

void WakeState::disarm()
{
    QMutexLocker locker(&m_mutex);
    m_handle = {};
    m_context = nullptr;
}

WakeAwaiter::~WakeAwaiter()
{
    if (m_state)
        m_state->disarm();
}

bool WakeAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_context = std::make_unique<QObject>();
    return m_state->arm(handle, m_context.get());
}

} // namespace tev::detail
