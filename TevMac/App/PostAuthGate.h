#pragma once

#include "Platform/Async/CancellationToken.h"
#include "Platform/Async/SleepClock.h"
#include "Platform/Async/Wake.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <deque>
#include <memory>
#include <optional>

namespace tev {

class CDUserProfile;

// Whether a profile row belongs to a full account: signed in, and either an e-mail (spaces
// count) or the store-refill marker for its id.
bool isFullAccount(const CDUserProfile& profile, const UserDefaults& defaults);

// A queue on the main thread: producers push, one consumer awaits the next element; after
// `finish` the consumer gets none and later pushes are dropped.
template <class T>
class MainQueue {
public:
    void push(T value)
    {
        if (m_state->finished)
            return;
        m_state->items.push_back(std::move(value));
        wake();
    }
    void finish()
    {
        m_state->finished = true;
        wake();
    }
    bool isFinished() const { return m_state->finished; }
    // None once the queue is finished and drained.
    QCoro::Task<std::optional<T>> next()
    {
        auto state = m_state;
        while (state->items.empty() && !state->finished) {
            state->waiter = std::make_shared<detail::WakeState>();
            co_await detail::WakeAwaiter(state->waiter);
        }
        if (state->items.empty())
            co_return std::nullopt;
        T value = std::move(state->items.front());
        state->items.pop_front();
        co_return std::optional<T>(std::move(value));
    }

private:
    struct State {
        std::deque<T> items;
        bool finished = false;
        std::shared_ptr<detail::WakeState> waiter;
    };
    void wake()
    {
        if (auto waiter = std::exchange(m_state->waiter, nullptr))
            waiter->fire();
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The rules by which the content load behind the post-sign-in gate is judged.
struct PostAuthGate {
    enum class Event { contentReady, completed };

    struct Motion {
        qint64 processed = 0;
        qint64 activity = 0;
        Date lastMotionAt;
        bool operator==(const Motion&) const = default;
    };

    enum class Verdict { waiting, succeeded, failed };

    static constexpr std::chrono::milliseconds tickInterval{200};
    static constexpr double stallLimitSeconds = 25;

    struct Facts {
        qint64 processed = 0;
        qint64 activity = 0;
        std::optional<Date> lastCleanPullConclusionAt;
        bool offline = false;
    };

    // One element of the merged stream (an event, or none for a tick; the stream's end is
    // `ended`), judged with the load's start and its motion record, which it updates.
    static Verdict judge(bool ended, std::optional<Event> element, const Facts& facts, Date startedAt, Date now,
                         Motion& motion);

    // Pushes an empty element every `interval` until cancelled.
    static QCoro::Task<> tick(SleepClock::Duration interval, MainQueue<std::optional<Event>> into,
                              SleepClock& clock, CancellationToken token);
};

} // namespace tev
