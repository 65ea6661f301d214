#pragma once

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>
#include <variant>

namespace quillstead {

// The time limit of withTimeout ran out.
struct AsyncTimeoutError : std::exception
{
    const char *what() const noexcept override { return "time limit ran out"; }
    friend bool operator==(const AsyncTimeoutError &, const AsyncTimeoutError &) { return true; }
};

// An operation that stops when its token is cancelled (QCoro cannot cancel a coroutine).
template <typename T>
using CancellableOperation = std::function<QCoro::Task<T>(CancellationToken)>;

namespace detail {

template <typename T>
using StoredValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The first of the operation, the timer and the caller's cancellation to finish delivers the
// outcome; Completion drops every later one, so the caller is resumed exactly once.
template <typename T>
struct TimeoutCoordinator
{
    using Outcome = std::variant<StoredValue<T>, std::exception_ptr>;

    Completion<Outcome> outcome;
    CancellationSource operationCancel;
    CancellationSource timerCancel;

    static QCoro::Task<void> runOperation(CancellableOperation<T> operation, CancellationToken token,
                                          Completion<Outcome> outcome)
    {
        // `operation` lives in this frame until its task is done (a lambda coroutine needs its closure).
        try {
            if constexpr (std::is_void_v<T>) {
                co_await operation(token);
                outcome.complete(Outcome(std::in_place_index<0>));
            } else {
                T value = co_await operation(token);
                outcome.complete(Outcome(std::in_place_index<0>, std::move(value)));
            }
        } catch (...) {
            outcome.complete(Outcome(std::in_place_index<1>, std::current_exception()));
        }
    }

    static QCoro::Task<void> runTimer(std::chrono::milliseconds limit, CancellationToken token,
                                      Completion<Outcome> outcome, CancellationSource operationCancel)
    {
        // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
        const bool elapsed = co_await Clock::shared().sleep(limit, token);
        if (!elapsed)
            co_return; // the outcome is in; the timer was revoked
        if (outcome.complete(Outcome(std::in_place_index<1>, std::make_exception_ptr(AsyncTimeoutError()))))
            operationCancel.cancel();
    }
};

} // namespace detail

// Runs the operation under a time limit and returns as soon as the first of three things happens:
// it finishes (its value or error), the limit passes (AsyncTimeoutError; the operation's token is
// cancelled and its late result dropped), or `caller` is cancelled (OperationCancelled, likewise).
// A caller already cancelled gets OperationCancelled and the operation never starts. Time comes
// from Clock::shared().
template <typename T>
QCoro::Task<T> withTimeout(std::chrono::milliseconds limit, CancellableOperation<T> operation,
                           CancellationToken caller = {})
{
    using Coordinator = detail::TimeoutCoordinator<T>;
    using Outcome = typename Coordinator::Outcome;
    if (caller.isCancelled())
        throw OperationCancelled();

    Coordinator coordinator;
    auto registration
        = caller.onCancelled([outcome = coordinator.outcome, cancel = coordinator.operationCancel]() mutable {
              if (outcome.complete(Outcome(std::in_place_index<1>, std::make_exception_ptr(OperationCancelled()))))
                  cancel.cancel();
          });
    if (!coordinator.outcome.isCompleted()) { // a cancellation that raced the check above starts nothing
        detach(
            Coordinator::runOperation(std::move(operation), coordinator.operationCancel.token(), coordinator.outcome),
            "withTimeout.operation");
        detach(Coordinator::runTimer(limit, coordinator.timerCancel.token(), coordinator.outcome,
                                     coordinator.operationCancel),
               "withTimeout.timer");
    }

    Outcome result = co_await coordinator.outcome.wait();
    registration.reset();
    coordinator.timerCancel.cancel();
    if (result.index() == 1)
        std::rethrow_exception(std::get<1>(result));
    if constexpr (!std::is_void_v<T>)
        co_return std::move(std::get<0>(result));
}

} // namespace quillstead
