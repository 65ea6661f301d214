#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <exception>

namespace quillstead {

namespace detail {
void logDetachedFailure(const QByteArray &what, const char *reason);
void countDetached(int change);
} // namespace detail

// How many detached tasks have started and not yet ended; a test waits for none before it tears
// down what they hold.
int detachedTasksRunning();

// The one way to start a task that nobody awaits: every exception is caught and logged, so none
// can reach the Qt event loop. `what` names the task in the log ("ChatSync.poll").
template <typename T>
void detach(QCoro::Task<T> &&task, const char *what)
{
    [](QCoro::Task<T> running, QByteArray name) -> QCoro::Task<void> {
        detail::countDetached(1);
        try {
            co_await std::move(running);
        } catch (const std::exception &error) {
            detail::logDetachedFailure(name, error.what());
        } catch (...) {
            detail::logDetachedFailure(name, "unknown exception");
        }
        detail::countDetached(-1);
    }(std::move(task), QByteArray(what));
}

} // namespace quillstead
