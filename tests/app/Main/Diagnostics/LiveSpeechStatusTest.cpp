#include "app/Main/Diagnostics/LiveSpeechStatus.h"

#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "platform/Speech/VoiceActivityRuntime.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedSpeechRuntime.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace quillstead;

// This computer's rows once PocketSphinx serves and the detector found no runtime.
TEST(LiveSpeechStatus, ShowsTheCpuServingAndNoNeuralEngine)
{
    NeuralEngineAvailability::setAvailableForTesting(false);
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::TempDir models;
    test::ScriptedSpeechRuntime whisper, pocketSphinx;
    SpeechModels builders(models.path(), whisper, pocketSphinx);
    TranscriptionService transcription(defaults.store(), builders, clock.clock);
    NullVoiceActivityRuntime noRuntime(QStringLiteral("sherpa-onnx is not installed"));
    SpeechDetector detector(noRuntime, models.filePath(QStringLiteral("silero.onnx")), QByteArray());
    LiveSpeechStatus status(transcription, detector);
    QSignalSpy changed(&status, &SpeechStatusSource::changed);

    EXPECT_EQ(status.transcription().headline(), QStringLiteral("Warming up speech model"));
    test::waitForTask(transcription.loadPipe());
    detector.prewarm();
    for (int i = 0; i < 2000 && !detector.isModelReady(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 2);

    const SpeechStatus::Transcription model = status.transcription();
    EXPECT_EQ(model.headline(), QStringLiteral("Running on CPU"));
    EXPECT_EQ(model.neuralEngineStatusText(), QStringLiteral("Not available on this computer"));
    EXPECT_EQ(model.detail,
              QStringLiteral("This computer has no Neural Engine, so the CPU is the fastest path available."));
    EXPECT_EQ(SpeechStatus::transcriptionReport(model).split(QLatin1Char('\n')).value(1),
              QStringLiteral("Active path:   CPU"));

    const SpeechStatus::Detection detection = status.detection();
    EXPECT_EQ(detection.title(), QStringLiteral("Speech detection unavailable"));
    EXPECT_EQ(detection.bridgeText(), QStringLiteral("Failed — sherpa-onnx is not installed"));
    EXPECT_EQ(detection.neuralEngineStatusText(), QStringLiteral("Not available on this computer"));
    EXPECT_EQ(detection.detail,
              QStringLiteral("Load failed (sherpa-onnx is not installed). Voice turns proceed without a "
                             "speech-vs-silence check this session."));
    NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
}
