// A spoken sentence made by espeak-ng, played into the recorder as a microphone would deliver it,
// checked by the speech detector (Silero through sherpa-onnx where installed, else failing open) and
// transcribed by PocketSphinx; and two seconds of silence. Skipped where espeak-ng, sox or
// PocketSphinx is missing.
#include "app/Services/Voice/Microphone.h"
#include "app/Services/Voice/RecorderService.h"
#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Audio/WavFile.h"
#include "platform/Audio/WavAudioInput.h"
#include "platform/Speech/PocketSphinxRuntime.h"
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SpokenAudio.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// PocketSphinx hears espeak-ng's voice poorly; this sentence comes back with "what" in it.
const QString sentence = QStringLiteral("what time is it now");

// A 48 kHz stereo recording, as a desktop microphone delivers it; nothing when the tools are missing.
std::optional<WavAudio> fixture(const QString &dir, bool spoken)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        return std::nullopt;
    const QString raw = dir + QStringLiteral("/raw.wav");
    const QString out = dir + QStringLiteral("/mic.wav");
    if (spoken) {
        if (!test::canSpeak() || !test::speak(sentence, QStringLiteral("en-us"), 130, raw))
            return std::nullopt;
    } else if (!test::runTool(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                               QStringLiteral("-c"), QStringLiteral("1"), raw, QStringLiteral("trim"),
                               QStringLiteral("0"), QStringLiteral("2")})) {
        return std::nullopt;
    }
    if (!test::runTool(QStringLiteral("sox"),
                       {raw, QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"), QStringLiteral("2"),
                        QStringLiteral("-b"), QStringLiteral("16"), out}))
        return std::nullopt;
    return WavReader::readFile(out);
}

struct VoiceEndToEnd : ::testing::Test
{
    void SetUp() override
    {
        if (pocketSphinx->unavailableReason())
            GTEST_SKIP() << qPrintable(*pocketSphinx->unavailableReason());
        RecordingsFolder::setParentForTesting(tmp.path());
        input.setDevices({{"builtin", QStringLiteral("Built-in")}}, QByteArray("builtin"));
    }
    void TearDown() override { RecordingsFolder::setParentForTesting({}); }

    // Records the fixture through the recorder and transcribes the file it returns.
    void recordAndTranscribe(const WavAudio &played, QString *text, bool *speech, qsizetype *liveSamples)
    {
        input.setRecording(played);
        recorder.start();
        input.waitUntilDelivered();
        *liveSamples = recorder.liveSamplesSnapshot().size();
        const auto path = recorder.stop();
        ASSERT_TRUE(path);
        *speech = test::waitForTask(detector.containsSpeech(recorder.liveSamplesSnapshot()));
        *text = test::waitForTask(service.transcribe(*path));
        RecorderService::discard(*path);
    }

    test::TempDir tmp;
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    WavAudioInput input;
    MicrophoneStore microphones{input, defaults.store()};
    MicLiveLevel meter{clock.clock};
    RecorderService recorder{microphones, meter};
    std::unique_ptr<SpeechRuntime> pocketSphinx = makePocketSphinxRuntime();
    std::shared_ptr<SherpaOnnxLibrary> sherpa = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    bool sileroInstalled = !sherpa->unavailableReason();
    std::unique_ptr<SpeechRuntime> whisper = makeSherpaWhisperRuntime(sherpa);
    SpeechModels models{tmp.path() + QStringLiteral("/models"), *whisper, *pocketSphinx};
    TranscriptionService service{defaults.store(), models, clock.clock};
    std::unique_ptr<VoiceActivityRuntime> vadRuntime = makeSherpaVoiceActivityRuntime(sherpa);
    SpeechDetector detector{*vadRuntime, sherpa->sileroModelPath(), SherpaOnnxLibrary::sileroSha256Hex};
};

} // namespace

TEST_F(VoiceEndToEnd, ASpokenSentenceIsRecordedDetectedAndTranscribed)
{
    const auto played = fixture(tmp.path(), true);
    if (!played)
        GTEST_SKIP() << "espeak-ng or sox is missing";
    test::LogCapture vadLog("com.quillstead.vad");
    QString text;
    bool speech = false;
    qsizetype live = 0;
    recordAndTranscribe(*played, &text, &speech, &live);
    EXPECT_GT(live, 16000); // live 16 kHz samples arrived beside the file
    EXPECT_TRUE(speech);    // Silero heard it, or fails open without it and says so
    EXPECT_EQ(vadLog.messages().filter(QStringLiteral("VAD_DISABLED")).isEmpty(), sileroInstalled);
    const QStringList heard = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int shared = 0;
    for (const QString &word : sentence.split(QLatin1Char(' '))) {
        if (word.size() > 2 && heard.contains(word))
            ++shared;
    }
    EXPECT_GE(shared, 1) << "heard: " << qPrintable(text);
}

TEST_F(VoiceEndToEnd, SilenceTranscribesToNothing)
{
    const auto played = fixture(tmp.path(), false);
    if (!played)
        GTEST_SKIP() << "sox is missing";
    QString text;
    bool speech = false;
    qsizetype live = 0;
    recordAndTranscribe(*played, &text, &speech, &live);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(recorder.peakLevelSinceStart(), 0.0f);
    EXPECT_EQ(speech, !sileroInstalled) << "silence is no speech where Silero can tell";
}
