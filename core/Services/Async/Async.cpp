/*
 * Keeps one process-wide count of detached tasks, which detach() raises and lowers around each
 * task, and logs the failures that detach() catches.
 */
#include "core/Services/Async/Async.h"

#include "core/Services/Diagnostics/Logger.h"

#include <atomic>

namespace quillstead {

namespace {
std::atomic<int> runningDetached{0};
}

void detail::countDetached(int change)
{
    runningDetached.fetch_add(change, std::memory_order_relaxed);
}

int detachedTasksRunning()
{
    return runningDetached.load(std::memory_order_relaxed);
}

void detail::logDetachedFailure(const QByteArray &what, const char *reason)
{
    qCWarning(Log::async, "detach: task %s failed — %s", what.constData(), reason);
}

} // namespace quillstead
