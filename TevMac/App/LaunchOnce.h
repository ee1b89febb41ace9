#pragma once

#include "Platform/Async/SharedTask.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace tev {

// Runs a producer once: the first caller starts it and gets its value; every later caller
// waits for that first run to finish and then gets the value it passed itself.
template <class Value>
class LaunchOnce {
public:
    QCoro::Task<Value> run(Value later, std::function<QCoro::Task<Value>()> producer)
    {
        if (m_first) {
            const auto first = *m_first;
            auto awaited10 = first.join();
            (void)co_await std::move(awaited10);
            co_return later;
        }
        // Stored before the first wait, so a concurrent caller cannot start a second run.
        m_first = SharedTask<Value>::start([producer = std::move(producer)](CancellationToken) { return producer(); });
        const auto first = *m_first;
        auto awaited11 = first.join();
        const auto outcome = co_await std::move(awaited11);
        co_return outcome ? *outcome : later;
    }
    bool hasRun() const { return m_first.has_value(); }

private:
    std::optional<SharedTask<Value>> m_first;
};

} // namespace tev
