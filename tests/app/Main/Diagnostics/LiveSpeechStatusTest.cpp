/*
 * Takes the transcription and detection services through loads on a computer without an
 * accelerator, and checks the texts that the status object and the diagnostics window give for
 * them. Scripted runtimes, temporary folders and a manual clock replace the real machine, so the
 * outcome rests on what each test sets up. A status is made over both services, a load is started,
 * and events are processed until the detector reports that it is done; only then are the final
 * texts compared. The availability override is shared by the whole process, so it is set before
 * the services are made and cleared afterwards.
 */
#include "app/Main/Diagnostics/LiveSpeechStatus.h"

#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "platform/Speech/VoiceActivityRuntime.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedSpeechRuntime.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A computer without an accelerator whose detector finds no runtime, with scripted speech models.
struct CpuOnlySpeech
{
    // The override outlives this object, so without the reset later tests in the same process
    // would also see a computer without an accelerator. A failed ASSERT returns from the test
    // early, and the destructor still runs then.
    ~CpuOnlySpeech() { NeuralEngineAvailability::setAvailableForTesting(std::nullopt); }

    // First: the services read it when they are made.
    bool noNeuralEngine = (NeuralEngineAvailability::setAvailableForTesting(false), true);
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::TempDir models;
    test::ScriptedSpeechRuntime whisper, pocketSphinx;
    // Members are initialised in the order they are declared, so the folder and both scripted
    // runtimes must stay above this line, and the store, the builders and the clock above the
    // service that takes them.
    SpeechModels builders{models.path(), whisper, pocketSphinx};
    TranscriptionService transcription{defaults.store(), builders, clock.clock};
    // The reason given here is the text that later appears word for word in the detector's bridge
    // text and detail.
    NullVoiceActivityRuntime noRuntime{QStringLiteral("sherpa-onnx is not installed")};
    SpeechDetector detector{noRuntime, models.filePath(QStringLiteral("silero.onnx")), QByteArray()};
};

} // namespace

// This computer's rows once PocketSphinx serves and the detector found no runtime.
TEST(LiveSpeechStatus, ShowsPocketSphinxOnTheCpuAndNoAccelerator)
{
    CpuOnlySpeech speech;
    TranscriptionService &transcription = speech.transcription;
    SpeechDetector &detector = speech.detector;
    LiveSpeechStatus status(transcription, detector);
    // The spy is attached before either load starts, so no change the loads announce is missed.
    QSignalSpy changed(&status, &SpeechStatusSource::changed);

    EXPECT_EQ(status.transcription().headline(), QStringLiteral("Warming up speech model"));
    test::waitForTask(transcription.loadPipe());
    detector.prewarm();
    // Ready means that the load has ended, not that it worked: here it becomes true although the
    // detector has no runtime. Processing events on each pass lets results queued for this thread
    // arrive, and 2000 passes of at least 1 ms bound the wait at roughly two seconds or more.
    for (int i = 0; i < 2000 && !detector.isModelReady(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    // A lower bound, so additional notifications along the way do not fail the test.
    EXPECT_GE(changed.count(), 2);

    // One snapshot taken after the loads; the expectations below all read it, so they describe the
    // same moment.
    const SpeechStatus::Transcription model = status.transcription();
    EXPECT_EQ(model.headline(), QStringLiteral("Running PocketSphinx on CPU"));
    EXPECT_EQ(model.recogniserText(),
              QStringLiteral("PocketSphinx — no light Whisper model in the speech models folder"));
    EXPECT_EQ(model.neuralEngineStatusText(), QStringLiteral("Not available on this computer"));
    EXPECT_EQ(model.detail,
              QStringLiteral("PocketSphinx and Whisper decode on the CPU, the fastest path on this computer."));
    // Index 1 is the second line of the report. QList::value gives an empty string when there is
    // no such line, so a shorter report fails the comparison instead of reading out of range.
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

namespace {

// A runtime that is installed; a model it is asked to open was meant never to reach it.
struct InstalledVoiceActivityRuntime final : VoiceActivityRuntime
{
    int loads = 0;
    // No reason means the runtime can be used, so the detector gets past this check and any
    // failure must come from the model file.
    std::optional<QString> unavailableReason() const override { return std::nullopt; }
    std::unique_ptr<VoiceActivityModel> load(const QString &) override
    {
        // Counted before the null result, so even a load that yields no model would show up in the
        // test.
        ++loads;
        return nullptr;
    }
};

QStringList labelTexts(const QWidget &root, const QString &name)
{
    QStringList texts;
    // Searches all descendants, not just direct children. Texts come back in the order
    // findChildren finds the labels, and the callers compare whole lists, so an added, missing or
    // reordered row fails them.
    for (const auto *label : root.findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

} // namespace

// Corrupt models in both places: the window says why the detector is off and why the fast path
// serves the light model, live, not only the log.
TEST(LiveSpeechStatus, TheWindowNamesWhyTheDetectorFailedOpenAndTheFullModelFellBack)
{
    NeuralEngineAvailability::setAvailableForTesting(false);
    test::ScopedTempDefaults defaults;
    // Asks for the full model. It must be stored before the service is made and loads, otherwise
    // there would be no fallback to report.
    defaults.store().set(TranscriptionService::speechModelKey, QStringLiteral("accurate"));
    test::ScopedManualClock clock;
    test::TempDir models;
    // The files are present, but their sums do not match the contents, so the full model is turned
    // down as damaged rather than as missing. No light Whisper folder is written, which leaves
    // PocketSphinx to serve.
    ASSERT_TRUE(test::writeModelFolder(
        models.filePath(QStringLiteral("full")), SpeechModels::whisperFiles,
        [](const QString &) { return QByteArray("weights"); }, test::SumsFile::mismatched));
    const QString silero = models.filePath(QStringLiteral("silero.onnx"));
    QFile file(silero);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("flipped weights");
    // QFile buffers its writes, so closing puts the bytes on disk before the detector reads the
    // file.
    file.close();

    test::ScriptedSpeechRuntime whisper, pocketSphinx;
    SpeechModels builders(models.path(), whisper, pocketSphinx);
    TranscriptionService transcription(defaults.store(), builders, clock.clock);
    InstalledVoiceActivityRuntime runtime;
    // The pinned digest is that of "weights" while the file holds "flipped weights", so the two
    // hashes differ and the detector must refuse the file.
    SpeechDetector detector(runtime, silero, QCryptographicHash::hash("weights", QCryptographicHash::Sha256).toHex());
    LiveSpeechStatus status(transcription, detector);
    // The window exists before the loads begin, so the rows checked below can only be right if it
    // updates itself when the status changes.
    DiagnosticsView view(status, QStringLiteral("support@example.com"));

    test::waitForTask(transcription.loadPipe());
    detector.prewarm();
    ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); }));
    QCoreApplication::processEvents();
    // Both models are refused on their checksums before a runtime is asked to open them: the
    // detector's runtime saw no load and Whisper was never built.
    EXPECT_EQ(runtime.loads, 0);
    EXPECT_TRUE(whisper.builds().isEmpty());

    // Kept in variables because the window and the copied report must give the same reasons in the
    // same words.
    const QString fellBack = QStringLiteral(
        "Ready — full model unavailable (its files are damaged or incomplete); the light model serves");
    const QString refused = QStringLiteral("silero.onnx does not match its pinned SHA-256");
    EXPECT_EQ(labelTexts(*view.findChild<QWidget *>(QStringLiteral("speechModelCard")), QStringLiteral("detailValue")),
              (QStringList{QStringLiteral("CPU"), QStringLiteral("PocketSphinx"), fellBack,
                           QStringLiteral("Not available on this computer")}));
    EXPECT_EQ(labelTexts(*view.findChild<QWidget *>(QStringLiteral("detectionCard")), QStringLiteral("detailValue")),
              (QStringList{QStringLiteral("Failed — ") + refused, QStringLiteral("Not available on this computer")}));
    const QWidget *detectionRow = view.findChild<QWidget *>(QStringLiteral("detectionStatusRow"));
    EXPECT_EQ(labelTexts(*detectionRow, QStringLiteral("statusTitle")),
              QStringList{QStringLiteral("Speech detection unavailable")});
    EXPECT_EQ(labelTexts(*detectionRow, QStringLiteral("statusDetail")),
              QStringList{QStringLiteral("Load failed (") + refused
                          + QStringLiteral("). Voice turns proceed without a speech-vs-silence check this session.")});

    // The copied report carries both reasons.
    view.findChild<QPushButton *>(QStringLiteral("copyDiagnostics"))->click();
    // click() runs the connected slots before it returns, so the clipboard can be read at once.
    const QString report = QGuiApplication::clipboard()->text();
    // The padding after the label is part of the match, so a change to the report's column widths
    // fails here too.
    EXPECT_TRUE(report.contains(QStringLiteral("Fast path:     CPU — ") + fellBack)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Bridge (cpuOnly): Failed — ") + refused)) << report.toStdString();
    NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
}

// The engines load when voice is first wanted; the window that reports their loads starts them, so
// it never shows a warm-up that is not running.
TEST(LiveSpeechStatus, TheWindowStartsTheLoadsItReports)
{
    CpuOnlySpeech speech;
    SpeechDetector &detector = speech.detector;
    int warmUps = 0;
    // The callback captures the counter and the detector by reference, so both are declared before
    // the status and outlive it. It warms up the detector alone, which is why only the detection
    // row is checked at the end.
    LiveSpeechStatus status(speech.transcription, detector, [&] {
        ++warmUps;
        detector.prewarm();
    });
    EXPECT_EQ(warmUps, 0) << "made at start, the status loads nothing";

    DiagnosticsView view(status, QStringLiteral("support@example.com"));
    // Making the window is enough to call the callback, exactly once and without waiting for
    // events.
    EXPECT_EQ(warmUps, 1);
    ASSERT_TRUE(test::processEventsUntil([&] { return detector.isModelReady(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(
        labelTexts(*view.findChild<QWidget *>(QStringLiteral("detectionStatusRow")), QStringLiteral("statusTitle")),
        QStringList{QStringLiteral("Speech detection unavailable")});
}
