// Dictation into the application in front: the press prepares the turn, the release transcribes,
// cleans up (or keeps the words as spoken) and types the text; a styled insertion arms the watch
// for the user's corrections, and a revising turn rewrites the last styled insertion in place.

#include "app/Coordinator/AppCoordinator.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Voice/DictationSettings.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/AsyncTimeout.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/DictationCorrection.h"

#include <QFileInfo>
#include <QMetaObject>

#include <utility>

namespace quillstead {

namespace {

// Carries a dictation from key press to typed text. startDictation asks whether the focused field
// refuses dictation and begins the capture; stopDictation moves the turn's fields into a
// DictationRelease, which runDictationRelease transcribes, cleans up and inserts, or hands to
// finishRevisionTurn. The coordinator can end or the turn be cancelled during an await, so the
// coroutines recheck the QPointer and, at the points where it matters, the turn id. A styled
// insertion is kept in turn.lastStyledInsert as the target of a later revising press, and
// armCorrectionTracker watches the field for the user's edits to it.
const QString secureFieldMessage = QStringLiteral("Can't type here — this field blocks dictation");
const QString noClipboardMessage = QStringLiteral("Couldn't type or copy it — install wl-clipboard to dictate here");
const QString reviseUnavailableMessage = QStringLiteral("Couldn't revise — your text is unchanged");
const QString reviseNotFoundMessage = QStringLiteral("Can't find the last dictation to revise.");

// The longest the press's read of the focused field is waited for; past it the field counts as open
// to dictation, and the insert's own check still stands.
constexpr std::chrono::milliseconds focusKindLimit{1500};

// A free coroutine that takes the services by value: its frame keeps them alive while suspended,
// whereas the captures of a coroutine lambda would go with the lambda. The token is there only to
// fit the operation's signature, so a timeout abandons the read's answer without stopping the
// read.
QCoro::Task<bool> askFocusKind(std::shared_ptr<DictationServices> dictation, CancellationToken)
{
    co_return co_await dictation->focusRefusesDictation();
}

// Owns its services and request for the same reason as askFocusKind, but passes the token on, so
// that a timeout can reach the request itself.
QCoro::Task<DictationCleanupOutcome> askCleanup(std::shared_ptr<DictationServices> dictation,
                                                DictationCleanupWire::Request request, CancellationToken token)
{
    co_return co_await dictation->clean(std::move(request), token);
}

} // namespace

// Builds the tracker on first use; the coordinator owns it and hands out a reference. The verbatim
// setting is given as a function, so the tracker can ask for the present value, and the submission
// callback goes through a QPointer because it may be called late.
DictationCorrectionTracker &AppCoordinator::correctionTracker()
{
    if (!m_correctionTracker) {
        const QPointer<AppCoordinator> self(this);
        m_correctionTracker = std::make_unique<DictationCorrectionTracker>(
            Clock::shared(), [] { return DictationSettings::shared().verbatim(); },
            [self](const DictationCorrectionSubmission &submission) {
                if (self)
                    self->submitDictationCorrection(submission);
            });
    }
    return *m_correctionTracker;
}

// The transcript, the correction and the recipient hint go into the posted body. The analytics
// event is built from the app kind, the edit size and the revise flag alone, so keep dictated
// words out of its arguments. The post is detached, and the event is captured without waiting for
// its result.
void AppCoordinator::submitDictationCorrection(const DictationCorrectionSubmission &submission)
{
    const QJsonObject body = DictationCorrectionWire::requestBody(submission.rawTranscript, submission.correction,
                                                                  submission.appKind, submission.recipientHint);
    detach(m_services.dictation->postCorrection(body), "AppCoordinator.postDictationCorrection");
    Analytics::shared().capture(QStringLiteral("dictation_corrected"),
                                DictationCorrectionWire::analyticsProperties(
                                    submission.appKind, submission.correction.editSize, submission.wasRevise));
}

// Folds a vanished coordinator, a timeout and a thrown error into the same unavailable() outcome,
// so callers need only test outcome.cleaned. Each caller decides what that means: plain dictation
// types the words as spoken, a revision leaves the text unchanged.
QCoro::Task<DictationCleanupOutcome> AppCoordinator::cleanupWithTimeout(QPointer<AppCoordinator> self,
                                                                        DictationCleanupWire::Request request)
{
    if (!self)
        co_return DictationCleanupOutcome::unavailable();
    // The mode picks the limit: clean gets the dictation limit, and other modes get the revision
    // limit.
    const std::chrono::milliseconds limit(request.mode == DictationCleanupMode::clean
                                              ? DictationCleanupWire::dictationTimeLimitMs
                                              : DictationCleanupWire::revisionTimeLimitMs);
    // Captures the services and a copy of the request, not self, so the operation does not depend
    // on the coordinator while it runs.
    const CancellableOperation<DictationCleanupOutcome> operation
        = [dictation = self->m_services.dictation, request](CancellationToken token) {
              return askCleanup(dictation, request, token);
          };
    try {
        // The timer's win cancels the request's token, which aborts it; its late answer is dropped.
        co_return co_await withTimeout<DictationCleanupOutcome>(limit, operation);
    } catch (const std::exception &) {
        co_return DictationCleanupOutcome::unavailable();
    }
}

// Waits for the typed text to land, then watches the field for the user's own fixes, unless a newer
// dictation started meanwhile.
QCoro::Task<void> AppCoordinator::armCorrectionTracker(QPointer<AppCoordinator> self, qint64 armToken,
                                                       QString rawTranscript, QString inserted,
                                                       DictationAppKind appKind, std::optional<QString> recipientHint,
                                                       bool wasRevise)
{
    // The coordinator's end cuts the wait short; nothing is armed then.
    co_await Clock::shared().sleep(correctionArmDelay, self->m_lifetime.token());
    // The result of the sleep is not looked at; this check is what stops the coroutine after a
    // wait cut short by the coordinator's end.
    if (!self)
        co_return;
    const std::shared_ptr<DictationServices> dictation = self->m_services.dictation;
    const std::optional<TextInserter::FieldSnapshot> field = co_await dictation->snapshot();
    // The token is compared after the snapshot, so a press during either the sleep or the read is
    // noticed. Armed with token 5 and finding 6, this watch gives up, because the field may soon
    // hold newer text.
    if (!self || self->turn.dictationArmToken != armToken || !field)
        co_return;
    // The caret helps find where the inserted text begins in the field's value. Without a start
    // position later edits could not be told from the text around them, so nothing is armed.
    const std::optional<qsizetype> insertStart
        = DictationCorrectionDetector::locateInsertStart(field->value, inserted, field->caretUTF16);
    if (!insertStart)
        co_return;
    DictationCorrectionArm arm;
    arm.rawTranscript = rawTranscript;
    arm.insertedText = inserted;
    arm.fieldValueAfterInsert = field->value;
    arm.insertStart = *insertStart;
    arm.appKind = appKind;
    arm.recipientHint = recipientHint;
    arm.wasRevise = wasRevise;
    // The probe is made from the same snapshot that supplied fieldValueAfterInsert, so the watch
    // and its baseline refer to one field.
    self->correctionTracker().arm(arm, dictation->probe(*field));
}

void AppCoordinator::scheduleCorrectionArm(const QString &rawTranscript, const QString &inserted,
                                           DictationAppKind appKind, const std::optional<QString> &recipientHint,
                                           bool wasRevise)
{
    // Stored at once, before the detached wait, so that a revision can find the original
    // transcript even if the watch is never armed.
    turn.lastStyledCorrectionContext = VoiceTurnState::CorrectionContext{rawTranscript, appKind, recipientHint};
    // The token goes in by value as it is now; a later startDictation raises the field, and the
    // difference ends this watch.
    detach(armCorrectionTracker(QPointer<AppCoordinator>(this), turn.dictationArmToken, rawTranscript, inserted,
                                appKind, recipientHint, wasRevise),
           "AppCoordinator.armCorrectionTracker");
}

// --- the press -----------------------------------------------------------------------------------

QCoro::Task<void> AppCoordinator::readFocusKindAtPress(std::shared_ptr<DictationServices> dictation,
                                                       Completion<bool> refused)
{
    const CancellableOperation<bool> operation
        = [dictation](CancellationToken token) { return askFocusKind(dictation, token); };
    // Made apart from its co_await: GCC 12 destroys a co_await's temporaries twice when it throws in a try.
    QCoro::Task<bool> read = withTimeout<bool>(focusKindLimit, operation);
    // Not refusing is the default, so a slow or failed read lets the dictation go ahead.
    bool refuses = false;
    try {
        refuses = co_await std::move(read);
    } catch (const std::exception &) {
        qCInfo(Log::app, "startDictation: the focused field's kind did not come in time — checked again at insert");
    }
    // Reached after success, timeout and error alike. runDictationRelease waits on this completion
    // without a limit of its own, so a path that left it open would hang the release.
    refused.complete(refuses);
}

void AppCoordinator::startDictation(bool revising)
{
    // With no styled insertion to go back to, lastStyledInsert is empty, and a revising press
    // carries on as ordinary dictation.
    turn.pendingRevisionTarget = revising ? turn.lastStyledInsert : std::nullopt;
    // Turns away an armCorrectionTracker still waiting on the previous insertion. A watch that is
    // already armed is settled further down instead.
    ++turn.dictationArmToken;
    // Asked now: a panel shown meanwhile may take the focus (Wayland compositors activate it).
    const Completion<bool> refused;
    // The reader completes its copy and the release waits on this one; both stand for the same
    // result.
    turn.dictationRefusedAtPress = refused;
    detach(readFocusKindAtPress(m_services.dictation, refused), "AppCoordinator.readFocusKindAtPress");
    // The edits made to the previous insertion are settled and reported before a new one replaces the
    // watch; the start does not wait for it.
    const QPointer<AppCoordinator> self(this);
    // Queued, so the settling runs from the event loop after this method has returned and does not
    // delay the start of capture.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->correctionTracker().settleNow();
        },
        Qt::QueuedConnection);
    // The window is read while the user speaks; a revision and verbatim typing need no context.
    const DictationSettings &settings = DictationSettings::shared();
    // Tests the target and not the revising argument, so a revising press that fell back to
    // ordinary dictation still gets its screen context.
    turn.screenContextHandle = !turn.pendingRevisionTarget && !settings.verbatim()
        ? m_services.screenContext->start(settings.screenContext())
        : nullptr;
    startVoiceCapture(TurnSource::hotkey, TurnKind::dictation, VoiceEntryPoint::hotkey);
}

// --- the release ---------------------------------------------------------------------------------

void AppCoordinator::stopDictation()
{
    qCInfo(Log::app, "stopDictation: phase=%s", qPrintable(m_phase.name()));
    // A key release can arrive after the turn has ended, for example when Esc has already set the
    // phase to idle. It is dropped here, before any turn field is taken.
    if (!m_phase.is(CoordinatorPhase::Case::dictating)) {
        qCInfo(Log::app, "stopDictation: rejected — phase not dictating");
        return;
    }
    cancelLiveTranscribeLoop();
    // The release takes the press's state out of turn. A new press can then fill those fields
    // while this release is still transcribing, without either one changing the other.
    DictationRelease release;
    release.voice = takeRelease();
    // Fixed for the whole release: switching the setting during transcription does not change how
    // these words are handled.
    release.verbatim = DictationSettings::shared().verbatim();
    release.revision = std::exchange(turn.pendingRevisionTarget, std::nullopt);
    // Read before the first await, because another application may be in front by the time
    // clean-up runs.
    release.appId = m_services.dictation->frontApplicationId();
    release.refusedAtPress = std::exchange(turn.dictationRefusedAtPress, std::nullopt);
    std::shared_ptr<ScreenContextHandle> screen = std::exchange(turn.screenContextHandle, nullptr);
    // If verbatim was switched on between press and release, the handle is not moved, and this
    // method's share of it ends with the local variable.
    if (!release.verbatim && !release.revision)
        release.screen = std::move(screen);
    qCInfo(Log::app, "stopDictation: verbatim=%d app=%s audioURL=%s", release.verbatim,
           qPrintable(release.appId.value_or(QStringLiteral("nil"))),
           release.voice.recording.path() ? qPrintable(QFileInfo(*release.voice.recording.path()).fileName()) : "nil");
    detach(runDictationRelease(QPointer<AppCoordinator>(this), std::move(release)), "AppCoordinator.stopDictation");
}

// Takes the release by value, so the recording and the other moved fields live as long as the
// coroutine. When it finds the turn cancelled or the coordinator gone, it leaves without touching
// the phase, which by then may belong to another turn.
QCoro::Task<void> AppCoordinator::runDictationRelease(QPointer<AppCoordinator> self, DictationRelease release)
{
    const std::shared_ptr<DictationServices> dictation = self->m_services.dictation;
    const qint64 turnId = release.voice.turnId;

    // A password field in focus at the press: nothing is transcribed, and nothing leaves for clean-up.
    if (release.refusedAtPress) {
        // The wait is limited by focusKindLimit, counted from the press. After a key held for 3 s
        // the 1500 ms are over and the answer is normally there; after a tap of 200 ms up to about
        // 1300 ms may remain.
        const bool refused = co_await release.refusedAtPress->wait();
        if (!self || self->turn.currentTurnId != turnId)
            co_return;
        if (refused) {
            qCInfo(Log::app, "stopDictation: the field in focus at the press refuses dictation — nothing transcribed");
            self->captureVoiceAssistantStopped(VoiceTurnOutcome::failed, VoiceTurnFailure::insertBlocked, 0);
            self->m_services.hud->showError(secureFieldMessage, false);
            self->setPhase(CoordinatorPhase::idle());
            co_return;
        }
    }

    // First, while the caret is still where the words will go.
    std::optional<TextInserter::SurroundingContext> surrounding;
    // Only the clean-up request uses the surrounding text, so verbatim typing and revisions skip
    // the read.
    if (!release.verbatim && !release.revision)
        surrounding = co_await dictation->surroundingContext();
    if (!self)
        co_return;

    const std::optional<QString> transcribed = co_await transcribeRelease(self, release.voice, TurnKind::dictation);
    // No transcript means there is nothing to insert; this coroutine then sets neither HUD nor
    // phase.
    if (!transcribed || !self)
        co_return;
    const QString transcript = *transcribed;
    self->m_services.hud->setTranscript(transcript);

    if (release.revision) {
        // A revision runs whatever the verbatim setting says now.
        co_await finishRevisionTurn(self, *release.revision, transcript, release.appId, turnId);
        co_return;
    }

    // Stays empty only when clean-up succeeds but returns filler or blank text. A failed clean-up
    // puts the transcript here, so empty means "type nothing", never "clean-up failed".
    std::optional<QString> insertText;
    DictationAppKind appKind = DictationAppKind::unknown;
    bool cleaned = false;
    std::optional<QString> recipientHint;
    if (release.verbatim) {
        insertText = transcript;
    } else {
        self->m_services.hud->showDictationCleaning();
        std::optional<DictationScreenPayload> screen;
        // The context read began at the press and gets at most screenContextWait more here;
        // without a result the request goes out with its default screen part.
        if (release.screen)
            screen = co_await release.screen->value(screenContextWait);
        if (!self)
            co_return;
        DictationCleanupWire::Request request;
        if (screen)
            request.screen = *screen;
        request.transcript = transcript;
        request.appContext = release.appId;
        request.appBundleId = release.appId;
        if (surrounding) {
            request.contextBefore = surrounding->before;
            request.contextAfter = surrounding->after;
        }
        request.mode = DictationCleanupMode::clean;
        const DictationCleanupOutcome outcome = co_await cleanupWithTimeout(self, request);
        if (outcome.cleaned) {
            const DictationCleanupResult &result = *outcome.cleaned;
            // Trimming serves only the test. A result of "  " inserts nothing, while " and then"
            // goes in with its leading space.
            if (!result.fillerOnly && !result.text.trimmed().isEmpty())
                insertText = result.text; // as received: its spaces are the backend's
            appKind = result.appKind;
            cleaned = true;
            // The request was passed on as a copy, so its screen part can still be read here.
            recipientHint = request.screen.recipientHint;
        } else {
            // The words as spoken, without any notice.
            insertText = transcript;
        }
    }
    // Esc during transcription or clean-up has moved currentTurnId. The text is dropped, and the
    // HUD and phase are left alone because cancelActiveTurn has set them already.
    if (!self || self->turn.currentTurnId != turnId) {
        qCInfo(Log::app, "stopDictation: turn cancelled before insert — dropping %lld chars",
               qlonglong(insertText ? insertText->size() : 0));
        co_return;
    }
    // An utterance of nothing but filler is a completed turn without output, so the HUD closes and
    // no error is shown.
    if (!insertText) {
        qCInfo(Log::app, "stopDictation: filler-only transcript — nothing inserted");
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, 0);
        self->hideHud();
        self->setPhase(CoordinatorPhase::idle());
        co_return;
    }

    // Tagging is a nicety: when the directory cannot be read the words go in as they are.
    std::pair<QString, int> tagged{*insertText, 0};
    try {
        // The pair is replaced only if the lookup succeeds; after an exception it still holds the
        // untagged text and a count of 0.
        tagged = co_await dictation->taggedForSlack(*insertText);
    } catch (const std::exception &error) {
        qCWarning(Log::app, "stopDictation: Slack mentions left untagged — %s", error.what());
    }
    if (!self)
        co_return;
    const QString finalText = tagged.first;
    const int mentions = tagged.second;
    // Must come before the insert, since the HUD may have the focus and the text is meant for the
    // field the user was in.
    co_await self->m_services.hud->handBackFocus();
    if (!self)
        co_return;
    const TextInsertOutcome inserted = co_await dictation->insert(finalText);
    if (!self)
        co_return;
    qCInfo(Log::app, "stopDictation: %lld chars (cleaned=%d, slackMentions=%d) → %s", qlonglong(finalText.size()),
           cleaned, mentions, qPrintable(rawValue(inserted)));
    // There is no await from here to the end, so this reference and self cannot go stale between
    // the remaining statements.
    HudService &hud = *self->m_services.hud;
    switch (inserted) {
    case TextInsertOutcome::typed:
    case TextInsertOutcome::pasted:
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, mentions);
        // Only cleaned text that reached the field becomes a revision target. Verbatim, uncleaned
        // or clipboard text leaves lastStyledInsert as it was, so a later revising press still
        // aims at the earlier styled insertion.
        if (cleaned) {
            self->turn.lastStyledInsert
                = LastStyledInsert{finalText, Clock::shared().now(), dictation->frontApplicationId()};
            // The setting is read afresh here, unlike release.verbatim: if the user switched to
            // verbatim during the turn, the text still goes in but no watch is scheduled.
            if (!DictationSettings::shared().verbatim())
                self->scheduleCorrectionArm(transcript, finalText, appKind, recipientHint, false);
        }
        hud.showDictationInserted(finalText);
        break;
    case TextInsertOutcome::copied:
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, mentions);
        hud.showDictationCopied(finalText);
        break;
    // The text was copied instead of typed because access was lost. The permissions service is
    // told and picks the way back, and the HUD needs to know only whether that is a relaunch.
    case TextInsertOutcome::copiedAXLost: {
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, mentions);
        const AccessibilityLostRoute route = self->permissions().noteInsertionPostDenied();
        hud.showDictationAXLost(finalText, route == AccessibilityLostRoute::relaunch);
        break;
    }
    case TextInsertOutcome::refusedSecure:
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::failed, VoiceTurnFailure::insertBlocked, 0);
        hud.showError(secureFieldMessage, false);
        break;
    // Neither typed nor copied: unlike the copied outcomes the user has nothing to paste, so the
    // turn counts as failed.
    case TextInsertOutcome::uncopied:
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::failed, VoiceTurnFailure::insertBlocked, 0);
        hud.showError(noClipboardMessage, false);
        break;
    }
    self->setPhase(CoordinatorPhase::idle());
}

// --- the revision --------------------------------------------------------------------------------

QCoro::Task<void> AppCoordinator::finishRevisionTurn(QPointer<AppCoordinator> self, LastStyledInsert revision,
                                                     QString instruction, std::optional<QString> appId, qint64 turnId)
{
    self->m_services.hud->showDictationRevising();
    DictationCleanupWire::Request request;
    // In a revision the spoken words are the instruction, for example "make it shorter", and
    // previousText is the text they apply to. They must not be swapped, or the instruction would
    // be rewritten in place of the dictation.
    request.transcript = instruction;
    request.appContext = appId;
    request.appBundleId = appId;
    request.mode = DictationCleanupMode::revise;
    request.previousText = revision.text;
    const DictationCleanupOutcome outcome = co_await cleanupWithTimeout(self, request);
    if (!self)
        co_return;
    // Checked before anything is replaced, so a revision cancelled while the backend was working
    // leaves the field as it is.
    if (self->turn.currentTurnId != turnId) {
        qCInfo(Log::app, "finishRevisionTurn: turn cancelled during revise call");
        co_return;
    }
    const std::shared_ptr<DictationServices> dictation = self->m_services.dictation;
    // There is no fallback to the spoken words as in plain dictation: they are an instruction, and
    // typing them would put the wrong text in the field.
    if (!outcome.cleaned) {
        self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, 0);
        self->m_services.hud->showError(reviseUnavailableMessage, false);
        self->setPhase(CoordinatorPhase::idle());
        co_return;
    }
    // As received: no trimming, no filler test, no mention tagging.
    const DictationCleanupResult result = *outcome.cleaned;
    co_await self->m_services.hud->handBackFocus();
    if (!self)
        co_return;
    // Given the old text as well as the new, so the replacement can look for what was inserted. If
    // it reports false, lastStyledInsert keeps its value and another revising press can try with
    // the same target.
    const bool replaced = co_await dictation->replaceLastInsertion(revision.text, result.text);
    if (!self)
        co_return;
    self->captureVoiceAssistantStopped(VoiceTurnOutcome::completed, std::nullopt, 0);
    if (replaced) {
        // The revised text becomes the next target, so revisions chain: the first turns A into B,
        // and the second sends B as previousText.
        self->turn.lastStyledInsert
            = LastStyledInsert{result.text, Clock::shared().now(), dictation->frontApplicationId()};
        // An edit of the revised text is reported against the words first dictated.
        VoiceTurnState::CorrectionContext context{instruction, result.appKind, std::nullopt};
        // Say "see you at five" was dictated and then "make it formal": the context keeps "see you
        // at five" as the transcript. A newly reported app kind wins unless it is unknown, and the
        // recipient hint is carried over. Without an earlier context the instruction itself is
        // used.
        if (const auto &previous = self->turn.lastStyledCorrectionContext)
            context = {previous->rawTranscript,
                       result.appKind == DictationAppKind::unknown ? previous->appKind : result.appKind,
                       previous->recipientHint};
        // scheduleCorrectionArm stores this context again, which is how the first transcript
        // survives a chain of several revisions.
        if (!DictationSettings::shared().verbatim())
            self->scheduleCorrectionArm(context.rawTranscript, result.text, context.appKind, context.recipientHint,
                                        true);
        self->m_services.hud->showDictationInserted(result.text);
    } else {
        self->m_services.hud->showError(reviseNotFoundMessage, false);
    }
    self->setPhase(CoordinatorPhase::idle());
}

} // namespace quillstead
