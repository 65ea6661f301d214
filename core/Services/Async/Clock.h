#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <chrono>

namespace quillstead {

// The one source of time. Every time rule reads now()/monotonicMs() and waits with sleep(),
// so tests swap in a manual clock and move time forward without waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time in UTC.
    virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic scale (only differences mean anything).
    virtual qint64 monotonicMs() const = 0;
    // Resolves true when the duration has passed, false when the token was cancelled first.
    // Must be awaited on a thread with an event loop.
    virtual QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) = 0;

    // The system clock unless a test installed another through SharedInstance<Clock>.
    static Clock &shared();
    static Clock *makeDefault();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;
};

} // namespace quillstead
