#pragma once

#include <qcorotask.h>

#include <exception>
#include <optional>

namespace nuvora::test {

// The outcome of a coroutine run to its end: its value, or what it threw.
template<typename T>
struct AsyncResult {
    std::optional<T> value;
    std::exception_ptr error;

    // The thrown exception as E; none when it threw something else or nothing.
    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {
template<typename T>
QCoro::Task<AsyncResult<T>> capture(QCoro::Task<T> task)
{
    AsyncResult<T> result;
    try {
        result.value.emplace(co_await std::move(task));
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}
} // namespace detail

// Runs `task` in a nested event loop until it ends. Exceptions are caught inside the
// coroutine, because QCoro::waitFor would never return after one.
template<typename T>
AsyncResult<T> runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(detail::capture(std::move(task)));
}

// The same for a task without a value: its result holds true once it ran to its end.
inline AsyncResult<bool> runTask(QCoro::Task<void> task)
{
    return runTask([](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

// Runs `task` to its end and gives its value; what it threw is thrown again here.
template<typename T>
T finish(QCoro::Task<T> task)
{
    AsyncResult<T> result = runTask(std::move(task));
    if (result.error)
        std::rethrow_exception(result.error);
    return std::move(*result.value);
}

inline void finish(QCoro::Task<void> task)
{
    const AsyncResult<bool> result = runTask(std::move(task));
    if (result.error)
        std::rethrow_exception(result.error);
}

} // namespace nuvora::test
