#include "TevMac/Account/AnonymousMintGate.h"

namespace tev {

QCoro::Task<SessionResult<Uuid>> AnonymousMintGate::mint(Operation operation)
{
    auto joining = m_inflight.run([operation = std::move(operation)](CancellationToken) -> QCoro::Task<SessionResult<Uuid>> {
        auto running = operation();
        co_return co_await std::move(running);
    });
    Result<SessionResult<Uuid>> outcome = co_await std::move(joining);
    // The mint is never cancelled: an outcome is always the operation's own.
    if (!outcome)
        co_return AnyError::cancellation();
    co_return outcome.value();
}

} // namespace tev
