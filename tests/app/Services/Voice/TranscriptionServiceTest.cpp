/*
 * Drives the transcription service and its model loader against scripted speech runtimes,
 * temporary settings, throwaway model folders and a clock the tests advance by hand. Settings,
 * folders and the Neural Engine override come first, because the service is built on first use and
 * has its model choice from then on. A CPU pipeline loads first; where a Neural Engine is
 * simulated, its compile follows and ends in a takeover with a light-model prefetch, or in a
 * bridge upgrade. Holding builds or decodes freezes that sequence at a chosen moment. Outcomes are
 * read from the service's state, analytics events, log lines and counts of builds and passes.
 */
#include "app/Services/Voice/TranscriptionService.h"

#include "core/Services/Audio/WavFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScriptedSpeechRuntime.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <utility>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

using S = TranscriptionPathState;

// The value is constant because the tests depend on the count alone: at 16 kHz, 8000 samples are
// half a second.
QList<float> speechSamples(qsizetype count)
{
    return QList<float>(count, 0.1f);
}

// Runs the event loop until the predicate holds (bounded, so a broken test fails instead of hanging).
template <typename F>
bool spinUntil(F done)
{
    // At most 2000 rounds of about a millisecond each, so a condition that stays false gives up
    // after roughly two seconds of sleeping. It is tested again after the events run, which avoids
    // a sleep once it holds.
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents();
        if (!done())
            QThread::msleep(1); // the pool thread's answer arrives as an event
    }
    // Asked once more because the last round may have made it true. Callers should assert the
    // result, since a timeout is reported only through it.
    return done();
}

// Mono 16-bit frames take two bytes, so ten seconds are 10 * 16000 * 2 = 320000 zero bytes. The
// writer is closed before the path is returned, so the reader opens a finished file.
QString writeSilence(const test::TempDir &dir, const QString &name, int seconds)
{
    const QString path = dir.filePath(name);
    const PcmFormat format{16000, 1, PcmFormat::Encoding::int16};
    auto writer = WavWriter::create(path, format);
    writer->append(QByteArray(qsizetype(seconds) * 16000 * format.bytesPerFrame(), '\0'));
    writer->close();
    return path;
}

// Each model file holds just its own name as bytes, which is enough because the scripted runtimes
// stand in for real ones. What varies is the checksum manifest: matching, mismatched or missing.
bool writeWhisperFolder(const QString &folder, test::SumsFile sums)
{
    return test::writeModelFolder(
        folder, SpeechModels::whisperFiles, [](const QString &name) { return name.toUtf8(); }, sums);
}

// Holds the shared compile slot for the scope, as a long Neural Engine compile of someone else would.
struct HeldCompileSlot
{
    // Blocks until the slot is really owned. A service created afterwards therefore finds it
    // taken, and its compile has to queue.
    HeldCompileSlot() { test::waitForTask(NeuralEngineCompileQueue::shared().acquire()); }
    ~HeldCompileSlot() { letGo(); }
    void letGo()
    {
        // The exchange lets a test release early while the destructor still runs: the second call
        // sees false and does nothing. Releasing twice would give back a slot this object no
        // longer holds.
        if (std::exchange(held, false))
            NeuralEngineCompileQueue::shared().release();
    }
    bool held = true;
};

// Members are destroyed in reverse order, so the service goes first, then the models, then the
// runtimes and the folder they refer to. Keep m_service last and models after whisper,
// pocketSphinx and modelsDir.
struct TranscriptionFixture : ::testing::Test
{
    // Starts each test without a Neural Engine, whatever the machine has. A test that wants one
    // overrides this before its first call to service().
    TranscriptionFixture() { NeuralEngineAvailability::setAvailableForTesting(false); }
    // Loads the service started and did not wait for (the light model prepared for the next launch)
    // end before the service and the runtimes they use are gone.
    ~TranscriptionFixture() override
    {
        test::settleDetachedTasks();
        // The override is static and outlives the fixture, so it is lifted here to keep it from
        // leaking into other tests.
        NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
    }

    // Built on first call and shared afterwards. Settings that must be in place at construction,
    // such as a stored slow flag, have to be written before that call.
    TranscriptionService &service()
    {
        if (!m_service)
            m_service = std::make_unique<TranscriptionService>(defaults.store(), models, clock.clock);
        return *m_service;
    }

    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::ScopedRecordingAnalytics analytics;
    test::TempDir modelsDir;
    test::ScriptedSpeechRuntime whisper;
    test::ScriptedSpeechRuntime pocketSphinx;
    SpeechModels models{modelsDir.path(), whisper, pocketSphinx};
    std::unique_ptr<TranscriptionService> m_service;
};

} // namespace

TEST_F(TranscriptionFixture, WithoutANeuralEngineTheLightTierLoadsOnceOnTheCpu)
{
    TranscriptionService &s = service();
    EXPECT_EQ(s.modelChoice(),
              (TranscriptionModelChoice{TranscriptionModelTier::light, TranscriptionModelChoiceReason::intel}));
    EXPECT_EQ(s.modelState().neuralEngine, S::unsupported);

    // Both calls are made before either is awaited, so the second arrives while the first build is
    // still under way.
    auto first = s.loadPipe();
    auto second = s.loadPipe();         // joins the build in flight
    s.startNeuralEngineLoadIfSettled(); // nothing: the fast path has not settled
    const auto pipe = test::waitForTask(std::move(first));
    EXPECT_EQ(test::waitForTask(std::move(second)), pipe);
    // A third call, after the load has ended, gets the same pipeline back. The single build
    // counted below covers all three calls.
    EXPECT_EQ(test::waitForTask(s.loadPipe()), pipe);
    EXPECT_EQ(pocketSphinx.builds().size(), 1);
    EXPECT_TRUE(whisper.builds().isEmpty());
    EXPECT_EQ(s.modelState().fast, S::ready);
    EXPECT_EQ(s.modelState().activePath, TranscriptionComputePath::cpuOnly);
    EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::light);

    const auto events = analytics.sink->named(QStringLiteral("transcription_compute_path_changed"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].properties.value(QStringLiteral("reason")), QStringLiteral("initial_load"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("previous_path")), QStringLiteral("none"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("path")), QStringLiteral("cpu"));
    // The model property follows the tier, not the engine: PocketSphinx made this pipeline and
    // whisper built nothing, yet the light tier is reported as base_en.
    EXPECT_EQ(events[0].properties.value(QStringLiteral("model")), QStringLiteral("base_en"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("model_reason")), QStringLiteral("intel"));
}

TEST_F(TranscriptionFixture, AFailedLoadCoolsDownForTenSeconds)
{
    // Makes the next build fail with this text. Only one outcome is queued, so the build after the
    // cooldown succeeds.
    pocketSphinx.queueBuildOutcome(QStringLiteral("decoder refused\nsecond line"));
    TranscriptionService &s = service();
    // The first attempt passes on the runtime's own error. Attempts during the cooldown throw
    // TranscriptionError instead, which shows that they were turned away without a build.
    EXPECT_THROW(test::waitForTask(s.loadPipe()), SpeechRuntimeError);
    EXPECT_EQ(s.modelState().fast, S::failed);
    // The state keeps only the first line of the runtime's message.
    EXPECT_EQ(s.modelState().fastFailureReason, QStringLiteral("decoder refused"));

    clock.clock.advance(5s);
    EXPECT_THROW(test::waitForTask(s.loadPipe()), TranscriptionError);
    test::TempDir recordings;
    EXPECT_THROW(test::waitForTask(s.transcribe(writeSilence(recordings, QStringLiteral("r.wav"), 1))),
                 TranscriptionError)
        << "a final pass fails at once too";
    EXPECT_EQ(pocketSphinx.builds().size(), 1);
    EXPECT_TRUE(pocketSphinx.passes().isEmpty());
    // 5 s and 6 s make 11 s since the failure, just past the ten-second cooldown, so the next call
    // builds again.
    clock.clock.advance(6s);
    EXPECT_TRUE(test::waitForTask(s.loadPipe()));
    EXPECT_EQ(pocketSphinx.builds().size(), 2);
    EXPECT_EQ(s.modelState().fast, S::ready);
}

TEST_F(TranscriptionFixture, LivePassesUnderHalfASecondDoNothingAndResultsJoinTrimmed)
{
    TranscriptionService &s = service();
    // One sample short of half a second at 16 kHz. The pass returns an empty text before any model
    // is loaded, as the empty build list shows.
    EXPECT_EQ(test::waitForTask(s.transcribe(speechSamples(7999))), QString());
    EXPECT_TRUE(pocketSphinx.builds().isEmpty());

    // The segments are joined with a space and the ends trimmed, so the space before hello and the
    // space and newline after world disappear.
    pocketSphinx.queueAnswer(QStringList{QStringLiteral(" hello"), QStringLiteral("world \n")});
    EXPECT_EQ(test::waitForTask(s.transcribe(speechSamples(8000))), QStringLiteral("hello world"));
    // An answer without segments is an empty text, not an error.
    pocketSphinx.queueAnswer(QStringList{});
    EXPECT_EQ(test::waitForTask(s.transcribe(speechSamples(8000))), QString());
}

TEST_F(TranscriptionFixture, AFinalPassReadsTheRecordingAtSixteenKilohertz)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("r.wav"));
    const PcmFormat format{48000, 2, PcmFormat::Encoding::int16};
    auto writer = WavWriter::create(path, format);
    // One second of stereo at 48 kHz: 48000 frames of four bytes.
    writer->append(QByteArray(48000 * format.bytesPerFrame(), '\0'));
    writer->close();
    pocketSphinx.queueAnswer(QStringList{QStringLiteral("ok")});
    EXPECT_EQ(test::waitForTask(service().transcribe(path)), QStringLiteral("ok"));
    ASSERT_EQ(pocketSphinx.passes().size(), 1);
    // One second must reach the decoder as about 16000 mono samples. Leaving both channels in
    // would give 32000 and skipping the rate conversion 48000, while the tolerance of 2 allows for
    // rounding in the conversion.
    EXPECT_NEAR(double(pocketSphinx.passes()[0].sampleCount), 16000, 2);

    // A file that is not audio fails with the reader's reason, through the decoder's error path.
    const QString junk = dir.filePath(QStringLiteral("junk.wav"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a wav");
    file.close();
    EXPECT_THROW(test::waitForTask(service().transcribe(junk)), SpeechRuntimeError);
}

TEST_F(TranscriptionFixture, APassThatOutwaitsTheGateStillNeverDecodesBesideItsPredecessor)
{
    TranscriptionService &s = service();
    // Loaded up front, so that the hold below catches decodes and the clock is not moved during a
    // load.
    test::waitForTask(s.loadPipe());
    pocketSphinx.hold();
    bool firstDone = false, secondDone = false;
    // The service goes in as a parameter rather than a capture. A coroutine keeps its parameters
    // in its own frame, but captures live in the lambda object, which is gone at the end of this
    // statement while the pass still runs.
    detach(test::markDone(
               [](TranscriptionService &svc) -> QCoro::Task<void> { co_await svc.transcribe(speechSamples(8000)); }(s),
               firstDone),
           "first");
    // The first pass must be inside the decoder before the second starts, or the two could swap
    // roles.
    pocketSphinx.waitUntilHeld(1);
    detach(test::markDone(
               [](TranscriptionService &svc) -> QCoro::Task<void> { co_await svc.transcribe(speechSamples(9000)); }(s),
               secondDone),
           "second");
    // The gate lets the second pass start after 20 s; the decoder lock still keeps it out.
    spinUntil([&] { return clock.clock.pendingSleeps() > 0; });
    // The wait above makes sure a sleep is registered first. If the clock moved earlier, the sleep
    // would count from the later time and the gate would stay shut.
    clock.clock.advance(21s);
    // Gives a wrongly admitted second pass a chance to show up. Without these rounds the count of
    // one below could hold merely because nothing had run yet.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(pocketSphinx.passes().size(), 1);
    pocketSphinx.release();
    // The detached tasks write to firstDone and secondDone, which are locals here, so both must
    // end before the test returns.
    ASSERT_TRUE(spinUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(pocketSphinx.passes().size(), 2);
    EXPECT_EQ(pocketSphinx.maxConcurrentDecodes(), 1);
}

TEST_F(TranscriptionFixture, APassWhoseCallerGaveUpStopsAtTheNextChunk)
{
    TranscriptionService &s = service();
    test::waitForTask(s.loadPipe());
    pocketSphinx.setChunks(4);
    pocketSphinx.hold();
    CancellationSource caller;
    // Nobody awaits a detached task, so its exception would not reach the test. The coroutine
    // stores it here and the test rethrows it later.
    std::exception_ptr failure;
    bool done = false;
    auto run = [](TranscriptionService &svc, CancellationToken token, std::exception_ptr &out) -> QCoro::Task<void> {
        const QList<float> samples = speechSamples(16000); // named: see the GCC 12 note in AsyncSerialGate
        try {
            co_await svc.transcribe(samples, token);
        } catch (...) {
            out = std::current_exception();
        }
    };
    detach(test::markDone(run(s, caller.token(), failure), done), "pass");
    pocketSphinx.waitUntilHeld(1);
    // Cancelled while the decoder is held in the first of four chunks. That chunk still completes,
    // and the check before the next one ends the pass, hence one chunk fed.
    caller.cancel();
    pocketSphinx.release();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // Must stop the test when empty, because rethrowing a null exception pointer is undefined
    // behaviour.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), SpeechDecodeStopped);
    ASSERT_EQ(pocketSphinx.passes().size(), 1);
    EXPECT_EQ(pocketSphinx.passes()[0].chunksFed, 1);
    EXPECT_TRUE(pocketSphinx.passes()[0].stopped);
}

TEST_F(TranscriptionFixture, TheVocabularyBecomesPromptTokensOnlyWithATokenizer)
{
    // Stored before the service exists, so the vocabulary is already there for the first pass.
    defaults.store().set(TranscriptionService::vocabularyKey,
                         QStringList{QStringLiteral("Quillstead"), QStringLiteral("Ada Lovelace")});
    pocketSphinx.setTokenizer(true);
    TranscriptionService &s = service();
    test::waitForTask(s.transcribe(speechSamples(8000)));
    ASSERT_EQ(pocketSphinx.passes().size(), 1);
    const auto options = pocketSphinx.passes()[0].options;
    ASSERT_TRUE(options);
    // "Glossary: Quillstead, Ada Lovelace." is four words, so four tokens.
    EXPECT_EQ(options->promptTokens.size(), 4);
    EXPECT_EQ(options->temperature, 0.0);
    EXPECT_EQ(options->sampleLength, 224);

    test::ScriptedSpeechRuntime::Tokenizer tokenizer;
    // The same kind of vocabulary with a pipeline that has no tokenizer gives no options at all,
    // so the pass runs without a prompt.
    EXPECT_FALSE(TranscriptionService::vocabDecodingOptions(test::ScriptedSpeechRuntime::Pipeline(pocketSphinx, false),
                                                            {QStringLiteral("Quillstead")}));
}

TEST(TranscriptionPrompt, KeepsTheLongestTailThatFits)
{
    const auto words = [](const QString &text) {
        QList<int> out(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 1);
        return out;
    };
    QStringList terms;
    for (int i = 0; i < 30; ++i)
        terms.append(QStringLiteral("t%1").arg(i));
    // With 30 terms and a limit of 11, the word Glossary: takes one token and leaves ten, so t20
    // to t29 stay and t19 would be the twelfth. A single term is not cut: three words under a
    // limit of 2 give no prompt rather than part of the term.
    const struct
    {
        const char *name;
        QStringList terms;
        int maxTokens;
        std::optional<QString> expected;
    } rows[] = {
        {"allFit", {QStringLiteral("a"), QStringLiteral("b")}, 10, QStringLiteral("Glossary: a, b.")},
        {"oldestDropped", terms, 11, QStringLiteral("Glossary: t20, t21, t22, t23, t24, t25, t26, t27, t28, t29.")},
        {"oneTermTooLong", {QStringLiteral("one two three")}, 2, std::nullopt},
        {"zeroLimit", {QStringLiteral("a")}, 0, std::nullopt},
        {"noTerms", {}, 10, std::nullopt},
    };
    for (const auto &row : rows) {
        const auto fitted = TranscriptionService::fittedPrompt(row.terms, row.maxTokens, words);
        EXPECT_EQ(fitted ? std::optional(fitted->text) : std::nullopt, row.expected) << row.name;
    }
}

TEST_F(TranscriptionFixture, PickingAModelClearsTheSlowFlagAndSwitchesWithTheOldPipelineServingMeanwhile)
{
    defaults.store().set(TranscriptionService::slowHardwareKey, true);
    TranscriptionService &s = service();
    const auto lightPipe = test::waitForTask(s.loadPipe());
    pocketSphinx.hold();
    // Holding builds as well as decodes keeps the switch half done, so the state between the two
    // models can be examined.
    pocketSphinx.holdBuilds();
    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("accurate"));
    // The effects are checked straight after the write, without running the event loop, so the
    // service has to react to the changed setting at once.
    EXPECT_FALSE(defaults.store().contains(TranscriptionService::slowHardwareKey));
    EXPECT_EQ(s.modelChoice(),
              (TranscriptionModelChoice{TranscriptionModelTier::full, TranscriptionModelChoiceReason::userChoice}));
    // The replaced pipeline is kept here so that passes arriving before the new one is ready have
    // something to decode on.
    EXPECT_EQ(s.previousPipe(), lightPipe);
    EXPECT_EQ(s.modelState().fast, S::loading);
    // Meanwhile a pass decodes on the old pipeline, which stays there for the next one.
    bool passed = false;
    detach(test::markDone(
               [](TranscriptionService &svc) -> QCoro::Task<void> { co_await svc.transcribe(speechSamples(8000)); }(s),
               passed),
           "pass during the switch");
    pocketSphinx.waitUntilHeld(1);
    EXPECT_EQ(s.previousPipe(), lightPipe);
    pocketSphinx.release();
    ASSERT_TRUE(spinUntil([&] { return passed; }));
    // Released only after the pass has ended, which proves that the pass did not wait for the new
    // model.
    pocketSphinx.releaseBuilds();
    // No full model in the folder: the full tier falls back to PocketSphinx and says so.
    ASSERT_TRUE(spinUntil([&] { return s.modelState().fast == S::ready; }));
    EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::light);
    // Once the new pipeline is ready the old one is dropped, so two models do not stay in memory.
    EXPECT_EQ(s.previousPipe(), nullptr);
    const auto events = analytics.sink->named(QStringLiteral("transcription_compute_path_changed"));
    // The first event is the initial load. The second is sent although the CPU serves before and
    // after, since what changed is the chosen model.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].properties.value(QStringLiteral("reason")), QStringLiteral("model_changed"));
}

TEST_F(TranscriptionFixture, AWhisperFolderThatFailsItsCheckNeverReachesTheRuntime)
{
    const struct
    {
        const char *name;
        test::SumsFile sums;
        QString reason;
    } rows[] = {
        {"noManifest", test::SumsFile::missing, QStringLiteral("its files are damaged or incomplete")},
        {"wrongDigest", test::SumsFile::mismatched, QStringLiteral("its files are damaged or incomplete")},
    };
    for (const auto &row : rows) {
        test::TempDir folder;
        ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("full")), row.sums));
        test::ScriptedSpeechRuntime rowWhisper;
        test::ScriptedSpeechRuntime rowSphinx;
        SpeechModels rowModels(folder.path(), rowWhisper, rowSphinx);
        // Light first: the light build fails, so the full model is the fallback that is checked.
        rowSphinx.queueBuildOutcome(QStringLiteral("no sphinx"));
        // Stays empty if makePipe does not throw, and the comparison below then fails instead of
        // passing unnoticed.
        std::optional<QString> failure;
        try {
            test::waitForTask(rowModels.makePipe(TranscriptionComputePath::cpuOnly, TranscriptionModelTier::light));
        } catch (const SpeechRuntimeError &error) {
            failure = error.message;
        }
        // The error names the refused full model and not the earlier "no sphinx", so what the
        // caller sees is the failure of the last model tried.
        EXPECT_EQ(failure, row.reason) << row.name;
        EXPECT_TRUE(rowWhisper.builds().isEmpty()) << row.name;
    }
}

// A full model that never reaches the runtime counts as missing: the fast path serves the light tier
// and the log says why; the Neural Engine load, which exists to bring the full model, fails instead.
TEST_F(TranscriptionFixture, ARefusedFullModelFallsBackToTheLightTier)
{
    // Each row breaks one thing: the first has a usable runtime but a wrong manifest, the second
    // good files but no runtime. The logged reason can then come from a single cause.
    const struct
    {
        const char *name;
        bool rightManifest;
        std::optional<QString> whisperUnavailable;
        QString reason;
    } rows[] = {
        {"checkFails", false, std::nullopt, QStringLiteral("its files are damaged or incomplete")},
        {"runtimeMissing", true, QStringLiteral("sherpa-onnx is not installed"),
         QStringLiteral("sherpa-onnx is not installed")},
    };
    for (const auto &row : rows) {
        test::TempDir folder;
        ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("full")),
                                       row.rightManifest ? test::SumsFile::matching : test::SumsFile::mismatched));
        test::ScriptedSpeechRuntime rowWhisper;
        rowWhisper.setUnavailable(row.whisperUnavailable);
        test::ScriptedSpeechRuntime rowSphinx;
        SpeechModels rowModels(folder.path(), rowWhisper, rowSphinx);
        test::LogCapture log("com.quillstead.app");
        const LoadedPipe loaded
            = test::waitForTask(rowModels.makePipe(TranscriptionComputePath::cpuOnly, TranscriptionModelTier::full));
        // The tier in the result is the one that was really built, not the one asked for. Callers
        // depend on it to know what serves.
        EXPECT_EQ(loaded.tier, TranscriptionModelTier::light) << row.name;
        EXPECT_NE(loaded.pipe, nullptr) << row.name;
        EXPECT_TRUE(rowWhisper.builds().isEmpty()) << row.name;
        EXPECT_EQ(rowSphinx.builds().size(), 1) << row.name;
        EXPECT_FALSE(log.messages().filter(QStringLiteral("bundled model refused (") + row.reason + u')').isEmpty())
            << row.name;

        std::optional<QString> neuralEngineFailure;
        try {
            // The same folder and runtimes are asked for the Neural Engine path, where a light
            // pipeline would be no help, so the reason comes back as an error.
            test::waitForTask(rowModels.makePipe(TranscriptionComputePath::neuralEngine, TranscriptionModelTier::full));
        } catch (const SpeechRuntimeError &error) {
            neuralEngineFailure = error.message;
        }
        EXPECT_EQ(neuralEngineFailure, row.reason) << row.name;
    }
}

// Where a Neural Engine exists (never on this computer; the rules still hold): the CPU serves the
// full model first, the Neural Engine load starts once and takes over, and the light model is then
// prepared for the next launch.
TEST_F(TranscriptionFixture, WithANeuralEngineTheFullModelMovesOverWhenItsCompileEnds)
{
    // Has to precede service(), which settles its choice and the Neural Engine state when it is
    // built.
    NeuralEngineAvailability::setAvailableForTesting(true);
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("full")), test::SumsFile::matching));

    TranscriptionService &s = service();
    EXPECT_EQ(s.modelChoice(),
              (TranscriptionModelChoice{TranscriptionModelTier::full, TranscriptionModelChoiceReason::defaultChoice}));
    EXPECT_EQ(s.modelState().neuralEngine, S::loading);
    test::waitForTask(s.loadPipe());
    // No light model folder was written, so the CPU bridge already uses the full model. That
    // leaves PocketSphinx with a single build, the later preparation of the light model.
    EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::full);
    ASSERT_TRUE(spinUntil([&] { return s.modelState().activePath == TranscriptionComputePath::neuralEngine; }));
    s.startNeuralEngineLoadIfSettled(); // the loader exists: nothing new starts
    ASSERT_TRUE(spinUntil([&] { return pocketSphinx.builds().size() == 1; }))
        << "the light model prepared for the next launch";
    // The order shows the sequence: the CPU build lets passes start early, and the Neural Engine
    // build follows.
    const auto builds = whisper.builds();
    ASSERT_EQ(builds.size(), 2);
    EXPECT_EQ(builds[0].computeUnits, SpeechModelConfig::ComputeUnits::cpuOnly);
    EXPECT_EQ(builds[1].computeUnits, SpeechModelConfig::ComputeUnits::cpuAndNeuralEngine);

    const auto events = analytics.sink->named(QStringLiteral("transcription_compute_path_changed"));
    // One event for the initial load and one for the takeover. Preparing the light model does not
    // change what serves, so it adds none.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].properties.value(QStringLiteral("reason")), QStringLiteral("neural_engine_ready"));
    EXPECT_EQ(events[1].properties.value(QStringLiteral("previous_path")), QStringLiteral("cpu"));
    EXPECT_EQ(events[1].properties.value(QStringLiteral("model")), QStringLiteral("large_v3_turbo"));
}

// The diagnostics learn why the fast path serves another model than the one chosen.
TEST_F(TranscriptionFixture, AMissingOrRefusedModelLeavesItsReasonForTheDiagnostics)
{
    const struct
    {
        const char *name;
        QString preference;
        // An empty value means the folder is not written at all, whereas SumsFile::missing writes
        // the folder without its manifest. The first is reported as not found, the second as
        // damaged or incomplete.
        std::optional<test::SumsFile> full, light;
        std::optional<QString> fallback;
    } rows[] = {
        {"fullServes", QStringLiteral("accurate"), test::SumsFile::matching, std::nullopt, std::nullopt},
        {"fullMissing", QStringLiteral("accurate"), std::nullopt, std::nullopt,
         QStringLiteral("full model unavailable (bundled model not found); the light model serves")},
        {"fullRefused", QStringLiteral("accurate"), test::SumsFile::mismatched, std::nullopt,
         QStringLiteral("full model unavailable (its files are damaged or incomplete); the "
                        "light model serves")},
        {"cachedLightRefused", QStringLiteral("fast"), std::nullopt, test::SumsFile::missing,
         QStringLiteral("light model unavailable (its files are damaged or incomplete); PocketSphinx serves")},
        {"lightServes", QStringLiteral("fast"), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        test::TempDir folder;
        if (row.full) {
            ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("full")), *row.full)) << row.name;
        }
        if (row.light) {
            ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("light")), *row.light)) << row.name;
        }
        test::ScriptedSpeechRuntime rowWhisper, rowSphinx;
        SpeechModels rowModels(folder.path(), rowWhisper, rowSphinx);
        test::ScopedTempDefaults rowDefaults;
        rowDefaults.store().set(TranscriptionService::speechModelKey, row.preference);
        {
            TranscriptionService s(rowDefaults.store(), rowModels, clock.clock);
            QSignalSpy published(&s, &TranscriptionService::modelStateChanged);
            EXPECT_TRUE(test::waitForTask(s.loadPipe())) << row.name;
            // Lets background work finish before the counts are read, so a second attempt at a
            // refused model would be noticed.
            test::settleDetachedTasks();
            EXPECT_EQ(s.fallback(), row.fallback) << row.name;
            EXPECT_GE(published.count(), 1) << row.name;
            // A refused model never gets as far as a build, so the one build belongs to whichever
            // model ends up serving.
            EXPECT_EQ(rowWhisper.builds().size() + rowSphinx.builds().size(), 1)
                << row.name << ": a model just refused is not tried again";

            // A new choice starts without the old one's reason.
            rowWhisper.holdBuilds();
            // With builds held, the new choice cannot finish loading and record a reason of its
            // own before the check.
            rowSphinx.holdBuilds();
            rowDefaults.store().set(TranscriptionService::speechModelKey,
                                    row.preference == QStringLiteral("fast") ? QStringLiteral("accurate")
                                                                             : QStringLiteral("fast"));
            EXPECT_EQ(s.fallback(), std::nullopt) << row.name;
            // The held builds must be let go before settling, or the tasks would have nothing to
            // end them while the service is about to be destroyed.
            rowWhisper.releaseBuilds();
            rowSphinx.releaseBuilds();
            test::settleDetachedTasks();
        }
    }
}

// Three slow final passes on the full model step this computer down to the light one; while the
// light model is still being prepared for the next launch the switch waits for it, and slow passes
// meanwhile do not trip the rule again.
TEST_F(TranscriptionFixture, SlowFinalPassesStepDownToTheLightModelOnceNothingCompiles)
{
    NeuralEngineAvailability::setAvailableForTesting(true);
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("full")), test::SumsFile::matching));
    test::TempDir recordings;
    const QString tenSeconds = writeSilence(recordings, QStringLiteral("ten.wav"), 10);
    test::LogCapture log("com.quillstead.app");
    pocketSphinx.holdBuilds(); // the light model's preparation stays in flight

    TranscriptionService &s = service();
    test::waitForTask(s.loadPipe());
    // The full model now serves on the Neural Engine and the light model's preparation, held
    // above, can begin. Decodes from here on run on whisper.
    ASSERT_TRUE(spinUntil([&] { return s.modelState().activePath == TranscriptionComputePath::neuralEngine; }));

    // A pass of 10 s of audio whose decode on the runtime the clock sees take `decode`.
    const auto pass = [&](test::ScriptedSpeechRuntime &runtime, std::chrono::milliseconds decode) {
        // The clock moves only between the moment the decoder is entered and its release, so the
        // measured time is exactly `decode` however slow the test machine is.
        runtime.hold();
        bool done = false;
        detach(test::markDone([](TranscriptionService &svc,
                                 QString path) -> QCoro::Task<void> { co_await svc.transcribe(path); }(s, tenSeconds),
                              done),
               "final pass");
        runtime.waitUntilHeld(1);
        clock.clock.advance(decode);
        runtime.release();
        // Returned rather than asserted here, because the fatal ASSERT macros work only in
        // functions that return void. Each call is wrapped in ASSERT_TRUE instead.
        return spinUntil([&] { return done; });
    };
    const TranscriptionModelChoice full{TranscriptionModelTier::full, TranscriptionModelChoiceReason::defaultChoice};
    const auto slowLines = [&] { return log.messages().filter(QStringLiteral("SLOW_TRANSCRIPTION")).size(); };

    // For 10 s of audio, 12 s is slow and 9 s is not, so the count runs 1, 2, 0, 1, 2. The sixth
    // pass brings it to 3 and trips the rule.
    ASSERT_TRUE(pass(whisper, 12s));
    ASSERT_TRUE(pass(whisper, 12s));
    ASSERT_TRUE(pass(whisper, 9s)); // faster than the audio: the run starts again
    ASSERT_TRUE(pass(whisper, 12s));
    ASSERT_TRUE(pass(whisper, 12s));
    EXPECT_EQ(slowLines(), 0);
    ASSERT_TRUE(pass(whisper, 12s));
    EXPECT_EQ(slowLines(), 1);
    // Stored in the settings, so the finding outlives this service and the next launch can start
    // on the light model.
    EXPECT_EQ(defaults.store().boolean(TranscriptionService::slowHardwareKey), true);
    EXPECT_FALSE(log.messages().filter(QStringLiteral("speech model switch to light deferred")).isEmpty());
    EXPECT_EQ(s.modelChoice(), full) << "the light model's preparation is still in flight";
    ASSERT_TRUE(pass(whisper, 12s));
    EXPECT_EQ(slowLines(), 1) << "a fourth slow pass does not trip the rule again";

    // The end of the preparation is what releases the parked switch; no further request is made.
    pocketSphinx.releaseBuilds();
    ASSERT_TRUE(spinUntil([&] { return s.modelChoice().tier == TranscriptionModelTier::light; }));
    EXPECT_EQ(s.modelChoice().reason, TranscriptionModelChoiceReason::slowHardware);
    ASSERT_TRUE(spinUntil([&] { return s.modelState().fast == S::ready; }));
    // The light tier has no use for the Neural Engine path, so that load is skipped instead of
    // being shown as loading or failed.
    EXPECT_EQ(s.modelState().neuralEngine, S::skipped);
    EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::light);
    EXPECT_EQ(pocketSphinx.builds().size(), 2) << "the preparation, then the light model itself";

    // On the light model slow passes are not judged.
    ASSERT_TRUE(pass(pocketSphinx, 30s));
    EXPECT_EQ(slowLines(), 1);
}

// A tier change asked for while the Neural Engine compile runs waits, also once the compile is past
// its soft deadline, and is carried out when the compile ends.
TEST_F(TranscriptionFixture, ATierChangeDuringTheNeuralEngineCompileWaitsForItsEnd)
{
    NeuralEngineAvailability::setAvailableForTesting(true);
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("full")), test::SumsFile::matching));
    test::LogCapture log("com.quillstead.app");
    HeldCompileSlot slot; // the compile waits its turn: it is in flight
    TranscriptionService &s = service();
    // The CPU pipeline loads although the compile slot is taken, so only the Neural Engine build
    // queues for it.
    test::waitForTask(s.loadPipe());
    ASSERT_EQ(s.modelState().neuralEngine, S::loading);

    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("fast"));
    EXPECT_EQ(s.modelChoice().tier, TranscriptionModelTier::full);
    EXPECT_FALSE(log.messages().filter(QStringLiteral("speech model switch to light deferred")).isEmpty());

    // Carries the clock past the soft deadline while the slot is still held, so the state turns to
    // timedOut although the compile has not even begun.
    clock.clock.advance(std::chrono::seconds(1801));
    ASSERT_TRUE(spinUntil([&] { return s.modelState().neuralEngine == S::timedOut; }));
    EXPECT_EQ(s.modelChoice().tier, TranscriptionModelTier::full) << "a compile past its deadline is still in flight";
    // Nothing of the light model is built while the change waits, so no second load runs beside
    // the compile.
    EXPECT_TRUE(pocketSphinx.builds().isEmpty());

    // The compile now gets its turn and runs to its end although another tier is already wanted.
    // The parked change is carried out after that.
    slot.letGo();
    ASSERT_TRUE(spinUntil([&] { return s.modelChoice().tier == TranscriptionModelTier::light; }));
    EXPECT_EQ(s.modelChoice().reason, TranscriptionModelChoiceReason::userChoice);
    ASSERT_TRUE(spinUntil([&] { return s.modelState().fast == S::ready; }));
    EXPECT_EQ(s.modelState().neuralEngine, S::skipped);
    EXPECT_EQ(whisper.builds().size(), 2) << "the full model on the CPU, then its Neural Engine build";
    EXPECT_EQ(pocketSphinx.builds().size(), 1);
}

// The light bridge serves a full choice while the Neural Engine path may come; when it cannot, the
// bridge is upgraded to the full model once, and every way that fails leaves the light bridge
// serving, logged, with the reason for the diagnostics.
TEST_F(TranscriptionFixture, AFailedBridgeUpgradeKeepsTheLightBridgeAndSaysWhy)
{
    NeuralEngineAvailability::setAvailableForTesting(true);
    const struct
    {
        const char *name;
        std::optional<test::SumsFile> full;
        // Outcomes are used in build order and an empty string means success. In fullFailsToBuild
        // the light bridge builds, the Neural Engine build fails and the upgrade fails too. The
        // other rows need none, since a missing or refused full model does not reach the runtime.
        QStringList whisperOutcomes; // the light bridge, the Neural Engine build, the upgrade
        // Matched as part of a log line, so a row may stop in the middle of the message.
        QString logLine;
        QString fallback;
    } rows[] = {
        {"fullMissing",
         std::nullopt,
         {},
         QStringLiteral("bundled model missing — not upgrading the light bridge"),
         QStringLiteral("full model unavailable (bundled model not found); the light model serves")},
        {"fullRefused",
         test::SumsFile::mismatched,
         {},
         QStringLiteral("bridge upgrade to the full model failed (full model unavailable (its files are damaged"),
         QStringLiteral("full model unavailable (its files are damaged or incomplete); the "
                        "light model serves")},
        {"fullFailsToBuild",
         test::SumsFile::matching,
         {QString(), QStringLiteral("no compile"), QStringLiteral("decoder graph broken\ndetails")},
         QStringLiteral("bridge upgrade to the full model failed (full model unavailable (decoder graph broken)"),
         QStringLiteral("full model unavailable (decoder graph broken); the light model serves")},
    };
    for (const auto &row : rows) {
        test::TempDir folder;
        // Every row has a valid light folder, which is what makes the first pipeline a light
        // bridge instead of a full one.
        ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("light")), test::SumsFile::matching));
        if (row.full) {
            ASSERT_TRUE(writeWhisperFolder(folder.filePath(QStringLiteral("full")), *row.full));
        }
        test::ScriptedSpeechRuntime rowWhisper, rowSphinx;
        for (const QString &outcome : row.whisperOutcomes)
            rowWhisper.queueBuildOutcome(outcome);
        SpeechModels rowModels(folder.path(), rowWhisper, rowSphinx);
        test::ScopedTempDefaults rowDefaults;
        test::LogCapture log("com.quillstead.app");
        {
            TranscriptionService s(rowDefaults.store(), rowModels, clock.clock);
            const auto bridge = test::waitForTask(s.loadPipe());
            // The reason appears only when the upgrade has been given up, after the Neural Engine
            // failure, so waiting for it covers the whole chain.
            ASSERT_TRUE(spinUntil([&] { return s.fallback().has_value(); })) << row.name;
            test::settleDetachedTasks();
            EXPECT_EQ(s.fallback(), row.fallback) << row.name;
            EXPECT_EQ(s.modelState().neuralEngine, S::failed) << row.name;
            EXPECT_EQ(s.modelState().activePath, TranscriptionComputePath::cpuOnly) << row.name;
            EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::light) << row.name;
            // Comparing the pipeline itself shows that the bridge was kept, not rebuilt with the
            // same tier.
            EXPECT_EQ(test::waitForTask(s.loadPipe()), bridge) << row.name << ": the bridge still serves";
            EXPECT_FALSE(log.messages().filter(row.logLine).isEmpty()) << row.name;

            // Tried once for this store.
            const qsizetype builds = rowWhisper.builds().size();
            // A repeated call must not begin another compile or upgrade, so the build count and
            // the reason both have to stay as they were.
            s.startNeuralEngineLoadIfSettled();
            test::settleDetachedTasks();
            EXPECT_EQ(rowWhisper.builds().size(), builds) << row.name;
            EXPECT_EQ(s.fallback(), row.fallback) << row.name;
        }
    }
}

// The light model is prepared for the next launch once the Neural Engine path is ready. When that
// fails it is logged and not tried again in this run, and a tier change that waited for it goes ahead.
TEST_F(TranscriptionFixture, AFailedLightPrefetchIsLoggedOnceAndReleasesAWaitingSwitch)
{
    NeuralEngineAvailability::setAvailableForTesting(true);
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("full")), test::SumsFile::matching));
    test::LogCapture log("com.quillstead.app");
    // Meant for the prefetch: with no light folder the bridge is the full model on whisper, so the
    // first PocketSphinx build is the light model being prepared.
    pocketSphinx.queueBuildOutcome(QStringLiteral("no acoustic model"));
    pocketSphinx.holdBuilds();
    TranscriptionService &s = service();
    test::waitForTask(s.loadPipe());
    ASSERT_TRUE(spinUntil([&] { return s.modelState().activePath == TranscriptionComputePath::neuralEngine; }));

    // The prefetch is held in its build, so this change is parked just as it would be during a
    // compile.
    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("fast"));
    EXPECT_EQ(s.modelChoice().tier, TranscriptionModelTier::full) << "waits for the prefetch";
    pocketSphinx.releaseBuilds();
    ASSERT_TRUE(spinUntil([&] { return s.modelChoice().tier == TranscriptionModelTier::light; }));
    EXPECT_FALSE(
        log.messages()
            .filter(QStringLiteral("light model prefetch failed (no acoustic model) — next launch bridges on the full"))
            .isEmpty());
    ASSERT_TRUE(spinUntil([&] { return s.modelState().fast == S::ready; }));
    // Only one failure was queued, so the light model the user asked for builds normally after the
    // failed preparation.
    EXPECT_EQ(pocketSphinx.builds().size(), 2) << "the failed prefetch, then the light model itself";

    // Back to the full model: its Neural Engine path is ready again, and the prefetch is not retried.
    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("automatic"));
    ASSERT_TRUE(spinUntil([&] { return s.modelState().activePath == TranscriptionComputePath::neuralEngine; }));
    // A retried prefetch would run in the background, so it gets time to show before the counts
    // are compared.
    test::settleDetachedTasks();
    EXPECT_EQ(pocketSphinx.builds().size(), 2);
    EXPECT_EQ(log.messages().filter(QStringLiteral("light model prefetch failed")).size(), 1);
}

// The bridge upgrade is tried once per model choice, not once per run: coming back to the full
// model after a switch upgrades its new bridge again.
TEST_F(TranscriptionFixture, EveryReturnToTheFullModelMayUpgradeItsBridgeAgain)
{
    NeuralEngineAvailability::setAvailableForTesting(true);
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("full")), test::SumsFile::matching));
    ASSERT_TRUE(writeWhisperFolder(modelsDir.filePath(QStringLiteral("light")), test::SumsFile::matching));
    // Each full choice: the light bridge, a failing Neural Engine build, the upgrade. Between them the light choice.
    for (const QString &outcome : {QString(), QStringLiteral("no compile"), QString(), QString(), QString(),
                                   QStringLiteral("no compile"), QString()})
        whisper.queueBuildOutcome(outcome);
    // The seven outcomes map to builds as follows: light bridge, failed compile and upgrade for
    // the first full choice, one build for the light choice, then the same three again. That gives
    // 3 builds at the first check and 7 at the second.
    TranscriptionService &s = service();
    // Both conditions are needed: the full tier shows that the upgrade is in place, and the failed
    // state that it came from the upgrade and not from a Neural Engine takeover.
    const auto upgraded = [&] {
        return spinUntil(
            [&] { return s.bridgeTier() == TranscriptionModelTier::full && s.modelState().neuralEngine == S::failed; });
    };
    test::waitForTask(s.loadPipe());
    ASSERT_TRUE(upgraded());
    EXPECT_EQ(whisper.builds().size(), 3);

    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("fast"));
    // A switch puts the fast path back to loading as soon as the setting is written, so ready here
    // belongs to the light model and not to the pipeline before it.
    ASSERT_TRUE(spinUntil([&] { return s.modelState().fast == S::ready; }));
    EXPECT_EQ(s.bridgeTier(), TranscriptionModelTier::light);
    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("automatic"));
    ASSERT_TRUE(upgraded());
    EXPECT_EQ(whisper.builds().size(), 7);
    // An upgrade that succeeds leaves no reason behind, because the chosen model is the one
    // serving.
    EXPECT_EQ(s.fallback(), std::nullopt);
}
