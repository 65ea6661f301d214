/*
 * Supplies the default clock from Qt: wall time, a monotonic millisecond count, and a sleep that
 * either a timer or a cancellation ends.
 */
#include "core/Services/Async/Clock.h"

#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"

#include <QElapsedTimer>
#include <QTimer>

namespace quillstead {

Clock &Clock::shared()
{
    return SharedInstance<Clock>::get();
}

Clock *Clock::makeDefault()
{
    return new SystemClock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const
{
    // Started by the first call, so the first reading is about 0 and later ones count from there.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QCoro::Task<bool> SystemClock::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    Completion<bool> done;
    // The timer is owned by the coroutine frame, so a cancelled sleep stops its timer too.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [done] { done.complete(true); });
    timer.start(duration);
    // Whichever of timer and token completes first decides the result. A token cancelled since the
    // check above runs this callback at once, so the sleep still ends with false.
    auto registration = token.onCancelled([done] { done.complete(false); });
    co_return co_await done.wait();
}

} // namespace quillstead
