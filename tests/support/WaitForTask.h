#pragma once

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace quillstead::test {

namespace detail {

template <typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<TaskOutcome<T>> catchOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        T value = co_await std::move(task);
        outcome.value.emplace(std::move(value));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

struct VoidOutcome
{
    std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> catchVoid(QCoro::Task<void> task)
{
    VoidOutcome outcome;
    try {
        co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace detail

// QCoro::waitFor that rethrows what the task threw: QCoro 0.8's own waitFor never returns when the
// awaited task ends with an exception after suspending.
template <typename T>
T waitForTask(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        const detail::VoidOutcome outcome = QCoro::waitFor(detail::catchVoid(std::move(task)));
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } else {
        detail::TaskOutcome<T> outcome = QCoro::waitFor(detail::catchOutcome(std::move(task)));
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        return std::move(*outcome.value);
    }
}

// Awaits a task started elsewhere and then sets `done`, so a test can drive the event loop while it
// runs. A free coroutine on purpose: a capturing lambda called where it is made dies before its frame.
inline QCoro::Task<void> markDone(QCoro::Task<void> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// What the task threw as E, or nothing when it finished or threw something else.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// How a task failed, whatever it threw; null when it succeeded.
inline std::exception_ptr waitForFailure(QCoro::Task<void> task)
{
    return QCoro::waitFor(detail::catchVoid(std::move(task))).error;
}

// The result of a task that must succeed; a failure of type E is recorded and a default returned.
template <typename E, typename T>
auto succeed(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            waitForTask(std::move(task));
        else
            return waitForTask(std::move(task));
    } catch (const E &error) {
        ADD_FAILURE() << "failed: " << error.what();
    }
    if constexpr (!std::is_void_v<T>)
        return T{};
}

} // namespace quillstead::test
