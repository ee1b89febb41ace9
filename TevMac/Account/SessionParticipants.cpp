#include "TevMac/Account/SessionParticipants.h"

namespace tev {

void SessionParticipants::add(SessionStage stage, Callback callback)
{
    m_callbacks[stage].push_back(std::move(callback));
}

void SessionParticipants::addImmediate(SessionStage stage, std::function<void(const SessionEvent&)> callback)
{
    add(stage, [callback = std::move(callback)](const SessionEvent& event) -> QCoro::Task<> {
        callback(event);
        co_return;
    });
}

bool SessionParticipants::has(SessionStage stage) const
{
    auto it = m_callbacks.find(stage);
    return it != m_callbacks.end() && !it->second.empty();
}

QCoro::Task<> SessionParticipants::run(SessionStage stage, SessionEvent event) const
{
    auto it = m_callbacks.find(stage);
    if (it == m_callbacks.end())
        co_return;
    // A copy: a callback may register further participants while it runs.
    const std::vector<Callback> callbacks = it->second;
    for (const Callback& callback : callbacks) {
        auto running = callback(event);
        co_await std::move(running);
    }
}

} // namespace tev
