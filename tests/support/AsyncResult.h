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

} // namespace nuvora::test
