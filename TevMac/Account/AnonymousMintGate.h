#pragma once

#include "Platform/Async/SharedTask.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Account/SessionResult.h"

#include <functional>

namespace tev {

// Shares one anonymous sign-up among every caller that asks while it runs: at most one
// request is in flight per process, and every joiner gets the same user id or error. A
// joiner's own operation is never run. Main thread only.
class AnonymousMintGate {
public:
    using Operation = std::function<QCoro::Task<SessionResult<Uuid>>()>;

    QCoro::Task<SessionResult<Uuid>> mint(Operation operation);
    bool isMinting() const { return m_inflight.isRunning(); }

private:
    SharedTaskSlot<SessionResult<Uuid>> m_inflight;
};

} // namespace tev
