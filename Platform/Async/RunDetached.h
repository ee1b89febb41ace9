#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace tev {

// Runs `fn` on the global thread pool and resumes the awaiting coroutine on its own
// thread with the result. `fn` must only touch values (no objects of the caller's thread).
// Bind `fn` and the returned task to named locals before co_await: GCC 12 destroys a
// capturing lambda temporary inside a co_await expression twice.
template <class Fn, class T = std::invoke_result_t<std::decay_t<Fn>>>
QCoro::Task<T> runDetached(Fn fn)
{
    auto future = QtConcurrent::run(std::move(fn));
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

} // namespace tev
