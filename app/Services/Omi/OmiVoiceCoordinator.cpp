/*
 * Toggles a voice capture on button events and ends it after silence, telling its owner through
 * two callbacks. Each start or audible level replaces the silence timer; when one runs out,
 * silenceExpiry() either stops the capture or, if it is too young, has recheckAfter() arm a new
 * timer later.
 */
#include "app/Services/Omi/OmiVoiceCoordinator.h"

#include "app/Services/Omi/OmiBluetoothService.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <chrono>

namespace quillstead {

namespace {
// Adding 0.5 rounds to the nearest millisecond for values from zero up, so 0.4 gives 400 even if
// the product falls slightly short.
constexpr qint64 ms(double seconds)
{
    return qint64(seconds * 1000.0 + 0.5);
}
} // namespace

OmiVoiceCoordinator::OmiVoiceCoordinator(OmiBluetoothService &bluetooth, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_lifetime(std::make_shared<CancellationSource>())
{
    // Direct: a button event runs inside the service's send.
    m_buttonSubscription = connect(&bluetooth, &OmiBluetoothService::buttonEvent, this, &OmiVoiceCoordinator::handle);
}

OmiVoiceCoordinator::~OmiVoiceCoordinator()
{
    disconnect(m_buttonSubscription);
    if (m_silenceTask)
        m_silenceTask->cancel();
    m_lifetime->cancel();
}

void OmiVoiceCoordinator::handle(OmiButtonEvent event)
{
    const qint64 now = m_clock.monotonicMs();
    // An ignored event does not move the reference point.
    if (m_lastToggleAtMs && now - *m_lastToggleAtMs < ms(toggleDebounce))
        return;
    m_lastToggleAtMs = now;
    if (m_isCapturing) {
        qCInfo(Log::omi, "voice: stop (%u)", unsigned(event));
        stop();
    } else {
        qCInfo(Log::omi, "voice: start (%u)", unsigned(event));
        start();
    }
}

void OmiVoiceCoordinator::start()
{
    // Set before onPress runs, so the callback sees a running capture and may itself call stop().
    m_isCapturing = true;
    m_capturingSinceMs = m_clock.monotonicMs();
    armSilenceTimer();
    if (onPress)
        onPress();
}

void OmiVoiceCoordinator::stop()
{
    if (!m_isCapturing)
        return;
    // Cleared before onRelease runs, so a stop() from inside the callback returns at once and the
    // release is reported once.
    m_isCapturing = false;
    if (m_silenceTask) {
        m_silenceTask->cancel();
        m_silenceTask.reset();
    }
    if (onRelease)
        onRelease();
}

void OmiVoiceCoordinator::armSilenceTimer()
{
    if (m_silenceTask)
        m_silenceTask->cancel();
    m_silenceTask = std::make_shared<CancellationSource>();
    detach(silenceExpiry(QPointer(this), &m_clock, m_silenceTask, m_capturingSinceMs), "OmiVoice.silence");
}

QCoro::Task<void> OmiVoiceCoordinator::silenceExpiry(QPointer<OmiVoiceCoordinator> self, Clock *clock,
                                                     std::shared_ptr<CancellationSource> task,
                                                     std::optional<qint64> capturingSinceMs)
{
    // The task shares ownership of its source, so it can still ask it after the coordinator has
    // replaced or dropped it.
    const bool slept = co_await clock->sleep(std::chrono::milliseconds(ms(silenceTimeout)), task->token());
    if (!slept || task->isCancelled() || !self || !self->m_isCapturing)
        co_return;
    if (capturingSinceMs) {
        const qint64 elapsed = clock->monotonicMs() - *capturingSinceMs;
        // A silent capture started at 0 expires at 1500 ms, which is under 4000. The re-check
        // waits 2500 + 100 ms, arms a new timer at 4100 ms, and the capture stops at about 5600
        // ms.
        if (elapsed < ms(minListeningDuration)) {
            // Not tracked: one that lands in a later capture merely restarts that capture's timer.
            detach(recheckAfter(self, clock, ms(minListeningDuration) - elapsed + 100, self->m_lifetime),
                   "OmiVoice.recheck");
            co_return;
        }
    }
    qCInfo(Log::omi, "voice: stop (silence)");
    self->stop();
}

QCoro::Task<void> OmiVoiceCoordinator::recheckAfter(QPointer<OmiVoiceCoordinator> self, Clock *clock, qint64 delayMs,
                                                    std::shared_ptr<CancellationSource> lifetime)
{
    const bool slept = co_await clock->sleep(std::chrono::milliseconds(delayMs), lifetime->token());
    if (!slept || !self)
        co_return;
    // If no capture is running by now, the timer still starts, but its expiry sees that and ends
    // without calling stop().
    self->armSilenceTimer();
}

} // namespace quillstead
