#include "Platform/Async/CancellationToken.h"

#include <QMutex>
#include <utility>
#include <vector>

namespace tev {

struct CancellationToken::State {
    QMutex mutex;
    bool cancelled = false;
    CallbackId nextId = 1;
    std::vector<std::pair<CallbackId, std::function<void()>>> callbacks;
};

CancellationToken::CancellationToken() : m_state(std::make_shared<State>()) {}

void CancellationToken::cancel() const
{
    std::vector<std::pair<CallbackId, std::function<void()>>> callbacks;
    {
        QMutexLocker locker(&m_state->mutex);
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        callbacks = std::move(m_state->callbacks);
        m_state->callbacks.clear();
    }
    for (auto& [id, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->cancelled;
}

CancellationToken::CallbackId CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        QMutexLocker locker(&m_state->mutex);
        if (!m_state->cancelled) {
            const CallbackId id = m_state->nextId++;
            m_state->callbacks.emplace_back(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancellationToken::removeCallback(CallbackId id) const
{
    QMutexLocker locker(&m_state->mutex);
    std::erase_if(m_state->callbacks, [id](const auto& entry) { return entry.first == id; });
}

} // namespace tev
