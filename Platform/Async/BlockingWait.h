#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <optional>
#include <type_traits>

namespace tev {

namespace detail {
template <class T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::optional<T>* out, bool* done, QEventLoop* loop)
{
    out->emplace(co_await std::move(task));
    *done = true;
    loop->quit();
}

inline QCoro::Task<> finishVoid(QCoro::Task<> task, bool* done, QEventLoop* loop)
{
    co_await std::move(task);
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a local event loop until `task` finishes and returns its value. Unlike
// QCoro::waitFor it accepts values without a default constructor (tev::Result).
template <class T>
T blockingWait(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::finishVoid(std::move(task), &done, &loop);
        if (!done)
            loop.exec();
    } else {
        std::optional<T> result;
        auto runner = detail::finishInto<T>(std::move(task), &result, &done, &loop);
        if (!done)
            loop.exec();
        return std::move(*result);
    }
}

} // namespace tev
