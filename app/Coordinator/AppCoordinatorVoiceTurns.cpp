// The release of a voice turn up to its transcript, shared by the command, practice and dictation
// turns, and the two turns that end in the application itself: the command turn (sent to the chat
// or to a card's voice edit) and the onboarding's practice turn (shown, sent nowhere).

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/AsyncTimeout.h"
#include "core/Services/Audio/WavFile.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/VoiceReleaseRules.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cmath>
#include <utility>

namespace quillstead {

namespace {

// Gives the name that the shared release code puts in front of its log lines, so that a line from
// transcribeRelease can be traced to the kind of turn that caused it. The return after the switch
// serves only a value outside the enumeration.
const char *routineName(TurnKind kind)
{
    switch (kind) {
    case TurnKind::command:
        return "stopAndSend";
    case TurnKind::practice:
        return "stopPracticeTurn";
    case TurnKind::dictation:
        return "stopDictation";
    }
    return "stop";
}

const char *failureLine(TurnKind kind)
{
    switch (kind) {
    case TurnKind::command:
        return "Voice send failed";
    case TurnKind::practice:
        return "Practice transcription failed";
    case TurnKind::dictation:
        return "Dictation failed";
    }
    return "Transcription failed";
}

// A coroutine of its own with parameters by value: its frame keeps the voice services and the path
// alive for as long as the transcription runs, even if the coordinator or the waiting caller is
// gone by then.
QCoro::Task<QString> transcribeFile(std::shared_ptr<VoiceServices> voice, QString path, CancellationToken token)
{
    co_return co_await voice->transcribe(std::move(path), token);
}

} // namespace

const QString AppCoordinator::warmingUpMessage = QStringLiteral("Still warming up — please try again in a minute");
const QString AppCoordinator::noAudioMessage = QStringLiteral("No audio detected — check your microphone");
const QString AppCoordinator::noSpeechMessage = QStringLiteral("No audible speech detected – please try again");

// Copies what the rest of the turn needs out of the shared turn state. It runs synchronously in
// stopAndSend and stopPracticeTurn, before the first wait, because a new recording may overwrite
// that state while the old release is still being worked on.
VoiceRelease AppCoordinator::takeRelease()
{
    VoiceRelease release;
    release.source = turn.currentVoiceSource;
    VoiceServices &voice = *m_services.voice;
    release.recording = voice.stopCapture(release.source);
    // The peak level and the hold time are taken only for the hotkey. A wearable turn keeps the
    // defaults of VoiceRelease for both.
    if (release.source == TurnSource::hotkey) {
        release.quiet = VoiceReleaseRules::isQuiet(voice.peakLevel());
        // Dividing by 1000.0 keeps the fraction: 1250 ms between press and release gives 1.25
        // seconds.
        if (turn.voiceTurnPressedAt)
            release.held = double(turn.voiceTurnPressedAt->msecsTo(Clock::shared().now())) / 1000.0;
    }
    release.samples = voice.liveSamples(release.source);
    release.sawSpeech = turn.sawSpeechThisCapture;
    // The id is the release's proof of identity: the code after each long wait compares it with
    // the current turn to find out whether the turn was cancelled or replaced.
    release.turnId = turn.currentTurnId;
    return release;
}

// An empty result means that the turn is over and nothing is left for the caller to do: either the
// failure has been shown and the phase set to idle, or the turn was cancelled. The release is
// taken by reference, so the caller must keep it alive until this coroutine ends; both callers
// here hold it in their own frame.
QCoro::Task<std::optional<QString>> AppCoordinator::transcribeRelease(QPointer<AppCoordinator> self,
                                                                      const VoiceRelease &release, TurnKind kind)
{
    using WaitResult = WarmupCapturePolicy::WaitResult;
    const char *routine = routineName(kind);
    // Kept: the transcription may outlive the coordinator.
    const std::shared_ptr<VoiceServices> voice = self->m_services.voice;
    const std::shared_ptr<HudService> hud = self->m_services.hud;
    const bool commandTurn = kind == TurnKind::command;
    const auto showPill = [self, kind] {
        if (!self)
            return;
        if (kind == TurnKind::dictation)
            self->m_services.hud->showDictationTranscribing();
        else
            self->m_services.hud->showProcessing(self->m_services.hud->transcript(),
                                                 self->m_services.voice->neuralEngineUnsupported());
    };
    // Ends the turn for a failure the user sees (the phase goes back to idle after it).
    const auto fail = [&](VoiceTurnOutcome outcome, VoiceTurnFailure failure) {
        // The pointer is used without a check, so fail may be called only after a test of self
        // with no wait in between. A command turn also drops its voice edit, so a failed edit
        // doesn't stay open.
        self->captureVoiceAssistantStopped(outcome, failure, 0);
        if (commandTurn)
            self->clearVoiceEdit();
    };

    // The file, the level and the pill callback are handed over, so the wait can show progress
    // itself while the engines start.
    const WaitResult wait = co_await awaitEnginesForRelease(self, release.turnId, release.recording.path().has_value(),
                                                            release.quiet, showPill);
    // A cancelled turn leaves without touching the HUD or the phase, since both may already belong
    // to a newer turn.
    if (!self || wait == WaitResult::cancelled) {
        qCInfo(Log::app, "%s: turn cancelled while warming up", routine);
        co_return std::nullopt;
    }
    if (wait == WaitResult::timedOut) {
        qCCritical(Log::app, "%s: engines still not ready after %.1fs — failing the turn", routine,
                   double(engineWaitLimit.count()) / 1000.0);
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::transcribeFailed);
        hud->showError(warmingUpMessage, true);
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    }

    // The cheap checks come first: whether there is a file and whether it was quiet. Only if they
    // don't settle the matter is the decision empty, and then the speech detector is asked.
    std::optional<AudioGateDecision> decision
        = VoiceReleaseRules::gateWithoutDetector(release.recording.path().has_value(), release.quiet);
    if (!decision) {
        const bool speech = co_await captureContainsSpeech(self, release.samples, release.sawSpeech);
        decision = VoiceReleaseRules::gateWithDetector(speech);
    }
    // The detector may have been awaited above, so coordinator and turn are checked again before
    // any of the results below are shown.
    if (!self || self->turn.currentTurnId != release.turnId) {
        qCInfo(Log::app, "%s: turn cancelled during audio gate", routine);
        co_return std::nullopt;
    }
    switch (*decision) {
    case AudioGateDecision::noFile:
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::noAudio);
        // With no recording at all, the length of the hold decides. After a long hold the user
        // expected to be heard and gets an error; a short tap is taken as an accident and the HUD
        // just closes.
        if (VoiceReleaseRules::showsNoBuffersError(release.held)) {
            qCCritical(Log::app, "%s: no audio after a long hold — engine delivered no buffers", routine);
            hud->showCaptureError(CaptureFailureCause::noBuffers, true);
        } else {
            qCInfo(Log::app, "%s: no audio — silent dismiss", routine);
            self->hideHud();
        }
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    case AudioGateDecision::noSignal:
        qCInfo(Log::app, "%s: no signal captured — no audio detected", routine);
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::noAudio);
        // Unlike the missing file above, this case gives the user a message, and the hold time
        // goes along so that showRejection can take it into account.
        self->showRejection(noAudioMessage, release.held);
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    case AudioGateDecision::noSpeech:
        qCInfo(Log::app, "%s: no speech detected in captured audio", routine);
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::noSpeech);
        self->showRejection(noSpeechMessage, release.held);
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    case AudioGateDecision::proceed:
        break;
    }

    showPill();
    // The path can be dereferenced because a release without a file has to end as noFile above. A
    // change to the gate must keep that, or this line reads an empty optional.
    const QString path = *release.recording.path();
    const double budget = voice->transcribeBudgetSeconds(WavReader::audioDurationSeconds(path));
    qCInfo(Log::app, "%s: transcribing… (budget=%.1fs path=%s)", routine, budget,
           qPrintable(voice->activeComputePath()));
    std::optional<QString> raw;
    QString failure;
    try {
        // The operation captures the services and the path by value, not by reference, because it
        // can still be running after this coroutine has stopped waiting for it.
        const CancellableOperation<QString> operation
            = [voice, path](CancellationToken token) { return transcribeFile(voice, path, token); };
        // The limit is computed from the length of the recording and rounded to whole
        // milliseconds: a budget of 12.5 seconds becomes 12500.
        raw = co_await withTimeout<QString>(std::chrono::milliseconds(std::llround(budget * 1000.0)), operation);
    } catch (const std::exception &error) {
        // The error is only stored here. It is reported after the turn check below, so that a
        // cancelled turn doesn't put its failure on the screen.
        failure = QString::fromUtf8(error.what());
    }
    // A failure of a turn cancelled meanwhile belongs to no one: the cancel already reset the phase
    // and the HUD, and a new recording may be under way.
    if (!self || self->turn.currentTurnId != release.turnId) {
        qCInfo(Log::app, "%s: turn cancelled during transcription — not using it", routine);
        co_return std::nullopt;
    }
    if (!raw) {
        qCCritical(Log::app, "%s: %s", failureLine(kind), qPrintable(failure));
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::transcribeFailed);
        hud->showCaptureError(CaptureFailureCause::transcribeFailed, true);
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    }
    const QString text = VoiceReleaseRules::cleanTranscript(*raw);
    qCInfo(Log::app, "%s: transcript len=%lld (raw=%lld)", routine, qlonglong(text.size()), qlonglong(raw->size()));
    // The recording passed the gate but nothing was left after cleaning. The turn counts as one
    // without speech, yet the HUD closes with no error.
    if (text.isEmpty()) {
        qCInfo(Log::app, "%s: empty / blank transcript — dismiss", routine);
        fail(VoiceTurnOutcome::failed, VoiceTurnFailure::noSpeech);
        self->hideHud();
        self->setPhase(CoordinatorPhase::idle());
        co_return std::nullopt;
    }
    co_return text;
}

// --- the command turn --------------------------------------------------------------------------

void AppCoordinator::stopAndSend()
{
    qCInfo(Log::app, "stopAndSend: phase=%s", qPrintable(m_phase.name()));
    // A second release for the same recording stops here, because the first one has already moved
    // the phase to sending.
    if (!m_phase.is(CoordinatorPhase::Case::recording)) {
        qCInfo(Log::app, "stopAndSend: rejected — phase not recording");
        return;
    }
    setPhase(CoordinatorPhase::sending());
    cancelLiveTranscribeLoop();
    // The sink is moved out of the shared state, so it serves this turn alone: the next command
    // doesn't inherit it, and clearing the state during the wait can't destroy it while it runs.
    std::function<QCoro::Task<void>(QString)> sink = std::exchange(turn.voiceEditSink, nullptr);
    VoiceRelease release = takeRelease();
    qCInfo(Log::app, "stopAndSend: audioURL=%s",
           release.recording.path() ? qPrintable(QFileInfo(*release.recording.path()).fileName()) : "nil");
    detach(runCommandRelease(QPointer<AppCoordinator>(this), std::move(release), std::move(sink)),
           "AppCoordinator.stopAndSend");
}

// Owns the release and the sink for the whole turn. A sink means that a card is being edited by
// voice and the text goes there; without one it is sent to the chat as a message.
QCoro::Task<void> AppCoordinator::runCommandRelease(QPointer<AppCoordinator> self, VoiceRelease release,
                                                    std::function<QCoro::Task<void>(QString)> sink)
{
    const std::optional<QString> transcript = co_await transcribeRelease(self, release, TurnKind::command);
    if (!transcript || !self)
        co_return;
    const QString text = *transcript;
    self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, 0);
    HudService &hud = *self->m_services.hud;

    if (sink) {
        qCInfo(Log::app, "stopAndSend: routing transcript to voice-edit sink (id=%s)",
               qPrintable(self->m_activeVoiceEditId.value_or(QStringLiteral("nil"))));
        hud.showProcessing(text, false); // "Routing…"
        co_await sink(text);
        // The rewrite may take long enough for the user to cancel and start again. Only if this is
        // still the current turn are the edit, the HUD and the phase reset; otherwise that would
        // break the newer one.
        if (self && self->turn.currentTurnId == release.turnId) {
            self->clearVoiceEdit();
            self->hideHud();
            self->setPhase(CoordinatorPhase::idle());
        } else {
            qCInfo(Log::app, "stopAndSend: turn cancelled during voice-edit rewrite");
        }
        co_return;
    }

    hud.showProcessing(text, false); // "Routing…"
    ChatViewModel &chat = *self->m_chat;
    // The handlers are set before the transcript is sent, so a quick reply already finds the new
    // one. The previous handler is moved aside first, as the next assignment would overwrite it.
    chat.displacedVoiceProposalHandler = std::move(chat.pendingVoiceProposalHandler);
    chat.pendingVoiceProposalHandler = [self](QList<InsertedProposal> proposals) {
        if (!self)
            return;
        // Queued for the order as much as for safety: even if the reply came during
        // sendTranscript, handleVoiceProposals would run only after the token, the watchdog and
        // the log entry below are set.
        QMetaObject::invokeMethod(
            self.data(),
            [self, proposals] {
                if (self)
                    self->handleVoiceProposals(proposals);
            },
            Qt::QueuedConnection);
    };
    // Read before sending, so the log entry names the thread that was open when the text was
    // spoken into it.
    const QString threadId = chat.currentThreadId();
    const std::optional<QString> messageId = chat.sendTranscript(text);
    // Without a message id no reply will come. Both handlers are cleared, or a later reply to a
    // typed message could be taken for this turn's, and no watchdog is armed.
    if (!messageId) {
        qCInfo(Log::app, "stopAndSend: send rejected before stream — releasing HUD");
        chat.pendingVoiceProposalHandler = nullptr;
        chat.displacedVoiceProposalHandler = nullptr;
        self->hideHud();
        self->setPhase(CoordinatorPhase::idle());
        co_return;
    }
    self->turn.lastVoiceUserMessageId = messageId;
    // Each sent command raises the counter, and the timer gets the new value: from 7 it goes to 8,
    // and a timer still carrying 7 is ignored by routingTimedOut.
    const qint64 token = ++self->turn.voiceTurnToken;
    self->m_routingWatchdog.arm(routingWatchdogSeconds, token, [self, token] {
        if (self)
            self->routingTimedOut(token);
    });
    // The id of the entry is kept so that handleVoiceProposals can add the outcome once the
    // reply's first proposal is known.
    self->turn.pendingVoiceLogEntryId = VoiceLogStore::shared().record(text, threadId, messageId);
    // The phase stays sending and the HUD "Routing…" until the reply's proposals or the watchdog.
}

// --- the practice turn -------------------------------------------------------------------------

void AppCoordinator::stopPracticeTurn()
{
    qCInfo(Log::app, "stopPracticeTurn: phase=%s", qPrintable(m_phase.name()));
    if (!m_phase.is(CoordinatorPhase::Case::recording)) {
        qCInfo(Log::app, "stopPracticeTurn: rejected — phase not recording");
        return;
    }
    setPhase(CoordinatorPhase::sending());
    cancelLiveTranscribeLoop();
    // The argument is evaluated before the coroutine begins, so capture has stopped and the turn's
    // data is copied before any waiting starts.
    detach(runPracticeRelease(QPointer<AppCoordinator>(this), takeRelease()), "AppCoordinator.stopPracticeTurn");
}

QCoro::Task<void> AppCoordinator::runPracticeRelease(QPointer<AppCoordinator> self, VoiceRelease release)
{
    const std::optional<QString> text = co_await transcribeRelease(self, release, TurnKind::practice);
    // Failures have already been dealt with by transcribeRelease, so the tutorial gets a text only
    // from a turn that succeeded.
    if (!text || !self)
        co_return;
    qCInfo(Log::app, "stopPracticeTurn: delivering %lld chars to tutorial — nothing sent", qlonglong(text->size()));
    self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, 0);
    self->setPracticeTranscript(*text);
    self->hideHud();
    self->setPhase(CoordinatorPhase::idle());
}

} // namespace quillstead
