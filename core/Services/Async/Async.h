#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <exception>

namespace quillstead {

namespace detail {
void logDetachedFailure(const QByteArray &what, const char *reason);
}

// The one way to start a task that nobody awaits: every exception is caught and logged, so none
// can reach the Qt event loop. `what` names the task in the log ("ChatSync.poll").
template<typename T>
void detach(QCoro::Task<T> &&task, const char *what)
{
    [](QCoro::Task<T> running, QByteArray name) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (const std::exception &error) {
            detail::logDetachedFailure(name, error.what());
        } catch (...) {
            detail::logDetachedFailure(name, "unknown exception");
        }
    }(std::move(task), QByteArray(what));
}

} // namespace quillstead
