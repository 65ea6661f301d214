// The front end of every voice turn: hot keys and the wearable's button into captures, the capture
// gates and start, the live partial transcription, the speech gate and the engine wait at release,
// and the one analytics report of how a turn ended.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/AsyncTimeout.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/VoiceReleaseRules.h"

#include <QMetaObject>
#include <QVariantMap>

#include <utility>

namespace quillstead {

namespace {

// The three waits of the live loop: once before its first pass, between looks while the engines
// load, and after each pass. The last one starts when a pass ends, so a pass that takes 300 ms
// puts the next start 1050 ms after its own.
constexpr std::chrono::milliseconds liveFirstPass{600};
constexpr std::chrono::milliseconds liveNotReady{250};
constexpr std::chrono::milliseconds livePass{750};
// Counts timeouts in a row, not in total: an answer from the detector sets the count back to 0.
constexpr int vadTimeoutsThatDisableGate = 3;

// Left and right Alt: a dictation key bound to one cannot also tell "Alt held".
bool isAltKey(const KeyChord &key)
{
    return key.modifiers.isEmpty() && BoundModifiers::forKeyCode(key.key) == BoundModifier::alt;
}

// Asked again after the microphone prompt and once more in beginVoiceCapture(), because the phase
// can change between the request and the start.
bool canStartCapture(const CoordinatorPhase &phase)
{
    return phase.is(CoordinatorPhase::Case::idle) || phase.is(CoordinatorPhase::Case::onboarding);
}

// Runs until its token is cancelled or the coordinator goes. Either can happen during an await, so
// both are tested before self is used again: after a sleep by the loop condition, after the
// detector and the transcription by a test of their own.
QCoro::Task<void> liveLoop(QPointer<AppCoordinator> self, CancellationToken token)
{
    Clock &clock = Clock::shared();
    co_await clock.sleep(liveFirstPass, token);
    while (self && !token.isCancelled()) {
        // This reference of its own keeps the voice services alive through the awaits below, even
        // if the coordinator is destroyed meanwhile.
        const std::shared_ptr<VoiceServices> voice = self->services().voice;
        if (!voice->enginesReady()) {
            co_await clock.sleep(liveNotReady, token);
            continue;
        }
        self->services().hud->setWarmingUp(false);
        const bool noNeuralEngine = voice->neuralEngineUnsupported();
        // Without a neural engine no live text is made. The passes then serve only to set
        // sawSpeechThisCapture, and once it is set the loop just sleeps until it is cancelled.
        if (noNeuralEngine && self->turn.sawSpeechThisCapture) {
            co_await clock.sleep(livePass, token);
            continue;
        }
        const TurnSource source = self->turn.currentVoiceSource;
        QList<float> window = voice->liveSamples(source);
        // The peak level counts for the hotkey source alone; with another source the samples go to
        // the detector however low the level is.
        const bool quiet = source == TurnSource::hotkey && VoiceReleaseRules::isQuiet(voice->peakLevel());
        // Keeps the newest samples: with 400 more than the limit, the first 400 are dropped. A
        // pass therefore costs no more as the capture grows, and the live text covers the latest
        // window, not the whole capture.
        if (window.size() > VoiceReleaseRules::liveWindowSamples)
            window = window.mid(window.size() - VoiceReleaseRules::liveWindowSamples);
        if (window.isEmpty() || quiet) {
            co_await clock.sleep(livePass, token);
            continue;
        }
        const bool speech = co_await voice->containsSpeech(window);
        // A late answer must not mark the next capture as spoken, since the flag below belongs to
        // whichever capture is current.
        if (!self || token.isCancelled())
            co_return;
        if (!speech) {
            co_await clock.sleep(livePass, token);
            continue;
        }
        // Stays set for the rest of the capture, even if later windows hold no speech;
        // beginVoiceCapture() clears it.
        self->turn.sawSpeechThisCapture = true;
        if (noNeuralEngine) {
            co_await clock.sleep(livePass, token);
            continue;
        }
        std::optional<QString> text;
        try {
            text = co_await voice->transcribeLive(window, token);
        } catch (const std::exception &) {
            // A failed pass is skipped; the next one tries again.
        }
        if (!self || token.isCancelled())
            co_return;
        // After a failed pass text is empty, and the HUD keeps the transcript of the last good
        // one.
        if (text)
            self->services().hud->updateTranscript(VoiceReleaseRules::cleanTranscript(*text));
        co_await clock.sleep(livePass, token);
    }
}

// A free coroutine that takes its arguments by value, so its own frame holds them until the answer
// comes. A coroutine lambda would leave its captures in the lambda object, which may be gone by
// then.
QCoro::Task<bool> askDetector(std::shared_ptr<VoiceServices> voice, QList<float> samples, CancellationToken)
{
    co_return co_await voice->containsSpeech(std::move(samples));
}

} // namespace

// --- wiring -------------------------------------------------------------------------------------

void AppCoordinator::wireHotkey()
{
    // The exchange sets the flag and tests its old value in one step, so entering idle again does
    // not wire the key a second time.
    if (std::exchange(m_hotkeyWired, true))
        return;
    m_services.voice->wireHotkey();
}

void AppCoordinator::wireOmi()
{
    if (std::exchange(m_omiWired, true))
        return;
    m_services.voice->wireWearable();
}

void AppCoordinator::setPracticeArmed(bool armed)
{
    m_practiceArmed = armed;
}

void AppCoordinator::prepareForPracticeTurn()
{
    warmVoiceEngines();
}

void AppCoordinator::warmVoiceEngines()
{
    // Can be called on every press: once the engines are ready, nothing more is asked of them.
    if (!enginesReady())
        m_services.voice->warmEngines();
}

void AppCoordinator::handleStartFailed(CaptureFailureCause cause)
{
    qCCritical(Log::app, "Recorder failed to start capture (%s) — nothing to transcribe",
               qPrintable(CaptureFailureCauses::rawValue(cause)));
    const QPointer<AppCoordinator> self(this);
    // Queued, not run in place. If the failure is reported while startCapture() is still on the
    // stack, beginVoiceCapture() has yet to arm its live loop; the queued reset runs after that,
    // so it cancels the loop and its idle phase is the one that stays.
    QMetaObject::invokeMethod(
        this,
        [self, cause] {
            if (!self)
                return;
            // Reports a stop only for a turn that was capturing, and has to look before the phase
            // is set to idle below.
            if (self->m_phase.is(CoordinatorPhase::Case::recording)
                || self->m_phase.is(CoordinatorPhase::Case::dictating))
                self->captureVoiceAssistantStopped(VoiceTurnOutcome::aborted, std::nullopt, 0);
            self->cancelLiveTranscribeLoop();
            self->clearVoiceEdit();
            self->m_services.hud->showCaptureError(cause, false);
            self->setPhase(CoordinatorPhase::idle());
        },
        Qt::QueuedConnection);
}

// --- key press and release ----------------------------------------------------------------------

void AppCoordinator::deferredStart(std::function<void()> action)
{
    // With the debounce off the action runs before this returns. Nothing is then pending at the
    // release, and even the shortest tap goes down the stop path.
    if (!HudDebounceSettings::shared().enabled()) {
        action();
        return;
    }
    m_hotkeyDebouncer.schedule(hotkeyDeferralSeconds, std::move(action));
}

void AppCoordinator::handleHotkeyPress(HotkeyMode mode, bool altHeld)
{
    // Noted even for a press that leads to no capture. beginVoiceCapture() offers it to
    // claimPress() and then clears it.
    turn.lastHotkeyPressAt = Clock::shared().now();
    const QPointer<AppCoordinator> self(this);
    // During onboarding the assistant key works only while practice is armed, and the release
    // applies the same test. Dictation is not held back by onboarding.
    if (mode == HotkeyMode::assistant && m_onboardingActive) {
        if (!m_practiceArmed)
            return;
        // From the press, not the deferred start: the loads overlap the deferral and the speech.
        warmVoiceEngines();
        deferredStart([self] {
            if (self)
                self->startVoiceCapture(TurnSource::hotkey, TurnKind::practice, VoiceEntryPoint::hotkey);
        });
        return;
    }
    nudgeInstanceWake();
    if (mode == HotkeyMode::dictation) {
        warmVoiceEngines();
        // Settled at the press, with the clock and the front application of that moment, as both
        // can have changed when the deferred start runs.
        bool revising = false;
        if (altHeld && !isAltKey(HotkeyBinding::shared().dictationKeyCode()))
            revising = DictationRevision::eligible(turn.lastStyledInsert, Clock::shared().now(),
                                                   m_services.dictation->frontApplicationId());
        deferredStart([self, revising] {
            if (self)
                self->startDictation(revising);
        });
        return;
    }
    // With an approval waiting, the key goes to approvalPress() at once, without engines or
    // deferral.
    if (m_phase.is(CoordinatorPhase::Case::approving)) {
        approvalPress();
        return;
    }
    warmVoiceEngines();
    deferredStart([self] {
        if (self)
            self->startVoiceCapture(TurnSource::hotkey, TurnKind::command, VoiceEntryPoint::hotkey);
    });
}

// Reads the onboarding state and the phase anew and does not remember what the press did. After a
// press that startVoiceCapture() rejected, stopAndSend() or stopDictation() is therefore reached
// with no capture of that press running.
void AppCoordinator::handleHotkeyRelease(HotkeyMode mode)
{
    if (mode == HotkeyMode::assistant && m_onboardingActive) {
        if (!m_practiceArmed)
            return;
        // A pending start means that the practice capture never began, so there is nothing for
        // stopPracticeTurn() to stop.
        if (m_hotkeyDebouncer.isPending()) {
            m_hotkeyDebouncer.cancel();
            return;
        }
        stopPracticeTurn();
        return;
    }
    // A tap shorter than the deferral: nothing happens at all.
    if (m_hotkeyDebouncer.isPending()) {
        m_hotkeyDebouncer.cancel();
        return;
    }
    if (mode == HotkeyMode::dictation) {
        stopDictation();
        return;
    }
    if (m_phase.is(CoordinatorPhase::Case::approving))
        approvalRelease();
    else
        stopAndSend();
}

// --- starting a capture -------------------------------------------------------------------------

void AppCoordinator::startVoiceCapture(TurnSource source, TurnKind kind, VoiceEntryPoint entry)
{
    qCInfo(Log::app, "startVoiceCapture: source=%s kind=%s phase=%s", qPrintable(rawValue(source)),
           qPrintable(rawValue(kind)), qPrintable(m_phase.name()));
    if (!canStartCapture(m_phase)) {
        qCInfo(Log::app, "startVoiceCapture: rejected — phase not idle/onboarding");
        return;
    }
    const MicGateOutcome gate = VoiceCaptureGate::decide(source, permissions().microphone());
    switch (gate.kind) {
    case MicGateOutcome::Kind::allowed:
        beginVoiceCaptureIfEnginesReady(source, kind, entry);
        return;
    case MicGateOutcome::Kind::needsPermission:
        qCInfo(Log::app, "startVoiceCapture: mic permission undetermined — requesting async");
        // The prompt can stay open for a long time, so the turn's details travel by value and the
        // phase is checked again once it is answered.
        detach(requestMicrophoneThenBegin(QPointer<AppCoordinator>(this), source, kind, entry),
               "AppCoordinator.requestMicrophone");
        return;
    case MicGateOutcome::Kind::denied:
        qCInfo(Log::app, "startVoiceCapture: mic denied — showing error, not recording");
        // The voice edit is dropped with the capture that was to feed it, so that a later capture
        // cannot take it up.
        clearVoiceEdit();
        m_services.hud->showError(gate.message, false);
        return;
    }
}

QCoro::Task<void> AppCoordinator::requestMicrophoneThenBegin(QPointer<AppCoordinator> self, TurnSource source,
                                                             TurnKind kind, VoiceEntryPoint entry)
{
    const bool granted = co_await self->permissions().requestMicrophone();
    if (!self)
        co_return;
    if (!canStartCapture(self->m_phase)) {
        self->clearVoiceEdit();
        co_return;
    }
    if (granted) {
        self->beginVoiceCaptureIfEnginesReady(source, kind, entry);
        co_return;
    }
    self->clearVoiceEdit();
    self->m_services.hud->showError(QStringLiteral("Microphone access is needed to talk to Ondi"), false);
}

void AppCoordinator::beginVoiceCaptureIfEnginesReady(TurnSource source, TurnKind kind, VoiceEntryPoint entry)
{
    // Recording never waits for the engines; only the transcription does.
    const bool ready = enginesReady();
    if (!ready) {
        qCInfo(Log::app, "startVoiceCapture: engines still warming — capturing now, transcribing once ready");
        warmVoiceEngines();
    }
    beginVoiceCapture(source, kind, entry);
    // beginVoiceCapture() can return without starting, so the phase decides whether there is a
    // capture to mark. Not ready and capturing shows the warm-up sign; ready, or not capturing,
    // clears it. The live loop takes it away once the engines are in.
    const bool capturing
        = m_phase.is(CoordinatorPhase::Case::recording) || m_phase.is(CoordinatorPhase::Case::dictating);
    m_services.hud->setWarmingUp(!ready && capturing);
}

void AppCoordinator::beginVoiceCapture(TurnSource source, TurnKind kind, VoiceEntryPoint entry)
{
    if (!canStartCapture(m_phase))
        return;
    // Raised only after the phase test, so a rejected start leaves the running turn's number
    // alone.
    ++turn.voiceTurnToken;
    // A watchdog of an earlier sent turn can no longer fire.
    m_routingWatchdog.disarm();
    // Set before the recorder starts, because the live loop and the stop report read these from
    // turn and are not handed them.
    turn.currentVoiceSource = source;
    turn.currentTurnKind = kind;
    turn.currentVoiceEntry = entry;
    if (kind == TurnKind::dictation) {
        setPhase(CoordinatorPhase::dictating());
        m_services.dictation->prepareInsertion();
        m_services.hud->showDictationListening(turn.pendingRevisionTarget.has_value());
    } else {
        // Practice and command turns share this phase; only currentTurnKind tells them apart.
        setPhase(CoordinatorPhase::recording());
        m_services.hud->showListening();
    }
    qCInfo(Log::app, "beginVoiceCapture: phase=%s, HUD shown; calling %s.start()", qPrintable(m_phase.name()),
           qPrintable(rawValue(source)));
    m_services.voice->startCapture(source);
    qCInfo(Log::app, "beginVoiceCapture: recorder/omi start() returned; arming live-transcribe loop");
    Analytics::shared().capture(
        QStringLiteral("voice_assistant_started"),
        {{QStringLiteral("input_method"), rawValue(entry)}, {QStringLiteral("turn_kind"), rawValue(kind)}});
    // Both flags must be cleared before the live loop is armed. An old sawSpeechThisCapture would
    // vouch for speech in a new, silent capture, and an old stopEventEmitted would swallow this
    // turn's stop report.
    turn.sawSpeechThisCapture = false;
    turn.stopEventEmitted = false;
    turn.voiceTurnStartedAt = Clock::shared().now();
    // Hold times are measured from the key press, not from the deferred start.
    turn.voiceTurnPressedAt = entry == VoiceEntryPoint::hotkey
        ? CaptureErrorPolicy::claimPress(turn.lastHotkeyPressAt, *turn.voiceTurnStartedAt)
        : std::nullopt;
    // Cleared whether or not it was used, so that no later capture can claim this press.
    turn.lastHotkeyPressAt.reset();
    startLiveTranscribeLoop();
}

void AppCoordinator::captureVoiceAssistantStopped(VoiceTurnOutcome outcome, std::optional<VoiceTurnFailure> failure,
                                                  int slackMentionsTagged)
{
    // The first report of a turn wins. If handleStartFailed() has reported aborted, a stop
    // reported afterwards for the same turn is dropped, until beginVoiceCapture() clears the flag.
    if (std::exchange(turn.stopEventEmitted, true))
        return;
    // In seconds, with the fraction kept: 1250 ms become 1.25. Without a start time it stays
    // empty.
    std::optional<double> held;
    if (turn.voiceTurnStartedAt)
        held = double(turn.voiceTurnStartedAt->msecsTo(Clock::shared().now())) / 1000.0;
    // The event is built from the results of this call, not from the arguments. When no failure
    // remains, failure_reason is left out altogether.
    const auto [classified, remaining] = VoiceTurnOutcomes::classifying(outcome, failure, held);
    QVariantMap properties{{QStringLiteral("input_method"), rawValue(turn.currentVoiceEntry)},
                           {QStringLiteral("turn_kind"), rawValue(turn.currentTurnKind)},
                           {QStringLiteral("outcome"), VoiceTurnOutcomes::wireName(classified)},
                           {QStringLiteral("slack_mentions_tagged"), slackMentionsTagged}};
    if (const std::optional<qint64> holdMs = VoiceReleaseRules::holdMilliseconds(held))
        properties.insert(QStringLiteral("hold_ms"), *holdMs);
    if (remaining)
        properties.insert(QStringLiteral("failure_reason"), VoiceTurnOutcomes::wireName(*remaining));
    Analytics::shared().capture(QStringLiteral("voice_assistant_stopped"), properties);
}

// --- engines, the live loop and the speech gate --------------------------------------------------

bool AppCoordinator::enginesReady() const
{
    return m_services.voice->enginesReady();
}

void AppCoordinator::startLiveTranscribeLoop()
{
    // At most one loop is left uncancelled. Each gets the token of its own source, so an old loop
    // still waiting on a pass sees its own cancellation and not the state of the new one.
    cancelLiveTranscribeLoop();
    m_liveTranscribeTask.emplace();
    detach(liveLoop(QPointer<AppCoordinator>(this), m_liveTranscribeTask->token()), "AppCoordinator.liveTranscribe");
}

// Only asks the loop to stop: a pass under way ends at its next token test. Calling this with no
// loop running does nothing.
void AppCoordinator::cancelLiveTranscribeLoop()
{
    if (m_liveTranscribeTask)
        m_liveTranscribeTask->cancel();
    m_liveTranscribeTask.reset();
}

// Lets the capture through in every doubtful case; false comes back only when the detector itself
// said so within speechGateLimit.
QCoro::Task<bool> AppCoordinator::captureContainsSpeech(QPointer<AppCoordinator> self, QList<float> samples,
                                                        bool sawSpeech)
{
    if (sawSpeech || !self)
        co_return true;
    // Once three timeouts in a row are reached, the detector is no longer asked from here, so a
    // new check cannot bring the count down again.
    if (self->turn.consecutiveVadTimeouts >= vadTimeoutsThatDisableGate)
        co_return true;
    // Stays empty on any exception caught below, so a detector that fails counts as a timeout just
    // like one that is slow.
    std::optional<bool> answer;
    try {
        const CancellableOperation<bool> ask = [voice = self->m_services.voice, samples](CancellationToken token) {
            return askDetector(voice, samples, token);
        };
        answer = co_await withTimeout<bool>(speechGateLimit, ask);
    } catch (const std::exception &) {
        // Timed out, or the limit failed otherwise: either way the words are let through.
    }
    if (!self)
        co_return true;
    if (answer) {
        // A timeout, another, an answer and a third timeout leave the count at 1, and the gate
        // stays on.
        self->turn.consecutiveVadTimeouts = 0;
        co_return *answer;
    }
    // Counts 1 and 2 log a note and 3 logs the shutdown once. Checks that were already waiting at
    // that point can push the count past 3, and they log nothing.
    const int timeouts = ++self->turn.consecutiveVadTimeouts;
    if (timeouts < vadTimeoutsThatDisableGate)
        qCInfo(Log::vad, "VAD gate did not resolve in time — failing open");
    else if (timeouts == vadTimeoutsThatDisableGate)
        qCCritical(Log::vad,
                   "VAD_DISABLED: %d consecutive gate timeouts — speech gating is OFF for this session (fail-open)",
                   timeouts);
    co_return true;
}

void AppCoordinator::showRejection(const QString &message, std::optional<double> held)
{
    // A very short press is more likely a slip than speech, so it closes the HUD without an error
    // message.
    if (!VoiceReleaseRules::rejectsSilently(held)) {
        m_services.hud->showError(message, true);
        return;
    }
    qCInfo(Log::app, "audio gate rejected a press under %.1fs — silent dismiss",
           VoiceReleaseRules::silentRejectionSeconds);
    hideHud();
}

QCoro::Task<WarmupCapturePolicy::WaitResult> AppCoordinator::awaitEnginesForRelease(QPointer<AppCoordinator> self,
                                                                                    qint64 turnId, bool hasAudioFile,
                                                                                    bool recordingWasSilent,
                                                                                    std::function<void()> showPill)
{
    using WaitResult = WarmupCapturePolicy::WaitResult;
    if (!self)
        co_return WaitResult::cancelled;
    // Here ready means that no wait is needed, not that the engines are loaded: without an audio
    // file, or with a silent recording, there is nothing for them to transcribe.
    if (self->enginesReady() || !hasAudioFile || recordingWasSilent) {
        self->m_services.hud->setWarmingUp(false);
        co_return WaitResult::ready;
    }
    qCInfo(Log::app, "voice release: engines still warming — holding the captured audio until ready");
    self->m_services.hud->setWarmingUp(true);
    showPill();
    Clock &clock = Clock::shared();
    // Monotonic time, so that a change of the system clock can neither stretch the wait nor cut it
    // short.
    const qint64 startedMs = clock.monotonicMs();
    const qint64 deadlineMs = startedMs + engineWaitLimit.count();
    // The loop also ends when the coordinator goes, and this starting value is then the result.
    WaitResult result = WaitResult::cancelled;
    while (self) {
        // The order of the three tests matters: a turn that was replaced ends as cancelled even if
        // the engines have just become ready, and engines that are ready at the deadline still
        // count as ready.
        if (self->turn.currentTurnId != turnId) {
            result = WaitResult::cancelled;
            break;
        }
        if (self->enginesReady()) {
            result = WaitResult::ready;
            break;
        }
        if (clock.monotonicMs() >= deadlineMs) {
            result = WaitResult::timedOut;
            break;
        }
        // Sleeps without a token, so a replaced turn is noticed at the next poll through its id,
        // and the deadline can be overrun by about one poll.
        co_await clock.sleep(engineWaitPoll);
    }
    qCInfo(Log::app, "voice release: warm-up wait ended %s after %.2fs", WarmupCapturePolicy::name(result),
           double(clock.monotonicMs() - startedMs) / 1000.0);
    // After a cancel the flag is the cancellation's.
    if (self && result != WaitResult::cancelled)
        self->m_services.hud->setWarmingUp(false);
    co_return result;
}

} // namespace quillstead
