#pragma once

#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <type_traits>
#include <variant>

namespace quillstead {

// Runs blocking work on a pool thread and resumes the awaiting coroutine on its own thread with the
// work's value or its exception. The work must not touch objects of the awaiting thread.
template <typename T>
QCoro::Task<T> runOffThread(QThreadPool &pool, std::function<T()> work)
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Outcome = std::variant<Stored, std::exception_ptr>;
    const Completion<Outcome> done;
    pool.start([done, work = std::move(work)] {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                done.complete(Outcome(std::in_place_index<0>));
            } else {
                done.complete(Outcome(std::in_place_index<0>, work()));
            }
        } catch (...) {
            done.complete(Outcome(std::in_place_index<1>, std::current_exception()));
        }
    });
    Outcome outcome = co_await done.wait();
    if (outcome.index() == 1)
        std::rethrow_exception(std::get<1>(outcome));
    if constexpr (!std::is_void_v<T>)
        co_return std::move(std::get<0>(outcome));
}

} // namespace quillstead
