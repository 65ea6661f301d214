/*
 * Checks how the speech detector loads its model, reports the outcome and feeds samples to it,
 * using a scripted runtime in place of a real one. The detector takes a runtime, a model path and
 * a pinned digest, so each test can break one of these and look at the published state and the
 * log. The rule behind the failure cases is fail-open: when the model cannot be used, audio counts
 * as speech. The last tests follow samples through padding, chunks and windows, down to the point
 * where the first speech ends the pass.
 */
#include "app/Services/Voice/SpeechDetector.h"

#include "app/Services/Voice/TranscriptionModel.h"
#include "platform/Speech/VoiceActivityRuntime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;

namespace {

// Says "speech" for a window whose first sample is at least the threshold; records what it was fed.
struct ScriptedModel final : VoiceActivityModel
{
    // Held by shared pointer so that copies of the model write to the same record. The runtime
    // hands out copies of its prototype, and the tests read the results back through that
    // prototype.
    std::shared_ptr<std::vector<float>> firstSamples = std::make_shared<std::vector<float>>();
    std::shared_ptr<int> resets = std::make_shared<int>(0);
    bool failing = false;
    void reset() override { ++*resets; }
    bool acceptWindow(const float *samples) override
    {
        if (failing)
            throw std::runtime_error("inference broke");
        firstSamples->push_back(samples[0]);
        return samples[0] >= 0.85f;
    }
};

// Stands in for the runtime and can fail in two places: by saying it is unavailable, or by
// throwing from the load. It ignores the path, so the file and digest checks seen in these tests
// are the detector's own.
struct ScriptedRuntime final : VoiceActivityRuntime
{
    std::optional<QString> unavailable;
    bool throwOnLoad = false;
    ScriptedModel prototype;
    std::optional<QString> unavailableReason() const override { return unavailable; }
    std::unique_ptr<VoiceActivityModel> load(const QString &) override
    {
        // The message has two lines on purpose: the reason the detector publishes is expected to
        // be the first line alone.
        if (throwOnLoad)
            throw std::runtime_error("Load failed\ndetails");
        return std::make_unique<ScriptedModel>(prototype);
    }
};

// Silero's file in `dir` (written or not) and the digest it is pinned to: its own or another's.
std::pair<QString, QByteArray> modelFile(const test::TempDir &dir, bool written, bool rightDigest)
{
    const QString path = dir.filePath(QStringLiteral("silero.onnx"));
    if (written) {
        QFile f(path);
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and the function goes on.
        if (!f.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot write " << qPrintable(path);
        f.write("weights");
    }
    // The file holds "weights" whenever it is written. A wrong digest is that of "other", which
    // makes an intact file look corrupt.
    return {path, QCryptographicHash::hash(rightDigest ? "weights" : "other", QCryptographicHash::Sha256).toHex()};
}

} // namespace

TEST(SpeechDetector, EveryMissingOrBrokenModelFailsOpenWithAReason)
{
    // Fixes the answer for the whole process, so the upgrade state checked below does not depend
    // on the machine. It is reset at the end.
    NeuralEngineAvailability::setAvailableForTesting(false);
    const struct
    {
        const char *name;
        std::optional<QString> unavailable;
        bool writeModel, rightDigest, throwOnLoad;
        QString reason;
    } rows[] = {
        {"runtimeMissing", QStringLiteral("sherpa-onnx is not installed"), true, true, false,
         QStringLiteral("sherpa-onnx is not installed")},
        {"modelMissing", std::nullopt, false, true, false, QStringLiteral("bundled model not found")},
        {"modelCorrupt", std::nullopt, true, false, false,
         QStringLiteral("silero.onnx does not match its pinned SHA-256")},
        {"loadThrows", std::nullopt, true, true, true, QStringLiteral("Load failed")},
    };
    for (const auto &row : rows) {
        test::TempDir dir;
        const auto [path, digest] = modelFile(dir, row.writeModel, row.rightDigest);
        ScriptedRuntime runtime;
        runtime.unavailable = row.unavailable;
        runtime.throwOnLoad = row.throwOnLoad;
        SpeechDetector detector(runtime, path, digest);
        test::LogCapture log("com.quillstead.vad");
        detector.prewarm();
        // Ready here means that the load attempt is over, not that it worked: the next check
        // expects a failed state.
        ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); })) << row.name;
        EXPECT_EQ(detector.state().bridge, SpeechDetectorState::Bridge::failed) << row.name;
        EXPECT_EQ(detector.state().bridgeFailureReason, row.reason) << row.name;
        EXPECT_EQ(detector.state().neuralEngineUpgrade, SpeechDetectorState::Upgrade::unsupported) << row.name;
        EXPECT_FALSE(log.messages().filter(QStringLiteral("VAD_DISABLED:")).isEmpty()) << row.name;
        // A working scripted model would call these zeros silence, so a true answer can only come
        // from failing open.
        EXPECT_TRUE(test::waitForTask(detector.containsSpeech(QList<float>(100, 0.0f))))
            << row.name << ": must fail open";
    }
    NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
}

// Whichever call comes first loads the model and publishes what came of it; a prewarm after a first
// decision names the same reason, not an earlier failure.
TEST(SpeechDetector, TheFirstCallOfEitherKindPublishesTheLoad)
{
    NeuralEngineAvailability::setAvailableForTesting(false);
    const QString missingLine
        = QStringLiteral("VAD_DISABLED: bundled model not found — speech gating is OFF (fail-open)");
    const struct
    {
        const char *model;
        bool writeModel, rightDigest;
        SpeechDetectorState::Bridge bridge;
        std::optional<QString> reason;
    } models[] = {
        {"present", true, true, SpeechDetectorState::Bridge::ready, std::nullopt},
        {"missing", false, true, SpeechDetectorState::Bridge::failed, QStringLiteral("bundled model not found")},
        {"corrupt", true, false, SpeechDetectorState::Bridge::failed,
         QStringLiteral("silero.onnx does not match its pinned SHA-256")},
    };
    // Both orders are run against all three models, six cases in all.
    for (const bool decideFirst : {true, false}) {
        for (const auto &row : models) {
            const std::string name
                = std::string(decideFirst ? "containsSpeech first, " : "prewarm first, ") + row.model;
            test::TempDir dir;
            const auto [path, digest] = modelFile(dir, row.writeModel, row.rightDigest);
            ScriptedRuntime runtime;
            SpeechDetector detector(runtime, path, digest);
            test::LogCapture log("com.quillstead.vad");
            int published = 0;
            QObject::connect(&detector, &SpeechDetector::stateChanged, [&] { ++published; });
            if (decideFirst)
                EXPECT_TRUE(test::waitForTask(detector.containsSpeech(QList<float>(100, 0.9f)))) << name;
            else
                detector.prewarm();
            // Waits for the signal as well as for readiness, so that the state below is read after
            // it was published.
            ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady() && published > 0; }, 3000))
                << name;
            // The other call, then time for anything it would publish.
            if (decideFirst)
                detector.prewarm();
            else
                test::waitForTask(detector.containsSpeech(QList<float>(100, 0.9f)));
            // The condition is never true, so this just runs the event loop until the timeout and
            // lets a late second report show up.
            test::processEventsUntil([] { return false; }, 50);
            EXPECT_EQ(detector.state().bridge, row.bridge) << name;
            EXPECT_EQ(detector.state().bridgeFailureReason, row.reason) << name;
            EXPECT_EQ(log.messages().contains(missingLine), !row.writeModel) << name;
            // A failed load is logged once although two calls were made; a good one logs no such
            // line.
            EXPECT_EQ(log.messages().filter(QStringLiteral("VAD_DISABLED:")).size(), row.reason ? 1 : 0) << name;
        }
    }
    NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
}

TEST(SpeechDetector, ChunksArePaddedFedAsEightWindowsAndTheFirstSpeechStops)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("silero.onnx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("weights");
    f.close();
    ScriptedRuntime runtime;
    SpeechDetector detector(runtime, path, QCryptographicHash::hash("weights", QCryptographicHash::Sha256).toHex());
    detector.prewarm();
    ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); }));
    EXPECT_EQ(detector.state().bridge, SpeechDetectorState::Bridge::ready);

    // No samples means no speech, even with a loaded model. It also leaves the model alone, which
    // the reset count at the end confirms.
    EXPECT_FALSE(test::waitForTask(detector.containsSpeech({})));
    // Two chunks of quiet (the second short, padded with its last sample), then nothing loud.
    QList<float> quiet(4096 + 100, 0.1f);
    // This is sample 4195. The window fed[9] starts at 4096 + 512 = 4608, past the end, so it
    // holds the padding value 0.5, still under the threshold.
    quiet.last() = 0.5f;
    EXPECT_FALSE(test::waitForTask(detector.containsSpeech(quiet)));
    const auto fed = *runtime.prototype.firstSamples;
    ASSERT_EQ(fed.size(), 16u); // eight windows a chunk
    EXPECT_FLOAT_EQ(fed[8], 0.1f);
    EXPECT_FLOAT_EQ(fed[9], 0.5f) << "padding repeats the last sample";

    QList<float> loud(3 * 4096, 0.0f);
    loud[4096 + 512] = 0.9f; // second chunk, second window
    runtime.prototype.firstSamples->clear();
    EXPECT_TRUE(test::waitForTask(detector.containsSpeech(loud)));
    // Eight windows of the first chunk plus two of the second. Reading everything would have taken
    // 24.
    EXPECT_EQ(runtime.prototype.firstSamples->size(), 10u) << "stops at the first speech";
    EXPECT_EQ(*runtime.prototype.resets, 2) << "fresh state for every call that has samples";
}

TEST(SpeechDetector, PaddingAndSplitting)
{
    // An empty chunk has no last sample to repeat and is filled with zeros, while one that is too
    // long is cut to size.
    EXPECT_EQ(SpeechDetector::padToChunkSize({}, 3), (QList<float>{0, 0, 0}));
    EXPECT_EQ(SpeechDetector::padToChunkSize({1, 2}, 3), (QList<float>{1, 2, 2}));
    EXPECT_EQ(SpeechDetector::padToChunkSize({1, 2, 3, 4}, 3), (QList<float>{1, 2, 3}));
    EXPECT_EQ(SpeechDetector::splitIntoChunks({1, 2, 3, 4, 5}, 2).size(), 3);
    // A chunk size of zero yields no chunks, where a plain loop or division would never end or
    // fail.
    EXPECT_TRUE(SpeechDetector::splitIntoChunks({1, 2}, 0).isEmpty());
}
