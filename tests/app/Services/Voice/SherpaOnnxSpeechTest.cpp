// The speech detector and the Whisper builder over the installed sherpa-onnx: Silero on espeak-ng's
// voice and on silence, and models that must be refused before onnxruntime sees them. Skipped where
// sherpa-onnx (scripts/install-deps.sh) or the audio tools are missing.
#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/SpeechModels.h"
#include "app/Services/Voice/TranscriptionModel.h"
#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxRuntime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedSpeechRuntime.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 16 kHz mono samples of espeak-ng's sentence, or of two seconds of silence; nothing without the tools.
std::optional<QList<float>> samples(const QString &dir, bool spoken)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
        || (spoken && QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()))
        return std::nullopt;
    const QString raw = dir + QStringLiteral("/raw.wav");
    const QString out = dir + QStringLiteral("/speech.wav");
    const bool made = spoken
        ? run(QStringLiteral("espeak-ng"),
              {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), raw,
               QStringLiteral("please open the door for me")})
        : run(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
               QStringLiteral("1"), raw, QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("2")});
    if (!made
        || !run(QStringLiteral("sox"),
                {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                 QStringLiteral("-b"), QStringLiteral("16"), out}))
        return std::nullopt;
    const auto wav = WavReader::readFile(out);
    if (!wav)
        return std::nullopt;
    return Resampler::toSpeech(wav->data, wav->format);
}

struct SherpaOnnxSpeech : ::testing::Test
{
    void SetUp() override
    {
        NeuralEngineAvailability::setAvailableForTesting(false);
        if (const auto reason = library->unavailableReason())
            GTEST_SKIP() << qPrintable(*reason);
    }
    void TearDown() override { NeuralEngineAvailability::setAvailableForTesting(std::nullopt); }

    std::shared_ptr<SherpaOnnxLibrary> library = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    test::TempDir tmp;
};

} // namespace

TEST_F(SherpaOnnxSpeech, SileroHearsASpokenSentenceAndNotSilence)
{
    const auto runtime = makeSherpaVoiceActivityRuntime(library);
    SpeechDetector detector(*runtime, library->sileroModelPath(), SherpaOnnxLibrary::sileroSha256Hex);
    detector.prewarm();
    ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); }));
    ASSERT_EQ(detector.state().bridge, SpeechDetectorState::Bridge::ready) << qPrintable(detector.state().detail());
    const struct
    {
        const char *name;
        bool spoken;
    } rows[] = {{"sentence", true}, {"silence", false}, {"sentenceAgain", true}, {"silenceAfterSpeech", false}};
    for (const auto &row : rows) {
        const auto audio = samples(tmp.path(), row.spoken);
        if (!audio)
            GTEST_SKIP() << "espeak-ng or sox is missing";
        EXPECT_EQ(test::waitForTask(detector.containsSpeech(*audio)), row.spoken) << row.name;
    }
}

// A damaged Silero file would be parsed by onnxruntime inside the process: it is refused by its
// digest first, and the detector fails open with the reason in its state.
TEST_F(SherpaOnnxSpeech, ADamagedSileroFileIsRefusedBeforeTheRuntimeOpensIt)
{
    QFile original(library->sileroModelPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const struct
    {
        const char *name;
        QByteArray contents;
    } rows[] = {
        {"flippedByte",
         QByteArray(bytes).replace(bytes.size() / 2, 1, QByteArray(1, char(bytes[bytes.size() / 2] ^ 0x5a)))},
        {"truncated", bytes.left(bytes.size() / 3)},
        {"empty", QByteArray()},
    };
    for (const auto &row : rows) {
        test::TempDir dir;
        const QString path = dir.filePath(SherpaOnnxLibrary::sileroFileName);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(row.contents);
        damaged.close();
        const auto runtime = makeSherpaVoiceActivityRuntime(library);
        test::LogCapture log("com.quillstead.vad");
        SpeechDetector detector(*runtime, path, SherpaOnnxLibrary::sileroSha256Hex);
        detector.prewarm();
        ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); })) << row.name;
        EXPECT_EQ(detector.state().bridge, SpeechDetectorState::Bridge::failed) << row.name;
        EXPECT_EQ(detector.state().bridgeFailureReason,
                  QStringLiteral("silero_vad_v5.onnx does not match its pinned SHA-256"))
            << row.name;
        EXPECT_FALSE(log.messages().filter(QStringLiteral("VAD_DISABLED:")).isEmpty()) << row.name;
        EXPECT_TRUE(test::waitForTask(detector.containsSpeech(QList<float>(8000, 0.0f)))) << row.name << ": fails open";
    }
}

// Whisper files that fail their folder's check never reach the runtime; files that pass it but are no
// model make sherpa-onnx end the process that loads them, which is a trial child, never this one.
// Either way the model counts as missing and the light tier serves, the reason logged.
TEST_F(SherpaOnnxSpeech, ABrokenWhisperModelNeverEndsThisProcessAndTheLightTierServes)
{
    const struct
    {
        const char *name;
        bool manifestMatches;
        QString reason;
    } rows[] = {
        {"manifestMismatch", false, QStringLiteral("its files are damaged or incomplete")},
        {"notAModel", true, QStringLiteral("sherpa-onnx could not load the model (trial load status 255)")},
    };
    for (const auto &row : rows) {
        test::TempDir folder;
        ASSERT_TRUE(test::writeModelFolder(
            folder.filePath(QStringLiteral("full")), SpeechModels::whisperFiles,
            [](const QString &name) { return "not a model: " + name.toUtf8(); },
            row.manifestMatches ? test::SumsFile::matching : test::SumsFile::mismatched));
        const auto whisper = makeSherpaWhisperRuntime(library);
        test::ScriptedSpeechRuntime pocketSphinx;
        SpeechModels models(folder.path(), *whisper, pocketSphinx);
        test::LogCapture log("com.quillstead.app");
        const LoadedPipe loaded
            = test::waitForTask(models.makePipe(TranscriptionComputePath::cpuOnly, TranscriptionModelTier::full));
        EXPECT_EQ(loaded.tier, TranscriptionModelTier::light) << row.name;
        EXPECT_FALSE(log.messages().filter(QStringLiteral("bundled model refused (") + row.reason + u')').isEmpty())
            << row.name << ": " << qPrintable(log.messages().join(u'\n'));
    }
}
