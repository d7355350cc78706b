#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace nuvora {

// What a piece of work done on another thread gave: its value, or what it threw.
template<typename T>
struct WorkResult {
    std::optional<T> value;
    std::exception_ptr error;
};

// The threads that the slow work of the views runs on (the key derivation of transfer
// files): a pool of their own, apart from Qt's global pool, which painting uses too.
// Made on first use, owned by the application object.
QThreadPool &offMainThreadPool();

// Starts `work` on offMainThreadPool(). A coroutine on the main thread awaits the
// future (co_await resumes it there); whatever the work throws comes back in the
// result, unchanged, so the caller sees the same failures as a direct call.
//
// Start the work in a statement of its own and await the future in the next: a
// closure that is a temporary of the awaiting statement would live in the coroutine's
// frame across the wait.
template<typename Work>
QFuture<WorkResult<std::invoke_result_t<Work>>> offMainThread(Work work)
{
    using T = std::invoke_result_t<Work>;
    return QtConcurrent::run(&offMainThreadPool(), [work = std::move(work)]() mutable {
        WorkResult<T> result;
        try {
            result.value.emplace(work());
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
}

} // namespace nuvora
