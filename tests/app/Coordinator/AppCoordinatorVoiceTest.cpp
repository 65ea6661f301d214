/*
 * Plays whole voice turns through the coordinator, from key press or wearable button over
 * recording and transcription to the chat, a practice transcript, a voice edit or an approval
 * card. The recorder, engines, HUD and chat replies are scripted through the fixture, which also
 * records what was asked of them. Time is virtual, so each advance decides which deferred start,
 * live look or timeout has come due, and settleUntil lets the coroutines catch up. A turn is
 * judged by the final phase, the HUD, the texts in the chat, the kept recording and its single
 * stop event.
 */
#include "app/Chat/ChatProposals.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Async/Async.h"
#include "tests/app/Coordinator/VoiceTurnFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tests/support/WaitForTask.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

const QString captureError = QStringLiteral("Something went wrong — try again");

// Gives each test an idle coordinator with a ready recorder. Tests that need other plugins,
// defaults or engine states at launch must destroy this coordinator and start another.
class VoiceTurns : public ::testing::Test, public VoiceTurnFixture
{
protected:
    VoiceTurns()
    {
        coordinator = f.startIdle();
        EXPECT_TRUE(coordinator);
    }

    // Keeps the chat turn of a sent transcript open, so the phase stays sending.
    std::shared_ptr<Completion<bool>> holdReply()
    {
        auto gate = std::make_shared<Completion<bool>>();
        // The script shares ownership of the gate, so a caller that never needs to finish the
        // reply may ignore the returned pointer.
        f.turns->scripts.push_back({TurnStep::waitFor(gate)});
        return gate;
    }
    // Starts the coordinator anew over these plugins; the next chat turn answers `reply`.
    bool restartReplying(ActionPluginFactory::Make plugins, const QString &reply)
    {
        // The plugins are set before the new start, which is when they are taken up. The old
        // coordinator is destroyed first, and until the assignment below the member still points
        // at it, so nothing may use it in between.
        f.plugins = std::move(plugins);
        f.coordinator.reset();
        coordinator = f.startIdle();
        f.turns->scripts.push_back(
            {TurnStep::of(ChatStreamEvent::delta(reply)), TurnStep::of(ChatStreamEvent::done(QString(), 1, 2))});
        return coordinator != nullptr;
    }
    // Only messages with the user role count, so an empty list means that no transcript was sent,
    // whatever else the chat holds.
    QStringList userTexts() const
    {
        QStringList texts;
        for (const ChatMessage &message : coordinator->chat().messages())
            if (message.role == MessageRole::user)
                texts << message.body;
        return texts;
    }
};

// --- keys ----------------------------------------------------------------------------------------

TEST_F(VoiceTurns, ATapShorterThanTheDeferralDoesNothingAtAll)
{
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    // A capture begins 450 ms after the press, so a release at 300 ms comes before it. The further
    // second after the release goes well past that point and would expose a deferred start that
    // was not called off.
    advance(300ms);
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    advance(1000ms);
    EXPECT_TRUE(f.voice->starts.isEmpty());
    EXPECT_TRUE(f.voice->stops.isEmpty()) << "no stop routine ran";
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_FALSE(f.hud->current.is(HudMode::Case::listening));
    EXPECT_TRUE(analytics.sink->events().isEmpty());
}

TEST_F(VoiceTurns, WithTheDebounceOffAPressRecordsAtOnce)
{
    // Without the debounce the press itself starts the recorder, so the checks follow with no
    // advance of the clock.
    debounce.setEnabled(false);
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    EXPECT_TRUE(coordinator->phase().is(Case::recording));
    EXPECT_EQ(f.voice->starts, QList<TurnSource>{TurnSource::hotkey});
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::listening));
}

TEST_F(VoiceTurns, AHeldKeySendsTheTranscriptAndWaitsForTheReply)
{
    const auto reply = holdReply();
    // The token moves on once for the capture and once when the watchdog is armed. A value of 7
    // here would have to be 9 after sending, and 9 is then also the armed token.
    const qint64 tokenBefore = coordinator->turn.voiceTurnToken;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1200ms));
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::listening));
    const auto started = analytics.sink->named(QStringLiteral("voice_assistant_started"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().properties.value(QStringLiteral("input_method")), QStringLiteral("hotkey"));
    EXPECT_EQ(started.first().properties.value(QStringLiteral("turn_kind")), QStringLiteral("command"));

    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    // The user message id is set when the transcript has been handed to the chat, so it marks the
    // end of transcription. The held reply then keeps the turn in sending for the checks below.
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->turn.lastVoiceUserMessageId.has_value(); }));
    EXPECT_TRUE(coordinator->phase().is(Case::sending));
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::processing));
    EXPECT_EQ(f.hud->text, QStringLiteral("what's on today"));
    EXPECT_EQ(userTexts(), QStringList{QStringLiteral("what's on today")});
    EXPECT_EQ(coordinator->turn.voiceTurnToken, tokenBefore + 2) << "one for the capture, one for the watchdog";
    EXPECT_EQ(coordinator->routingWatchdog().armedToken(), coordinator->turn.voiceTurnToken);
    ASSERT_EQ(voiceLog.entries().size(), 1);
    EXPECT_EQ(coordinator->turn.pendingVoiceLogEntryId, voiceLog.entries().first().id);
    EXPECT_FALSE(f.voice->recordingKept());
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("completed"));
    EXPECT_EQ(stopped().size(), 1);
    reply->complete(true);
}

TEST_F(VoiceTurns, DuringOnboardingTheAssistantKeyOnlyPractises)
{
    // The running coordinator goes before the flag is removed, so that the new one finds an
    // account that has not finished onboarding when it starts.
    f.coordinator.reset();
    f.defaults().remove(QStringLiteral("didCompleteOnboarding.") + CoordinatorFixture::sub);
    AppCoordinator &onboarding = f.make();
    coordinator = &onboarding;
    onboarding.start();
    ASSERT_TRUE(f.settleUntil([&] { return onboarding.phase().is(Case::onboarding); }));
    ASSERT_TRUE(onboarding.onboardingActive());
    const qsizetype wakes = f.instance->wakes.size();

    // Not armed: the key does nothing at all, not even the instance wake.
    onboarding.handleHotkeyPress(HotkeyMode::assistant, false);
    // 600 ms is beyond the 450 ms deferral, so a press that had been accepted would show up as a
    // recorder start.
    advance(600ms);
    onboarding.handleHotkeyRelease(HotkeyMode::assistant);
    advance(600ms);
    EXPECT_TRUE(f.voice->starts.isEmpty());
    EXPECT_EQ(f.instance->wakes.size(), wakes);

    // Once armed, the same key records and transcribes, but the text ends in practiceTranscript()
    // instead of the chat. No reply is expected, and so no watchdog is armed either.
    onboarding.setPracticeArmed(true);
    ASSERT_TRUE(turnOf(HotkeyMode::assistant, 1500ms, [&] {
        return onboarding.practiceTranscript().has_value() && onboarding.phase().is(Case::idle);
    }));
    EXPECT_EQ(onboarding.practiceTranscript(), QStringLiteral("what's on today"));
    EXPECT_FALSE(f.voice->recordingKept()) << "the practice recording is not kept";
    EXPECT_TRUE(onboarding.onboardingActive());
    EXPECT_TRUE(userTexts().isEmpty()) << "a practice turn sends nothing";
    EXPECT_FALSE(onboarding.routingWatchdog().armedToken());
    EXPECT_EQ(stoppedValue("turn_kind"), QStringLiteral("practice"));
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("completed"));
}

TEST_F(VoiceTurns, APressOverAnApprovalCardHoldsToApproveWithoutRecording)
{
    // A card counts as shown when the phase names it and the turn holds its request, so both are
    // set by hand. The press then begins a hold at once, as there is no deferral to tell a tap
    // from speech here.
    coordinator->setPhase(CoordinatorPhase::approving(QStringLiteral("card-1")));
    coordinator->turn.currentApprovalRequest = HudCronApproval{QStringLiteral("card-1"), QStringLiteral("Digest"),
                                                               QStringLiteral("Every day"), std::nullopt};
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    EXPECT_TRUE(coordinator->turn.approvalHoldStart) << "no deferral over a card";
    // Too short to approve. The release must forget the start of the hold and bring the bar back
    // to zero, or the next press would appear partly done.
    advance(200ms);
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    EXPECT_FALSE(coordinator->turn.approvalHoldStart);
    ASSERT_FALSE(f.hud->progress.isEmpty());
    EXPECT_EQ(f.hud->progress.last(), 0.0) << "an early release empties the bar";
    EXPECT_TRUE(f.voice->starts.isEmpty());
}

// --- capture gates --------------------------------------------------------------------------------

TEST_F(VoiceTurns, ADeniedMicrophoneShowsWhyAndEndsAVoiceEdit)
{
    // Changing the probe is not enough; refresh() makes the permissions read it again before the
    // gate is asked.
    f.probes.microphone = PermissionProbes::MicrophoneAuthorization::denied;
    coordinator->permissions().refresh();
    // The edit takes its card id before the gate refuses the microphone. The refusal has to clear
    // that id, or later speech could be taken for an edit of this card.
    coordinator->toggleVoiceEdit(QStringLiteral("card-7"), [](QString) -> QCoro::Task<void> { co_return; });
    EXPECT_FALSE(coordinator->activeVoiceEditId());
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_TRUE(f.voice->starts.isEmpty());
    ASSERT_EQ(f.hud->errors.size(), 1);
    EXPECT_EQ(f.hud->errors.first().first, VoiceCaptureGate::deniedMessage);
    EXPECT_FALSE(f.hud->errors.first().second) << "8 s, not brief";
}

TEST_F(VoiceTurns, TheWearableRecordsWithoutTheMicrophonePermission)
{
    f.probes.microphone = PermissionProbes::MicrophoneAuthorization::denied;
    coordinator->permissions().refresh();
    holdReply();
    ASSERT_TRUE(f.voice->onWearablePress);
    // The wearable has its own button and its own microphone, so neither the key's deferral nor
    // the permission applies: recording starts within this call.
    f.voice->onWearablePress();
    EXPECT_TRUE(coordinator->phase().is(Case::recording));
    EXPECT_EQ(f.voice->starts, QList<TurnSource>{TurnSource::omi});
    f.voice->onWearableRelease();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->turn.lastVoiceUserMessageId.has_value(); }));
    EXPECT_EQ(f.voice->stops, QList<TurnSource>{TurnSource::omi});
    EXPECT_EQ(stoppedValue("input_method"), QStringLiteral("omi"));
}

TEST_F(VoiceTurns, TheWearableLevelRestartsItsSilenceTimerOnlyWhileCapturingSound)
{
    // Three levels test two conditions. A loud 0.2 is ignored while nothing is captured; while
    // capturing, 0.04 is too quiet and 0.05 is the first value seen here to count as sound and
    // restart the timer.
    f.voice->onWearableLevel(0.2f);
    EXPECT_EQ(f.voice->silenceTimerArms, 0) << "not capturing";
    f.voice->capturingWearable = true;
    f.voice->onWearableLevel(0.04f);
    EXPECT_EQ(f.voice->silenceTimerArms, 0) << "under the sound floor";
    f.voice->onWearableLevel(0.05f);
    EXPECT_EQ(f.voice->silenceTimerArms, 1);
}

TEST_F(VoiceTurns, ARecorderThatCannotStartEndsTheTurnAsAborted)
{
    f.voice->failToStart = true;
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    // Exactly the length of the deferral, so the start is tried once and fails. The turn must
    // still end with an error and a stop event instead of staying in recording.
    advance(450ms);
    EXPECT_EQ(f.voice->starts.size(), 1);
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    ASSERT_EQ(f.hud->errors.size(), 1);
    EXPECT_EQ(f.hud->errors.first(), std::pair(captureError, false));
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("aborted"));
}

TEST_F(VoiceTurns, APressWhileSendingStartsNoSecondCapture)
{
    // The reply is held so that the first turn stays in sending. The second press is kept down for
    // 1200 ms, long enough to pass the deferral, and must still not reach the recorder.
    holdReply();
    ASSERT_TRUE(
        turnOf(HotkeyMode::assistant, 1200ms, [&] { return coordinator->turn.lastVoiceUserMessageId.has_value(); }));
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    advance(1200ms);
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    advance(100ms);
    EXPECT_EQ(f.voice->starts.size(), 1);
    EXPECT_TRUE(coordinator->phase().is(Case::sending));
}

// --- how a release ends ----------------------------------------------------------------------------

TEST_F(VoiceTurns, ReleaseOutcomes)
{
    // The defaults describe a good recording, so a row names only what goes wrong and what should
    // follow. An absent error means that the HUD is simply hidden, and an invalid failure value
    // means that the event carries no reason.
    struct Row
    {
        const char *name;
        bool hasFile = true;
        float peak = 0.5f;
        bool speech = true;
        QString transcript = QStringLiteral("what's on today");
        bool transcribeFails = false;
        std::chrono::milliseconds held = 1500ms;
        std::optional<std::pair<QString, bool>> error; // none: the HUD is hidden
        QString outcome;
        QVariant failure;
        int detectorCallsAtRelease = 0;
    };
    const QString noAudio = AppCoordinator::noAudioMessage;
    const QString noSpeech = AppCoordinator::noSpeechMessage;
    // Hold times count from the press, so 450 ms come off each. A missing file after 2000 ms (1550
    // recorded) shows an error, after 1400 ms (950 recorded) it does not. A quiet microphone after
    // 1500 ms (1050) is a failure, after 800 ms (350) only too short. The peak is judged before
    // speech, so the quiet rows never reach the detector at release.
    const Row rows[] = {
        {.name = "NoFileAfterALongHold",
         .hasFile = false,
         .held = 2000ms,
         .error = std::pair(captureError, true),
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("no_audio")},
        {.name = "NoFileAfterAShortHold",
         .hasFile = false,
         .held = 1400ms,
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("no_audio")},
        {.name = "QuietMicrophone",
         .peak = 0.019f,
         .held = 1500ms,
         .error = std::pair(noAudio, true),
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("no_audio")},
        {.name = "QuietAccidentalTap", .peak = 0.019f, .held = 800ms, .outcome = QStringLiteral("too_short")},
        {.name = "NoSpeech",
         .speech = false,
         .held = 1500ms,
         .error = std::pair(noSpeech, true),
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("no_speech"),
         .detectorCallsAtRelease = 1},
        {.name = "TranscriptionFails",
         .transcribeFails = true,
         .error = std::pair(captureError, true),
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("transcribe_failed")},
        {.name = "BlankTranscript",
         .transcript = QStringLiteral(" [BLANK_AUDIO] "),
         .outcome = QStringLiteral("failed"),
         .failure = QStringLiteral("no_speech")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One fixture serves the whole table, so every setting is written for each row; otherwise
        // a failure from one row would leak into the next.
        f.voice->recording = row.hasFile ? std::optional<QString>(f.voice->recordingPath) : std::nullopt;
        f.voice->peak = row.peak;
        f.voice->speech = row.speech;
        f.voice->transcript = row.transcript;
        f.voice->transcribeFails = row.transcribeFails;
        f.hud->errors.clear();
        const int hides = f.hud->hides;
        ASSERT_TRUE(pressFor(HotkeyMode::assistant, row.held));
        // Read after the hold and before the release, which leaves out the calls of the live loop.
        // When that loop has already heard speech, the release asks nothing; in the NoSpeech row
        // it heard none, so the release asks once.
        const int detectorCalls = f.voice->detectorCalls;
        const qsizetype eventsBefore = stopped().size();
        coordinator->handleHotkeyRelease(HotkeyMode::assistant);
        ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
        if (row.error) {
            ASSERT_EQ(f.hud->errors.size(), 1);
            EXPECT_EQ(f.hud->errors.first(), *row.error);
        } else {
            EXPECT_TRUE(f.hud->errors.isEmpty());
            EXPECT_GT(f.hud->hides, hides);
        }
        // Exactly one stop event for each turn, whichever way it ended. Two would count the turn
        // twice in the analytics.
        ASSERT_EQ(stopped().size(), eventsBefore + 1);
        EXPECT_EQ(stoppedValue("outcome"), row.outcome);
        EXPECT_EQ(stoppedValue("failure_reason"), row.failure);
        EXPECT_EQ(f.voice->detectorCalls - detectorCalls, row.detectorCallsAtRelease);
        EXPECT_TRUE(userTexts().isEmpty()) << "nothing was sent";
        EXPECT_FALSE(f.voice->recordingKept());
    }
}

TEST_F(VoiceTurns, AFailedTurnReportsItsHoldFromTheCaptureStart)
{
    // There is no file in either turn, so only the length of the hold separates their outcomes.
    f.voice->recording.reset();
    // 2450 ms less the 450 ms deferral gives the 2000 ms reported.
    ASSERT_TRUE(turnOf(HotkeyMode::assistant, 2450ms));
    EXPECT_EQ(stoppedValue("hold_ms").toLongLong(), 2000) << "from the deferred start, not the press";
    EXPECT_EQ(stoppedValue("failure_reason"), QStringLiteral("no_audio"));
    // 750 less 450 leaves 300 ms, which is reported as too short even though the file is missing
    // as well. That outcome carries no failure reason, so the property is absent.
    ASSERT_TRUE(turnOf(HotkeyMode::assistant, 750ms));
    EXPECT_EQ(stoppedValue("hold_ms").toLongLong(), 300);
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("too_short"));
    EXPECT_FALSE(stoppedValue("failure_reason").isValid());
}

TEST_F(VoiceTurns, EscapeDuringTranscriptionSendsNothingAndDeletesTheRecording)
{
    // This object and the copy given to the voice service share one result, so the test decides
    // when the transcription ends.
    Completion<QString> held;
    f.voice->heldTranscript = held;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    // The processing pill shows that the turn has gone from the release to the transcription,
    // which is the moment the cancel is meant to hit.
    ASSERT_TRUE(f.settleUntil([&] { return f.hud->current.is(HudMode::Case::processing); }));
    EXPECT_TRUE(f.voice->recordingKept()) << "handed from the release to the transcription, not dropped on the way";
    coordinator->cancelActiveTurn();
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    // The transcript arrives after the cancel. The turn must notice that it is no longer current,
    // drop the text and still delete its recording.
    held.complete(QStringLiteral("send the report"));
    ASSERT_TRUE(f.settleUntil([&] { return !f.voice->recordingKept(); }));
    // A little more time, so that a text sent late would be in the chat before the check.
    advance(100ms);
    EXPECT_TRUE(userTexts().isEmpty());
    EXPECT_TRUE(f.hud->errors.isEmpty());
    ASSERT_EQ(stopped().size(), 1);
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("cancelled"));
}

TEST_F(VoiceTurns, AStaleTranscriptionFailureLeavesTheNextRecordingAlone)
{
    Completion<QString> held;
    f.voice->heldTranscript = held;
    // Together with the held transcript this makes a failure that arrives only when the test
    // releases it, by then belonging to a cancelled turn.
    f.voice->transcribeFails = true;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    ASSERT_TRUE(f.settleUntil([&] { return f.hud->current.is(HudMode::Case::processing); }));
    coordinator->cancelActiveTurn();

    // 900 ms is past the deferral, so a second capture is running when the first transcription
    // fails.
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 900ms)) << "a new recording";
    held.complete(QString());
    // The old recording disappears when the failed turn cleans up, so this wait proves that its
    // failure path has run before the new capture is checked. An error or an idle phase here would
    // mean that it acted on a turn it no longer owns.
    ASSERT_TRUE(processEventsUntil([&] { return !f.voice->recordingKept(); }));
    EXPECT_TRUE(coordinator->phase().is(Case::recording)) << "the new recording goes on";
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::listening));
    EXPECT_TRUE(f.hud->errors.isEmpty());
}

TEST_F(VoiceTurns, AVoiceEditGoesToItsCardAndNotToTheChat)
{
    QStringList received;
    // The coroutine takes the list as a parameter: a capturing coroutine lambda may end before its frame.
    auto sink = [&received](QString text) {
        // The inner lambda captures nothing and is called at once. Its pointer and text become
        // parameters stored in the coroutine's frame, so they outlast the lambda object. The list
        // itself must live until the edit has been delivered.
        return [](QStringList *into, QString line) -> QCoro::Task<void> {
            *into << line;
            co_return;
        }(&received, std::move(text));
    };
    coordinator->toggleVoiceEdit(QStringLiteral("card-3"), sink);
    EXPECT_EQ(coordinator->activeVoiceEditId(), QStringLiteral("card-3"));
    advance(1200ms);
    // The second toggle with the same id stops the recording and delivers it; there is no separate
    // stop call for an edit.
    coordinator->toggleVoiceEdit(QStringLiteral("card-3"), sink);
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("what's on today")});
    EXPECT_TRUE(userTexts().isEmpty());
    EXPECT_FALSE(coordinator->activeVoiceEditId());
    EXPECT_EQ(stoppedValue("input_method"), QStringLiteral("voice_edit"));
}

// --- engines, the live loop and the speech gate ----------------------------------------------------

TEST_F(VoiceTurns, TheEnginesLoadAtTheFirstPressNotAtStart)
{
    // The fixture's own coordinator started with ready engines, so the launch has to be repeated
    // with cold ones to see whether it loads anything.
    f.coordinator.reset();
    f.voice->ready = false;
    coordinator = f.startIdle();
    ASSERT_TRUE(coordinator);
    EXPECT_EQ(f.voice->warmings, 0) << "neither the start nor the idle phase loads the models";

    // The press, not the deferred start, begins the loads: they overlap the deferral and the speech.
    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    // Counted before the clock moves at all, which pins the load to the press. The release at 300
    // ms comes before the capture, so the load happens even for a tap.
    EXPECT_EQ(f.voice->warmings, 1);
    advance(300ms);
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    EXPECT_TRUE(f.voice->starts.isEmpty()) << "a tap still records nothing";

    coordinator->handleHotkeyPress(HotkeyMode::dictation, false);
    EXPECT_EQ(f.voice->warmings, 2) << "the dictation key warms the engines too";
    advance(300ms);
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);

    f.voice->ready = true;
    // This hold does reach a capture, and the count stays at 2, so neither the press nor the
    // capture warms engines that are ready.
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1200ms));
    EXPECT_EQ(f.voice->warmings, 2) << "ready engines are not asked again";
}

TEST_F(VoiceTurns, ColdEnginesHoldTheAudioUntilReadyOrGiveUpAfterTwoMinutes)
{
    holdReply();
    f.voice->ready = false;
    // Cold engines do not delay the recording. The press asks for them once and the capture, 450
    // ms later, a second time; the audio is then kept until they can transcribe it.
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1500ms));
    EXPECT_EQ(f.voice->warmings, 2) << "the press started the loads, the capture joined them and did not wait";
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    advance(10ms);
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::processing)) << "the pill shows while the engines warm";
    // Three seconds without ready engines are no failure: the turn waits in sending with its audio
    // kept.
    advance(3000ms);
    EXPECT_TRUE(coordinator->phase().is(Case::sending));
    f.voice->ready = true;
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->turn.lastVoiceUserMessageId.has_value(); }));

    // A second turn whose engines never warm.
    coordinator->cancelActiveTurn();
    // Set before the press, so the second turn finds cold engines again although the first one saw
    // them ready.
    f.voice->ready = false;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    // Up to 130 steps of one second cover the two minutes with ten to spare. The loop stops as
    // soon as the turn gives up, and the assertion after it catches a turn that never does.
    for (int i = 0; i < 130 && !coordinator->phase().is(Case::idle); ++i)
        advance(1000ms);
    ASSERT_TRUE(coordinator->phase().is(Case::idle));
    ASSERT_FALSE(f.hud->errors.isEmpty());
    EXPECT_EQ(f.hud->errors.last(), std::pair(AppCoordinator::warmingUpMessage, true));
    EXPECT_EQ(stoppedValue("failure_reason"), QStringLiteral("transcribe_failed"));
}

TEST_F(VoiceTurns, EscapeWhileTheEnginesWarmEndsTheWaitQuietly)
{
    f.voice->ready = false;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    advance(10ms);
    coordinator->cancelActiveTurn();
    // The turn is still waiting for the engines when it is cancelled. Moving the clock gives that
    // wait the chance to wake, see the cancel and delete the recording without showing the warm-up
    // error.
    advance(150ms);
    advance(150ms);
    EXPECT_FALSE(f.voice->recordingKept());
    EXPECT_TRUE(f.hud->errors.isEmpty());
    EXPECT_EQ(stopped().size(), 1);
}

TEST_F(VoiceTurns, TheLiveLoopLooksAtTheLastEightSecondsAndNeverAtAQuietMicrophone)
{
    // The fixture runs without a neural engine unless told otherwise, and live transcription
    // happens only with one.
    f.voice->noNeuralEngine = false;
    // At 16,000 samples a second this is 20 s of audio, and the expected window of 128,000 is the
    // last 8 s. The last sample gets a value of its own, so a window cut from the beginning would
    // be noticed.
    f.voice->samples = QList<float>(320000, 0.1f);
    f.voice->samples.last() = 0.9f;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 1200ms));
    ASSERT_FALSE(f.voice->liveWindows.isEmpty());
    EXPECT_EQ(f.voice->liveWindows.first().size(), 128000);
    EXPECT_EQ(f.voice->liveWindows.first().last(), 0.9f) << "the newest samples";
    EXPECT_EQ(f.hud->text, QStringLiteral("partial")) << "placeholders removed";
    EXPECT_TRUE(coordinator->turn.sawSpeechThisCapture);
    coordinator->cancelActiveTurn();

    // Under the level that counts as quiet. The live loop must then not ask the detector at all,
    // even over a 3 s hold, and must not mark speech as seen.
    f.voice->peak = 0.01f;
    const int calls = f.voice->detectorCalls;
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 3000ms));
    EXPECT_EQ(f.voice->detectorCalls, calls);
    EXPECT_FALSE(coordinator->turn.sawSpeechThisCapture);
}

TEST_F(VoiceTurns, WithoutANeuralEngineTheLiveLoopDetectsButNeverTranscribes)
{
    // Long enough for several live looks. The first one that hears speech sets the flag, after
    // which the detector is left alone; the flag later lets the audio through at release.
    ASSERT_TRUE(pressFor(HotkeyMode::assistant, 3000ms));
    EXPECT_TRUE(coordinator->turn.sawSpeechThisCapture);
    EXPECT_EQ(f.voice->liveCalls, 0);
    EXPECT_EQ(f.voice->detectorCalls, 1) << "it stops looking once speech was heard";
}

TEST_F(VoiceTurns, TheSpeechGateFailsOpenAndSwitchesOffAfterThreeTimeOuts)
{
    const QPointer<AppCoordinator> self(coordinator);
    // One second of audio. The gate is called directly here, without a recording, so its answers
    // are not mixed with those of the live loop.
    const QList<float> samples(16000, 0.1f);
    EXPECT_TRUE(waitForTask(AppCoordinator::captureContainsSpeech(self, samples, true)));
    EXPECT_EQ(f.voice->detectorCalls, 0) << "speech seen live lets the audio through";

    // A detector that answers in time is believed, including when it says no. Only silence from
    // the detector counts as consent.
    f.voice->speech = false;
    EXPECT_FALSE(waitForTask(AppCoordinator::captureContainsSpeech(self, samples, false)));

    f.voice->detectorHangs = true;
    LogCapture logs("com.quillstead.vad");

    // Each round is one question that the detector never answers. The third in a row switches the
    // gate off.
    for (int i = 0; i < 3; ++i) {
        bool answered = false, answer = false;
        // Detached, because waiting for the answer would block the test before it could move the
        // clock. The flags are passed as pointers to locals of this round, so the round has to see
        // the answer before it ends.
        detach(
            [](QPointer<AppCoordinator> self, QList<float> samples, bool *answered, bool *answer) -> QCoro::Task<void> {
                *answer = co_await AppCoordinator::captureContainsSpeech(self, samples, false);
                *answered = true;
            }(self, samples, &answered, &answer),
            "test.gate");
        // 2900 ms and then 100 ms meet the 3 s limit exactly: no answer just before it, and
        // "contains speech" once it is reached, so a stuck detector never costs the user a
        // recording.
        advance(2900ms);
        EXPECT_FALSE(answered) << "still within 3 s";
        advance(100ms);
        ASSERT_TRUE(processEventsUntil([&] { return answered; }));
        EXPECT_TRUE(answer) << "fails open";
    }
    EXPECT_EQ(coordinator->turn.consecutiveVadTimeouts, 3);
    const QStringList lines = logs.messages();
    // Three time-outs write two ordinary lines, because the third writes the VAD_DISABLED line in
    // their place.
    EXPECT_EQ(lines.count(QStringLiteral("VAD gate did not resolve in time — failing open")), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("VAD_DISABLED")).size(), 1);
    const int calls = f.voice->detectorCalls;
    // The detector would still hang. An answer without moving the clock and without another
    // detector call shows that the gate no longer asks.
    EXPECT_TRUE(waitForTask(AppCoordinator::captureContainsSpeech(self, samples, false)));
    EXPECT_EQ(f.voice->detectorCalls, calls) << "the gate is off for the run";
    f.voice->detectorHang.complete(true); // the abandoned questions end
    advance(10ms);
}

// --- the reply's proposals, end to end ---------------------------------------------------------------

TEST_F(VoiceTurns, AReplyWithAnEventBecomesTheHudCardAndAHoldAppliesItOnce)
{
    auto calendar = std::make_shared<ProposalScript<CalendarProposalPayload>>();
    ASSERT_TRUE(
        restartReplying(withScriptedProposal(QStringLiteral("calendar"), calendar), QStringLiteral("Booked it.")));
    // Runs when the reply is searched for actions. Like the real path it must do two things: put
    // the card into the chat and report the same ids in the result, from which the coordinator
    // builds the HUD card.
    f.interception->onIntercept = [](ChatViewModel &chat, ActionInterception::InterceptResult &result) {
        CalendarProposalPayload payload;
        payload.title = QStringLiteral("Lunch with Sam");
        payload.startIso = QStringLiteral("2026-01-15T12:00:00Z");
        payload.endIso = QStringLiteral("2026-01-15T13:00:00Z");
        const auto [threadId, messageId] = chat.proposals().insertCard(chat.currentThreadId(), payload);
        result.proposals.append(InsertedProposal(InsertedCard<CalendarProposalPayload>{threadId, messageId, payload}));
    };
    ASSERT_TRUE(turnOf(HotkeyMode::assistant, 1500ms, [&] { return coordinator->phase().is(Case::approving); }));
    ASSERT_EQ(f.hud->approvals.size(), 1);
    // Points into the HUD's list, so it is read before the hold goes on to change anything.
    const auto *card = std::get_if<HudCalendarApproval>(&f.hud->approvals.first());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Lunch with Sam"));
    EXPECT_FALSE(coordinator->routingWatchdog().armedToken()) << "the reply disarmed the watchdog";
    ASSERT_EQ(voiceLog.entries().size(), 1);
    EXPECT_EQ(voiceLog.entries().first().routeLabel, std::optional<QString>(QStringLiteral("Lunch with Sam")));

    coordinator->handleHotkeyPress(HotkeyMode::assistant, false);
    // At most 40 steps of 16 ms, 640 ms in all, let the hold fill its bar bit by bit. The loop
    // stops once the card is approved, and the release that follows must not apply the event
    // again.
    for (int i = 0; i < 40 && !coordinator->phase().is(Case::idle); ++i)
        advance(16ms);
    coordinator->handleHotkeyRelease(HotkeyMode::assistant);
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_EQ(calendar->applied.size(), 1);
    ASSERT_EQ(f.hud->routed.size(), 1);
    EXPECT_EQ(f.hud->routed.first().channel, QStringLiteral("Calendar"));
}

TEST_F(VoiceTurns, AWearableTurnSetsTheReminderOnItsOwnAndLeavesTheEmailForTheUser)
{
    auto reminders = std::make_shared<ProposalScript<ReminderProposalPayload>>();
    ASSERT_TRUE(restartReplying(withScriptedProposal(QStringLiteral("reminder"), reminders), QStringLiteral("On it.")));
    int mainWindowOpened = 0;
    // The opener's settings are static and outlast this test. An empty window list and a counter
    // take the place of real windows, so raising the main window can be counted.
    MainWindowOpener::setWindowSource([] { return QList<QWidget *>(); });
    MainWindowOpener::setBringToFront([&] { ++mainWindowOpened; });
    // Declared after the counter, so it is destroyed first and removes the callback before the
    // counter it refers to is gone. It also runs when an ASSERT leaves the test early.
    const auto restoreOpener = qScopeGuard([] {
        MainWindowOpener::setWindowSource({});
        MainWindowOpener::setBringToFront({});
    });
    f.voice->transcript = QStringLiteral("remind me to call Sam and email him the plan");
    // Filled in by the interception once the chat has assigned the ids, which the checks need to
    // find the two cards again.
    QString emailId, reminderId;
    f.interception->onIntercept = [&](ChatViewModel &chat, ActionInterception::InterceptResult &result) {
        // The email is added first on purpose of order: a proposal that has to wait must not keep
        // the reminder behind it from running.
        EmailProposalPayload email;
        email.to.address = QStringLiteral("sam@example.com");
        email.subject = QStringLiteral("The plan");
        email.body = QStringLiteral("Here it is.");
        const auto [mailThread, mailId] = chat.proposals().insertCard(chat.currentThreadId(), email);
        emailId = mailId;
        result.proposals.append(InsertedProposal(InsertedCard<EmailProposalPayload>{mailThread, mailId, email}));
        const ReminderProposalPayload reminder(QStringLiteral("2026-01-15T17:00:00+00:00"), QStringLiteral("Call Sam"),
                                               QStringLiteral("push"), ProposalStatus::pending);
        const auto [reminderThread, messageId] = chat.proposals().insertCard(chat.currentThreadId(), reminder);
        reminderId = messageId;
        result.proposals.append(
            InsertedProposal(InsertedCard<ReminderProposalPayload>{reminderThread, messageId, reminder}));
    };
    // Looks the card up again on every call, so it shows the status after the run and not the one
    // at insertion.
    const auto statusOf = [&](const QString &messageId) -> std::optional<ProposalStatus> {
        for (const ChatMessage &message : coordinator->chat().messages())
            if (message.id == messageId)
                return ProposalPayloadKinds::proposalStatus(message);
        return std::nullopt;
    };

    ASSERT_TRUE(f.voice->onWearablePress);
    f.voice->onWearablePress();
    advance(1500ms);
    f.voice->onWearableRelease();
    // The reminder id becomes non-empty only when the reply has been searched, so an idle phase
    // from before the proposals cannot end the wait too early.
    ASSERT_TRUE(f.settleUntil([&] { return !reminderId.isEmpty() && coordinator->phase().is(Case::idle); }));

    ASSERT_EQ(reminders->applied.size(), 1);
    EXPECT_EQ(reminders->applied.first().message, QStringLiteral("Call Sam"));
    EXPECT_EQ(statusOf(reminderId), ProposalStatus::applied);
    // The approval property tells a run without review from one the user held for, and a single
    // event proves that only the reminder was approved.
    const auto approved = analytics.sink->named(QStringLiteral("proposal_approved"));
    ASSERT_EQ(approved.size(), 1) << "the e-mail is not sent";
    EXPECT_EQ(approved.first().properties.value(QStringLiteral("approval")), QStringLiteral("auto"));
    EXPECT_EQ(statusOf(emailId), ProposalStatus::pending) << "left as a card for the user";
    EXPECT_TRUE(f.hud->approvals.isEmpty()) << "no hold-to-approve card for a wearable turn";
    // The reminder did run, but its result is not shown, since the pending email brings the main
    // window forward instead.
    EXPECT_TRUE(f.hud->routed.isEmpty());
    EXPECT_EQ(mainWindowOpened, 1) << "the main window comes forward to the waiting card";
    EXPECT_EQ(stoppedValue("input_method"), QStringLiteral("omi"));
}

} // namespace
