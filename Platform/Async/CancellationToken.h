#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace tev {

// A shared cancellation flag: copies see the same state. Cancelling is one-way and may
// happen on any thread; callbacks run on the cancelling thread, once, outside any lock.
class CancellationToken {
public:
    using CallbackId = quint64;

    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    // Runs `callback` when the token is cancelled, or at once (returning 0) when it
    // already is.
    CallbackId onCancel(std::function<void()> callback) const;
    void removeCallback(CallbackId id) const;

    bool operator==(const CancellationToken& other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tev
