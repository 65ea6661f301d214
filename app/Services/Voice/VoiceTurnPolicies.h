#pragma once

#include "app/Services/Account/PermissionsService.h"
#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillstead {

class Clock;

// The microphone permission as the gate reads it: the permission service's, unchanged.
using MicAuthStatus = PermissionsService::Status;

// May a voice turn record from this computer's microphone now?
struct MicGateOutcome
{
    enum class Kind { allowed, needsPermission, denied };
    Kind kind;
    QString message; // the refusal shown to the user when denied

    static MicGateOutcome allowed() { return {Kind::allowed, {}}; }
    static MicGateOutcome needsPermission() { return {Kind::needsPermission, {}}; }
    static MicGateOutcome denied(QString text) { return {Kind::denied, std::move(text)}; }
    bool operator==(const MicGateOutcome &) const = default;
};

namespace VoiceCaptureGate {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString deniedMessage;
// The wearable never needs this computer's microphone; a hot-key turn asks first when never asked.
MicGateOutcome decide(TurnSource source, MicAuthStatus micStatus);
} // namespace VoiceCaptureGate

namespace CaptureErrorPolicy {
// The press a capture starting at `start` belongs to: the last press when it came 0 to 5 s before.
std::optional<QDateTime> claimPress(const std::optional<QDateTime> &lastPress, const QDateTime &start);
} // namespace CaptureErrorPolicy

namespace WarmupCapturePolicy {
// How a wait for the speech engines ended while captured audio was held back.
enum class WaitResult { ready, cancelled, timedOut };
// The case name, as logged.
const char *name(WaitResult result);
} // namespace WarmupCapturePolicy

// How a voice turn ended, and why a failed one failed (wire names for the turn's analytics).
enum class VoiceTurnOutcome { completed, cancelled, aborted, failed, tooShort };
enum class VoiceTurnFailure { noAudio, noSpeech, transcribeFailed, insertBlocked };

namespace VoiceTurnOutcomes {
QString wireName(VoiceTurnOutcome outcome);
QString wireName(VoiceTurnFailure failure);
// A failed turn for want of audio or speech whose hold lasted under 0.5 s was too short; anything
// else stays as it is (a missing hold, or one that is not a number, keeps the failure).
std::pair<VoiceTurnOutcome, std::optional<VoiceTurnFailure>> classifying(VoiceTurnOutcome outcome,
                                                                         std::optional<VoiceTurnFailure> failure,
                                                                         std::optional<double> held);
} // namespace VoiceTurnOutcomes

// A one-shot timer bound to a turn token: frees the voice panel when the reply to a sent voice
// turn never comes. Arming again or disarming makes earlier timers find another token and do
// nothing, so a token fires at most once. Arm on a thread with an event loop (the main thread);
// onFire runs there, outside the lock.
class VoiceTurnWatchdog
{
public:
    explicit VoiceTurnWatchdog(Clock &clock);
    ~VoiceTurnWatchdog();

    void arm(double seconds, qint64 token, std::function<void()> onFire);
    void disarm();
    std::optional<qint64> armedToken() const;

private:
    static QCoro::Task<void> wait(std::weak_ptr<VoiceTurnWatchdog *> self, Clock &clock, CancellationToken lifetime,
                                  std::chrono::milliseconds delay, qint64 token, std::function<void()> onFire);
    bool takeIfArmed(qint64 token);

    Clock &m_clock;
    mutable std::mutex m_lock;
    std::optional<qint64> m_armedToken;
    CancellationSource m_lifetime;
    std::shared_ptr<VoiceTurnWatchdog *> m_self; // the timers' weak reference
};

} // namespace quillstead
