#pragma once

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

namespace quillstead::test {

// QCoro::waitFor never returns when the awaited task throws (QCoro 0.8): tasks are settled in a
// coroutine that catches the client's error type first.
template<typename T, typename Error>
struct Outcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::optional<Error> error;
};

template<typename Error, typename T>
QCoro::Task<Outcome<T, Error>> settle(QCoro::Task<T> task)
{
    Outcome<T, Error> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.value = true;
        } else {
            out.value = co_await std::move(task);
        }
    } catch (const Error &error) {
        out.error = error;
    }
    co_return out;
}

// The error a task fails with, or nothing when it succeeds.
template<typename Error, typename T>
std::optional<Error> failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle<Error>(std::move(task))).error;
}

// The result of a task that must succeed; a failure is recorded and a default value returned.
template<typename Error, typename T>
auto succeed(QCoro::Task<T> task)
{
    auto out = QCoro::waitFor(settle<Error>(std::move(task)));
    if (out.error)
        ADD_FAILURE() << "failed: " << out.error->what();
    if constexpr (!std::is_void_v<T>)
        return out.value.value_or(T{});
}

} // namespace quillstead::test
