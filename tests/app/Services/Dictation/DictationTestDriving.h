#pragma once

// Runs a task of the dictation services to its end on a manual clock: whenever it sleeps, time
// moves on to the earliest wake. Real time stays at a few event-loop turns.

#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quillstead::test {

template <typename T>
QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> &result)
{
    T value = co_await std::move(task);
    result.emplace(std::move(value));
}

inline QCoro::Task<void> noteDone(QCoro::Task<void> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// Event-loop turns and clock moves until `done`; false when nothing more can happen.
template <typename Done>
bool driveUntil(ManualClock &clock, Done done)
{
    for (int turn = 0; turn < 100000; ++turn) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (done())
            return true;
        const auto wake = clock.nextWake(std::chrono::hours(24));
        if (!wake)
            return false;
        clock.advance(*wake);
    }
    return false;
}

template <typename T>
T runOnClock(ManualClock &clock, QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::Task<void> running = storeResult(std::move(task), result);
    const bool finished = driveUntil(clock, [&] { return result.has_value(); });
    EXPECT_TRUE(finished) << "the task never finished";
    if (!finished)
        return T{};
    return std::move(*result);
}

// Where keys may be typed and read back: a private virtual X server with AT-SPI.
inline bool onPrivateAccessibleDisplay()
{
    return qgetenv("QUILLSTEAD_PRIVATE_DISPLAY") == "1" && QGuiApplication::platformName() == QLatin1String("xcb");
}
inline constexpr const char *privateAccessibleDisplayOnly
    = "types keys: runs only on a private virtual X server with AT-SPI (scripts/accessibility-xvfb)";

} // namespace quillstead::test
