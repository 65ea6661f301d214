#pragma once

#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quillstead::test {

namespace detail {

template <typename T>
QCoro::Task<void> keepOutcome(QCoro::Task<T> task, std::optional<TaskOutcome<T>> &out)
{
    TaskOutcome<T> outcome = co_await catchOutcome(std::move(task));
    out = std::move(outcome);
}

} // namespace detail

// Runs the task to its end, moving the manual clock over every pause shorter than two minutes it
// takes; rethrows what the task threw.
template <typename T>
T drive(ManualClock &clock, QCoro::Task<T> task)
{
    using namespace std::chrono_literals;
    std::optional<detail::TaskOutcome<T>> out;
    QCoro::Task<void> runner = detail::keepOutcome(std::move(task), out);
    const bool finished = processEventsUntil([&] {
        if (out)
            return true;
        if (const auto wake = clock.nextWake(120s))
            clock.advance(*wake);
        return false;
    });
    if (!finished)
        throw std::runtime_error("the task did not finish");
    if (out->error)
        std::rethrow_exception(out->error);
    return std::move(*out->value);
}

} // namespace quillstead::test
