#pragma once

#include "Platform/Async/SharedTask.h"
#include "Platform/Foundation/Uuid.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

namespace tev {

// Where the coordinator runs its session jobs (the launch job, the session job, the job behind
// the post-sign-in gate). Each job runs in its own task, starting on the next turn of the
// event loop, and is kept while it runs. Starting a job never waits for, replaces or cancels
// another; nothing cancels a job. Main thread only.
class ForegroundSessionWork {
public:
    using Job = std::function<QCoro::Task<>()>;

    ForegroundSessionWork();
    SharedTask<void> start(Job job);
    qsizetype runningCount() const { return m_tasks->size(); }

private:
    std::shared_ptr<QHash<Uuid, SharedTask<void>>> m_tasks;
};

// Resumes on the next turn of the main event loop.
QCoro::Task<> nextEventLoopTurn();

} // namespace tev
