#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/Result.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tev {

// The error a joiner of a cancelled task receives.
inline Error cancelledError()
{
    return Error{QStringLiteral("cancelled"), QStringLiteral("The operation was cancelled.")};
}

// An in-flight piece of work that several callers can await. The work starts at once;
// every `join()` (before or after it ends) receives the same outcome. `cancel()` cancels
// the work's token and settles the outcome as cancelled at once, so joiners see
// cancellation even while the work winds down; a value it still produces is dropped.
// Main-thread (single-thread) use; copies share the same task.
template <class T>
class SharedTask {
public:
    using Outcome = Result<T>;
    using Work = std::function<QCoro::Task<T>(CancellationToken)>;

    static SharedTask start(Work work)
    {
        SharedTask task;
        task.m_state = std::make_shared<State>();
        runner(task.m_state, std::move(work));
        return task;
    }

    // The outcome: the work's value, or cancelledError().
    QCoro::Task<Outcome> join() const { return joinState(m_state, std::nullopt); }
    // The same, but a cancelled `token` ends this wait at once with cancelledError(); the
    // work itself goes on for its other joiners.
    QCoro::Task<Outcome> join(CancellationToken token) const { return joinState(m_state, std::move(token)); }

    void cancel() const
    {
        m_state->token.cancel();
        settle(m_state, cancelledError());
    }

    bool isFinished() const { return m_state && m_state->outcome.has_value(); }
    bool isCancelled() const { return m_state && m_state->token.isCancelled(); }
    CancellationToken token() const { return m_state->token; }

private:
    struct State {
        CancellationToken token;
        std::optional<Outcome> outcome;
        std::vector<std::shared_ptr<detail::WakeState>> joiners;
    };

    static void settle(const std::shared_ptr<State>& state, Outcome outcome)
    {
        if (state->outcome)
            return;
        state->outcome.emplace(std::move(outcome));
        auto joiners = std::move(state->joiners);
        state->joiners.clear();
        for (auto& wake : joiners)
            wake->fire();
    }

    static QCoro::Task<> runner(std::shared_ptr<State> state, Work work)
    {
        // The work's task is a named local, not a temporary inside co_await: GCC 12 can
        // destroy such temporaries twice.
        auto running = work(state->token);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
            settle(state, state->token.isCancelled() ? Outcome(cancelledError()) : Outcome());
        } else {
            T value = co_await std::move(running);
            settle(state, state->token.isCancelled() ? Outcome(cancelledError()) : Outcome(std::move(value)));
        }
    }

    static QCoro::Task<Outcome> joinState(std::shared_ptr<State> state, std::optional<CancellationToken> token)
    {
        if (!state->outcome) {
            auto wake = std::make_shared<detail::WakeState>();
            state->joiners.push_back(wake);
            std::optional<CancellationToken::CallbackId> callback;
            if (token)
                callback = token->onCancel([wake] { wake->fire(); });
            co_await detail::WakeAwaiter(wake);
            if (token && callback)
                token->removeCallback(*callback);
            if (!state->outcome)
                co_return Outcome(cancelledError());
        }
        // A copy for each joiner: co_return of a non-const lvalue moves it, which would
        // empty the shared outcome for every later joiner.
        const Outcome& outcome = *state->outcome;
        co_return outcome;
    }

    std::shared_ptr<State> m_state;
};

// Holds at most one running SharedTask: `run` joins the running one when there is one,
// and otherwise starts `work` ("a second caller joins the running task").
template <class T>
class SharedTaskSlot {
public:
    using Work = typename SharedTask<T>::Work;

    QCoro::Task<Result<T>> run(Work work)
    {
        if (!m_task || m_task->isFinished())
            m_task = SharedTask<T>::start(std::move(work));
        return m_task->join();
    }

    bool isRunning() const { return m_task && !m_task->isFinished(); }

    void cancel()
    {
        if (m_task)
            m_task->cancel();
    }

private:
    std::optional<SharedTask<T>> m_task;
};

} // namespace tev
