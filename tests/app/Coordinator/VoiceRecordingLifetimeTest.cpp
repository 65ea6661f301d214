// The recording of a voice or dictation release is gone by whichever way its turn ends.

#include "tests/app/Coordinator/VoiceTurnFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// The constructor reports a failed start with EXPECT because a GoogleTest ASSERT returns from its
// function and cannot be used in a constructor. The test below replaces this coordinator for each
// row.
class VoiceRecordingLifetime : public ::testing::Test, public VoiceTurnFixture
{
protected:
    VoiceRecordingLifetime()
    {
        coordinator = f.startIdle();
        EXPECT_TRUE(coordinator);
    }
};

// Every row runs the same course: fresh doubles and coordinator, an optional arrangement, a held
// key, the release, then one check that the voice double keeps no recording. Another way for a
// turn to end needs only another row.
TEST_F(VoiceRecordingLifetime, EveryWayAReleaseEndsDeletesItsRecording)
{
    using Step = std::function<void(VoiceRecordingLifetime &)>;
    struct Row
    {
        const char *name;
        HotkeyMode mode = HotkeyMode::assistant;
        Step arrange;
        // From the release to the end of the turn; by default until the coordinator is idle again.
        Step release;
    };
    // Declared ahead of the rows because their steps capture these by reference. Only the chat row
    // fills `reply`.
    std::shared_ptr<Completion<bool>> reply;
    Completion<QString> heldTranscript;
    Completion<DictationCleanupOutcome> heldCleanup;
    const std::vector<Row> rows{
        {.name = "sent to the chat",
         .arrange =
             [&](VoiceRecordingLifetime &t) {
                 // The scripted chat turn waits on this, so the final check happens while the
                 // answer is still outstanding: sending the message must be enough to delete the
                 // recording.
                 reply = std::make_shared<Completion<bool>>();
                 t.f.turns->scripts.push_back({TurnStep::waitFor(reply)});
             },
         .release =
             [](VoiceRecordingLifetime &t) {
                 t.coordinator->handleHotkeyRelease(HotkeyMode::assistant);
                 // A failed ASSERT inside a step leaves that lambda only; the row still reaches
                 // its final check.
                 ASSERT_TRUE(t.f.settleUntil([&] { return t.coordinator->turn.lastVoiceUserMessageId.has_value(); }));
             }},
        {.name = "the decoder fails", .arrange = [](VoiceRecordingLifetime &t) { t.f.voice->transcribeFails = true; }},
        {.name = "a blank transcript",
         .arrange = [](VoiceRecordingLifetime &t) { t.f.voice->transcript = QStringLiteral(" [BLANK_AUDIO] "); }},
        {.name = "no speech in the audio", .arrange = [](VoiceRecordingLifetime &t) { t.f.voice->speech = false; }},
        {.name = "Escape while the engines warm",
         .arrange = [](VoiceRecordingLifetime &t) { t.f.voice->ready = false; },
         .release =
             [](VoiceRecordingLifetime &t) {
                 t.coordinator->handleHotkeyRelease(HotkeyMode::assistant);
                 t.advance(10ms);
                 t.coordinator->cancelActiveTurn();
                 // Each advance moves the clock once and then runs events, so work scheduled
                 // during the first step can come due in the second, which a single 300 ms jump
                 // would not allow.
                 t.advance(150ms);
                 t.advance(150ms);
             }},
        {.name = "Escape during the transcription",
         .arrange = [&](VoiceRecordingLifetime &t) { t.f.voice->heldTranscript = heldTranscript; },
         .release =
             [&](VoiceRecordingLifetime &t) {
                 t.coordinator->handleHotkeyRelease(HotkeyMode::assistant);
                 // Waiting for the processing state makes the cancel land while the transcript is
                 // still held back.
                 ASSERT_TRUE(t.f.settleUntil([&] { return t.f.hud->current.is(HudMode::Case::processing); }));
                 t.coordinator->cancelActiveTurn();
                 // The result arrives after the cancel, and this late completion must not leave a
                 // recording behind either.
                 heldTranscript.complete(QStringLiteral("send the report"));
                 t.advance(100ms);
             }},
        {.name = "typed into the field", .mode = HotkeyMode::dictation},
        {.name = "a filler-only dictation",
         .mode = HotkeyMode::dictation,
         .arrange =
             [](VoiceRecordingLifetime &t) {
                 t.f.dictation->cleanup
                     = DictationCleanupOutcome::cleanedWith({QStringLiteral("um"), DictationAppKind::email, true});
             }},
        {.name = "Escape during the clean-up",
         .mode = HotkeyMode::dictation,
         .arrange = [&](VoiceRecordingLifetime &t) { t.f.dictation->heldCleanup = heldCleanup; },
         .release =
             [&](VoiceRecordingLifetime &t) {
                 t.coordinator->handleHotkeyRelease(HotkeyMode::dictation);
                 // The cancel has to come after the clean-up was requested, or the row would end
                 // the turn at an earlier stage.
                 ASSERT_TRUE(processEventsUntil([&] { return t.f.dictation->requests.size() == 1; }));
                 t.coordinator->cancelActiveTurn();
                 heldCleanup.complete(DictationCleanupOutcome::unavailable());
                 t.advance(100ms);
             }},
        {.name = "the mention tagging throws",
         .mode = HotkeyMode::dictation,
         .arrange = [](VoiceRecordingLifetime &t) { t.f.dictation->slackFails = true; },
         .release =
             [](VoiceRecordingLifetime &t) {
                 t.coordinator->handleHotkeyRelease(HotkeyMode::dictation);
                 t.advance(100ms);
             }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The old coordinator is let go before the doubles it was started with are replaced. Until
        // startIdle returns, the raw `coordinator` pointer still holds the previous value and must
        // not be used.
        f.coordinator.reset();
        // New doubles keep one row's switches, such as a failing decoder, from reaching the next.
        f.voice = std::make_shared<RecordingVoice>();
        f.dictation = std::make_shared<RecordingDictation>();
        coordinator = f.startIdle();
        ASSERT_TRUE(coordinator);
        if (row.arrange)
            row.arrange(*this);
        // 450 ms pass until recording or dictating starts, and the remaining 1050 ms follow after
        // that.
        ASSERT_TRUE(pressFor(row.mode, 1500ms));
        if (row.release) {
            row.release(*this);
        } else {
            coordinator->handleHotkeyRelease(row.mode);
            ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
        }
        EXPECT_FALSE(f.voice->recordingKept());
        // Runs after the check, so the chat turn is still open when the recording is looked for.
        // The exchange clears `reply` first, so later rows skip this.
        if (reply)
            std::exchange(reply, nullptr)->complete(true);
    }
}

} // namespace
