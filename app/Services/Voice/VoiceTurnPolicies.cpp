/*
 * Settles small questions about a voice turn from the values passed in: whether it may record,
 * which key press it belongs to, and how its end is reported. Those functions keep no state and
 * can be called in any order. The watchdog is the stateful part: arm stores a token and starts a
 * detached timer, and that timer may act only if it can still claim the same token when its sleep
 * ends.
 */
#include "app/Services/Voice/VoiceTurnPolicies.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"

#include <cmath>

namespace quillstead {
namespace VoiceCaptureGate {

const QString deniedMessage
    = QStringLiteral("Microphone access is off — turn it on in your desktop's Privacy settings");

} // namespace VoiceCaptureGate
} // namespace quillstead

namespace quillstead {

MicGateOutcome VoiceCaptureGate::decide(TurnSource source, MicAuthStatus micStatus)
{
    // Tested before the status, so a denied microphone does not stop an omi turn.
    if (source == TurnSource::omi)
        return MicGateOutcome::allowed();
    switch (micStatus) {
    case MicAuthStatus::unknown:
        return MicGateOutcome::needsPermission();
    case MicAuthStatus::granted:
        return MicGateOutcome::allowed();
    case MicAuthStatus::denied:
        return MicGateOutcome::denied(deniedMessage);
    }
    // Reached only by a status outside the three cases; it leads to asking, not to recording.
    return MicGateOutcome::needsPermission();
}

std::optional<QDateTime> CaptureErrorPolicy::claimPress(const std::optional<QDateTime> &lastPress,
                                                        const QDateTime &start)
{
    // An invalid time has no usable distance to another, so it is turned away before the
    // subtraction.
    if (!lastPress || !lastPress->isValid() || !start.isValid())
        return std::nullopt;
    const qint64 elapsedMs = lastPress->msecsTo(start);
    // Both ends are included: a press 3200 ms or exactly 5000 ms before the start is claimed, one
    // 5001 ms before is not. A negative value means the press came after the start.
    if (elapsedMs < 0 || elapsedMs > 5000)
        return std::nullopt;
    return lastPress;
}

const char *WarmupCapturePolicy::name(WaitResult result)
{
    switch (result) {
    case WaitResult::ready:
        return "ready";
    case WaitResult::cancelled:
        return "cancelled";
    case WaitResult::timedOut:
        return "timedOut";
    }
    return "ready";
}

// The names are spelled out because they differ from the enumerators, as in tooShort and
// "too_short". A value outside the cases gives a null string.
QString VoiceTurnOutcomes::wireName(VoiceTurnOutcome outcome)
{
    switch (outcome) {
    case VoiceTurnOutcome::completed:
        return QStringLiteral("completed");
    case VoiceTurnOutcome::cancelled:
        return QStringLiteral("cancelled");
    case VoiceTurnOutcome::aborted:
        return QStringLiteral("aborted");
    case VoiceTurnOutcome::failed:
        return QStringLiteral("failed");
    case VoiceTurnOutcome::tooShort:
        return QStringLiteral("too_short");
    }
    return {};
}

QString VoiceTurnOutcomes::wireName(VoiceTurnFailure failure)
{
    switch (failure) {
    case VoiceTurnFailure::noAudio:
        return QStringLiteral("no_audio");
    case VoiceTurnFailure::noSpeech:
        return QStringLiteral("no_speech");
    case VoiceTurnFailure::transcribeFailed:
        return QStringLiteral("transcribe_failed");
    case VoiceTurnFailure::insertBlocked:
        return QStringLiteral("insert_blocked");
    }
    return {};
}

std::pair<VoiceTurnOutcome, std::optional<VoiceTurnFailure>> VoiceTurnOutcomes::classifying(
    VoiceTurnOutcome outcome, std::optional<VoiceTurnFailure> failure, std::optional<double> held)
{
    // An empty optional equals no enumerator, so a turn without a failure reason is not an empty
    // capture.
    const bool emptyCapture = failure == VoiceTurnFailure::noAudio || failure == VoiceTurnFailure::noSpeech;
    // A NaN hold compares false with everything, so it keeps the failure.
    if (outcome == VoiceTurnOutcome::failed && emptyCapture && held && *held < 0.5)
        return {VoiceTurnOutcome::tooShort, std::nullopt};
    // A failed noSpeech turn held for 0.3 s has already left as tooShort with no failure; the same
    // turn held for exactly 0.5 s comes here unchanged.
    return {outcome, failure};
}

VoiceTurnWatchdog::VoiceTurnWatchdog(Clock &clock)
    : m_clock(clock)
    , m_self(std::make_shared<VoiceTurnWatchdog *>(this))
{
}

VoiceTurnWatchdog::~VoiceTurnWatchdog()
{
    // Timers still waiting find no watchdog and do nothing.
    m_self.reset();
    m_lifetime.cancel();
}

void VoiceTurnWatchdog::arm(double seconds, qint64 token, std::function<void()> onFire)
{
    {
        // The token is stored before the timer starts, so that even a zero delay finds it armed.
        // The inner scope frees the lock before wait runs, since takeIfArmed locks the same
        // non-recursive mutex.
        std::lock_guard guard(m_lock);
        m_armedToken = token;
    }
    // Negative, infinite and NaN times all become a zero delay; 1.25 becomes 1250 ms.
    const double bounded = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const auto delay = std::chrono::milliseconds(qint64(std::llround(bounded * 1000.0)));
    detach(wait(m_self, m_clock, m_lifetime.token(), delay, token, std::move(onFire)), "VoiceTurnWatchdog.wait");
}

void VoiceTurnWatchdog::disarm()
{
    std::lock_guard guard(m_lock);
    m_armedToken.reset();
}

std::optional<qint64> VoiceTurnWatchdog::armedToken() const
{
    std::lock_guard guard(m_lock);
    return m_armedToken;
}

bool VoiceTurnWatchdog::takeIfArmed(qint64 token)
{
    std::lock_guard guard(m_lock);
    // A disarmed watchdog holds no token and so matches none. Comparing and clearing under one
    // lock lets a single caller win: after arming 7 and then 8, the timer for 7 gets false and 8
    // stays armed.
    if (m_armedToken != token)
        return false;
    m_armedToken.reset();
    return true;
}

// Static, with the watchdog reached through a weak pointer, because the coroutine can still be
// sleeping when the watchdog is destroyed. The clock is held by reference and must outlive the
// sleep.
QCoro::Task<void> VoiceTurnWatchdog::wait(std::weak_ptr<VoiceTurnWatchdog *> self, Clock &clock,
                                          CancellationToken lifetime, std::chrono::milliseconds delay, qint64 token,
                                          std::function<void()> onFire)
{
    // GCC 12 miscompiles co_await inside a condition: await as a statement.
    const bool slept = co_await clock.sleep(delay, lifetime);
    if (!slept)
        co_return;
    const std::shared_ptr<VoiceTurnWatchdog *> watchdog = self.lock();
    if (!watchdog || !(*watchdog)->takeIfArmed(token))
        co_return;
    // The token is already cleared here, so onFire can arm a new one without it being wiped
    // afterwards.
    onFire();
}

} // namespace quillstead
