// The speech stack holds no model until voice is first wanted: the first warm-up loads the speech
// model and the detector once however often it is asked, a transcription asked meanwhile waits for
// the load, and a failed load shows in both states as it did when the loads ran at start.
#include "app/Services/Voice/SpeechStack.h"

#include "platform/Audio/WavAudioInput.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedSpeechRuntime.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace quillstead;

namespace {

// Never hears speech. These tests look at how often models load and what state follows, not at
// decisions.
struct SilentModel final : VoiceActivityModel
{
    void reset() override { }
    bool acceptWindow(const float *) override { return false; }
};

// Counts its loads; throws instead when told to.
struct CountingVoiceActivity final : VoiceActivityRuntime
{
    // Atomic because the load may run on another thread than the test that reads the count.
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
    bool fails = false;
    std::optional<QString> unavailableReason() const override { return std::nullopt; }
    std::unique_ptr<VoiceActivityModel> load(const QString &) override
    {
        // Counted before the throw, so a failed load is included and a retry would show as 2.
        ++*loads;
        if (fails)
            throw std::runtime_error("model graph rejected");
        return std::make_unique<SilentModel>();
    }
};

struct SpeechStackFixture : ::testing::Test
{
    SpeechStackFixture() { NeuralEngineAvailability::setAvailableForTesting(false); }
    ~SpeechStackFixture() override { NeuralEngineAvailability::setAvailableForTesting(std::nullopt); }

    std::unique_ptr<SpeechStack> make()
    {
        const QString silero = dir.filePath(QStringLiteral("silero.onnx"));
        QFile file(silero);
        if (!file.open(QIODevice::WriteOnly) || file.write("weights") != 7)
            return nullptr;
        // Closing flushes the bytes, so the file is complete before the detector computes its
        // digest.
        file.close();
        SpeechStack::Parts parts;
        parts.input = std::make_unique<WavAudioInput>();
        auto whisper = std::make_unique<test::ScriptedSpeechRuntime>();
        whisper->setUnavailable(QStringLiteral("sherpa-onnx is not installed"));
        parts.whisper = std::move(whisper);
        auto sphinx = std::make_unique<test::ScriptedSpeechRuntime>();
        pocketSphinx = sphinx.get();
        parts.pocketSphinx = std::move(sphinx);
        auto vad = std::make_unique<CountingVoiceActivity>();
        voiceActivity = vad.get();
        parts.voiceActivity = std::move(vad);
        parts.modelsFolder = dir.filePath(QStringLiteral("models"));
        parts.voiceActivityModel = silero;
        // Matches the bytes written above, so the digest check passes and the load reaches the
        // counting runtime.
        parts.voiceActivityModelSha256Hex = QCryptographicHash::hash("weights", QCryptographicHash::Sha256).toHex();
        return std::make_unique<SpeechStack>(std::move(parts), defaults.store(), clock.clock);
    }

    test::TempDir dir;
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::ScriptedSpeechRuntime *pocketSphinx = nullptr;
    CountingVoiceActivity *voiceActivity = nullptr;
};

} // namespace

TEST_F(SpeechStackFixture, NothingLoadsBeforeTheFirstWarmUpAndTwoQuickOnesLoadOnce)
{
    const std::unique_ptr<SpeechStack> stack = make();
    ASSERT_TRUE(stack);
    // Gives any background work time to run first; otherwise the zero counts below could just mean
    // that a load had not begun yet.
    EXPECT_TRUE(test::settleDetachedTasks());
    EXPECT_TRUE(pocketSphinx->builds().isEmpty()) << "a stack that is only made holds no speech model";
    EXPECT_EQ(*voiceActivity->loads, 0);
    EXPECT_FALSE(stack->detector().isModelReady());

    // Keeps the build pending, so that the second warm-up and the transcription are sure to arrive
    // while it is under way.
    pocketSphinx->holdBuilds();
    pocketSphinx->queueAnswer(QStringList{QStringLiteral(" hello there ")});
    stack->warmEngines();
    stack->warmEngines();
    // Asked while the model still loads: the pass waits for that load instead of starting another.
    auto pass = stack->transcription().transcribe(QList<float>(16000, 0.1f));
    // Must come before the wait below: the pass depends on the held build and could not finish
    // without it.
    pocketSphinx->releaseBuilds();
    // The queued answer has a space at each end, so this also shows that the text is trimmed.
    EXPECT_EQ(test::waitForTask(std::move(pass)), QStringLiteral("hello there"));
    ASSERT_TRUE(test::processEventsUntil([&] { return stack->detector().isModelReady(); }));
    // A warm-up after both loads are done must not start them again either; the counts below stay
    // at 1.
    stack->warmEngines();
    EXPECT_TRUE(test::settleDetachedTasks());

    EXPECT_EQ(pocketSphinx->builds().size(), 1);
    EXPECT_EQ(*voiceActivity->loads, 1);
    EXPECT_EQ(stack->transcription().modelState().fast, TranscriptionPathState::ready);
    EXPECT_EQ(stack->detector().state().bridge, SpeechDetectorState::Bridge::ready);
}

TEST_F(SpeechStackFixture, AFailedLoadShowsInBothStatesWithItsReason)
{
    const std::unique_ptr<SpeechStack> stack = make();
    ASSERT_TRUE(stack);
    // Both failures are set up before the first warm-up, since that call starts the loads.
    pocketSphinx->queueBuildOutcome(QStringLiteral("acoustic model missing"));
    voiceActivity->fails = true;
    test::LogCapture appLog("com.quillstead.app");

    stack->warmEngines();
    // The two loads finish independently, so both outcomes are awaited before the second warm-up.
    // Asking earlier would test a load in progress, not one that has failed.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return stack->detector().isModelReady()
            && stack->transcription().modelState().fast == TranscriptionPathState::failed;
    }));
    // A second warm-up inside the cool-down neither loads again nor hides the first reason.
    stack->warmEngines();
    EXPECT_TRUE(test::settleDetachedTasks());

    // The failed build is recorded as well, so a count of 1 means there was no second attempt.
    EXPECT_EQ(pocketSphinx->builds().size(), 1);
    EXPECT_EQ(*voiceActivity->loads, 1);
    EXPECT_EQ(stack->transcription().modelState().fastFailureReason, QStringLiteral("acoustic model missing"));
    EXPECT_FALSE(appLog.messages().filter(QStringLiteral("TRANSCRIBER_UNAVAILABLE")).isEmpty());
    EXPECT_EQ(stack->detector().state().bridge, SpeechDetectorState::Bridge::failed);
    // This is the text of the exception thrown by the runtime, passed on unchanged.
    EXPECT_EQ(stack->detector().state().bridgeFailureReason, QStringLiteral("model graph rejected"));
}
