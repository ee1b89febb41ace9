#include "TevMac/App/ForegroundSessionWork.h"

#include "Platform/Async/Wake.h"

#include <QTimer>

namespace tev {

QCoro::Task<> nextEventLoopTurn()
{
    auto wake = std::make_shared<detail::WakeState>();
    QTimer::singleShot(0, [wake] { wake->fire(); });
    auto awaited13 = detail::WakeAwaiter(wake);
    co_await std::move(awaited13);
}

ForegroundSessionWork::ForegroundSessionWork() : m_tasks(std::make_shared<QHash<Uuid, SharedTask<void>>>()) {}

SharedTask<void> ForegroundSessionWork::start(Job job)
{
    const Uuid id = Uuid::create();
    std::weak_ptr<QHash<Uuid, SharedTask<void>>> holder = m_tasks;
    auto task = SharedTask<void>::start([job = std::move(job), holder, id](CancellationToken) -> QCoro::Task<> {
        auto awaited14 = nextEventLoopTurn();
        co_await std::move(awaited14);
        auto running = job();
        co_await std::move(running);
        if (auto tasks = holder.lock())
            tasks->remove(id);
    });
    m_tasks->insert(id, task);
    return task;
}

} // namespace tev
