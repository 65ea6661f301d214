/*
 * Drives the recorder from an input that plays prepared audio, so no real microphone is needed,
 * and checks the file, live samples, levels and failure causes that come out. The fixture points
 * the recordings folder at a temporary directory and gathers each callback's reports into lists.
 * Most tests set a recording or queue faults, then run one start, deliver, stop cycle and compare
 * the results. Others repeat that cycle on one recorder to see when its cached engine is kept,
 * rebuilt or retired.
 */
#include "app/Services/Voice/RecorderService.h"

#include "app/Services/Voice/Microphone.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Audio/WavFile.h"
#include "platform/Audio/WavAudioInput.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>

using namespace quillstead;

namespace {

// Builds a 440 Hz sine with the same value in each channel of a frame. One second at 48000 Hz in
// stereo gives 96000 interleaved samples, which is 192000 bytes as int16. A fractional frame count
// is cut off.
WavAudio toneRecording(const PcmFormat &format, double seconds, double amplitude = 0.5)
{
    QList<float> samples;
    const int frames = int(format.sampleRate * seconds);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < format.channels; ++c)
            samples.append(float(amplitude * std::sin(2 * M_PI * 440 * f / format.sampleRate)));
    }
    QByteArray data;
    if (format.encoding == PcmFormat::Encoding::int16) {
        data = PcmSamples::toInt16(samples);
    } else {
        // The float bytes are copied into the array, so the result does not depend on the local
        // sample list after the return.
        data = QByteArray(reinterpret_cast<const char *>(samples.constData()), samples.size() * 4);
    }
    return {format, data};
}

struct RecorderFixture : ::testing::Test
{
    RecorderFixture()
    {
        // This setting is static and would outlive the test, so the destructor clears it again.
        RecordingsFolder::setParentForTesting(tmp.path());
        input.setDevices({{"builtin", QStringLiteral("Built-in")}, {"usb", QStringLiteral("USB Mic")}},
                         QByteArray("builtin"));
        recorder.onStartFailed = [this](CaptureFailureCause cause) { failures.append(cause); };
        recorder.onLevel = [this](float level) { levels.append(level); };
        recorder.onInputDevice
            = [this](const std::optional<QString> &name) { deviceNames.append(name.value_or(QString())); };
    }
    ~RecorderFixture() override { RecordingsFolder::setParentForTesting({}); }

    // Runs one whole capture. It waits for the input to deliver its buffers before stopping, since
    // an earlier stop could cut the recording short. The result is empty when no file was kept.
    std::optional<QString> capture()
    {
        recorder.start();
        input.waitUntilDelivered();
        auto path = recorder.stop();
        QCoreApplication::processEvents(); // the queued level reports
        return path;
    }
    QStringList filesLeft() const { return QDir(RecordingsFolder::path()).entryList(QDir::Files); }

    // Declaration order matters from here on: the microphone store is built from the input and the
    // defaults, and the recorder from the store and the meter, so each must come after what it
    // refers to.
    test::TempDir tmp;
    test::ScopedTempDefaults defaults;
    test::ManualClock clock;
    WavAudioInput input;
    MicrophoneStore microphones{input, defaults.store()};
    MicLiveLevel meter{clock};
    RecorderService recorder{microphones, meter};
    QList<CaptureFailureCause> failures;
    QList<float> levels;
    QStringList deviceNames;
};

} // namespace

TEST_F(RecorderFixture, RecordsTheCapturedFormatAndKeepsSpeechSamplesBeside)
{
    const WavAudio played = toneRecording({48000, 2, PcmFormat::Encoding::int16}, 1.0);
    input.setRecording(played);
    const auto path = capture();
    ASSERT_TRUE(path);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(QLatin1String("delegation-")));
    EXPECT_EQ(QFileInfo(*path).absolutePath(), RecordingsFolder::path());
    // In Qt's permission flags the mask 0x0077 covers the group and other bits, so the recording
    // may be accessible to its owner only.
    EXPECT_EQ(QFileInfo(*path).permissions() & 0x0077, QFileDevice::Permissions());
    const auto written = WavReader::readFile(*path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->format, played.format);
    EXPECT_EQ(written->data, played.data);

    const QList<float> live = recorder.liveSamplesSnapshot();
    EXPECT_NEAR(double(live.size()), 16000, 100); // a third of the frames, less the filter's held tail
    // 48000 / 1024 is 46.875, so 46 full buffers are followed by a last one of 896 frames, which
    // must report a level too.
    EXPECT_EQ(levels.size(), 47);                 // one per 1024-frame buffer
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2 = 0.3536, about -9.03 dB. Mapping -50..0 dB
    // onto 0..1 gives (-9.03 + 50) / 50, about 0.82.
    EXPECT_NEAR(recorder.peakLevelSinceStart(), (20 * std::log10(0.3536) + 50) / 50, 0.01);
    EXPECT_EQ(deviceNames, QStringList{QStringLiteral("Built-in")});
    EXPECT_EQ(microphones.activeName(), QStringLiteral("Built-in"));
    EXPECT_FALSE(meter.capturing());
    RecorderService::discard(*path);
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(RecorderFixture, AReleaseBeforeTheFirstBufferLeavesNoFile)
{
    // With no recording set there is nothing to deliver, which stands for a key released at once.
    // That counts as an empty capture, not as a failed start.
    input.setRecording(std::nullopt);
    EXPECT_EQ(capture(), std::nullopt);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(filesLeft().isEmpty());
}

TEST_F(RecorderFixture, AFailedStartReportsOneCauseAndLeavesNoFile)
{
    using Fault = WavAudioInput::Fault;
    // The format and prepare rows queue their fault twice because the recorder rebuilds once after
    // the first. A single start fault is enough to fail, so a start that throws is not tried
    // again.
    const struct
    {
        const char *name;
        bool devices;
        QList<Fault> faults;
        CaptureFailureCause expected;
    } rows[] = {
        {"noMicrophone", false, {}, CaptureFailureCause::noInputFormat},
        {"noFormatTwice", true, {Fault::invalidFormat, Fault::invalidFormat}, CaptureFailureCause::noInputFormat},
        {"prepareRaisesTwice",
         true,
         {Fault::prepareThrowsForeign, Fault::prepareThrowsForeign},
         CaptureFailureCause::noInputFormat},
        {"startRefused", true, {Fault::startThrowsOrdinary}, CaptureFailureCause::startFailed},
        {"startRaises", true, {Fault::startThrowsForeign}, CaptureFailureCause::objcException},
    };
    for (const auto &row : rows) {
        // Each row gets its own input, store and recorder, so neither a queued fault nor a cached
        // engine can leak into the next row. The meter and the recordings folder are shared, and
        // must be idle and empty after each.
        WavAudioInput rowInput;
        if (row.devices)
            rowInput.setDevices({{"builtin", QStringLiteral("Built-in")}}, QByteArray("builtin"));
        rowInput.setRecording(toneRecording(PcmFormat::speech(), 0.2));
        for (Fault fault : row.faults)
            rowInput.queueFault(fault);
        MicrophoneStore rowMics(rowInput, defaults.store());
        RecorderService rowRecorder(rowMics, meter);
        QList<CaptureFailureCause> causes;
        rowRecorder.onStartFailed = [&causes](CaptureFailureCause cause) { causes.append(cause); };
        rowRecorder.start();
        EXPECT_EQ(causes, QList<CaptureFailureCause>{row.expected}) << row.name;
        // Stopping after a failed start must be harmless and yield no path.
        EXPECT_EQ(rowRecorder.stop(), std::nullopt) << row.name;
        EXPECT_TRUE(filesLeft().isEmpty()) << row.name;
        EXPECT_FALSE(meter.capturing()) << row.name;
    }
}

TEST_F(RecorderFixture, AnUnusableFormatIsRebuiltOnceBeforeGivingUp)
{
    test::LogCapture log("com.quillstead.recorder");
    input.setRecording(toneRecording(PcmFormat::speech(), 0.2));
    input.queueFault(WavAudioInput::Fault::invalidFormat);
    const auto path = capture();
    EXPECT_TRUE(path);
    EXPECT_TRUE(failures.isEmpty());
    // One session for the refused format and one for the rebuild. Only one fault was queued, so
    // the second attempt succeeds and no failure is reported.
    EXPECT_EQ(input.sessionsPrepared(), 2);
    EXPECT_TRUE(log.messages().filter(QStringLiteral("rebuilding engine")).size() == 1);
}

TEST_F(RecorderFixture, TheEngineIsReusedOnTheSameDeviceAndRebuiltWhenTheChoiceOrTheListChanges)
{
    input.setRecording(toneRecording(PcmFormat::speech(), 0.1));
    capture();
    capture();
    EXPECT_EQ(input.sessionsPrepared(), 1);

    microphones.setSelectedUID(QStringLiteral("usb"));
    capture();
    EXPECT_EQ(input.sessionsPrepared(), 2);
    EXPECT_EQ(input.preparedIds().last(), QByteArray("usb"));
    // The engine retired here is the one built for the first device.
    EXPECT_EQ(recorder.retiredEngines(), 1);

    // A change of the device list while idle retires the engine.
    input.setDevices(input.inputDevices(), QByteArray("builtin"));
    EXPECT_FALSE(recorder.hasCachedEngine());
    capture();
    EXPECT_EQ(input.sessionsPrepared(), 3);
    // The four captures above ignored their paths, so the files are found by listing the folder.
    // The listing holds bare names, hence the folder put in front.
    for (const QString &path : filesLeft())
        RecorderService::discard(RecordingsFolder::path() + QLatin1Char('/') + path);
}

TEST_F(RecorderFixture, ASavedDeviceThatIsGoneRecordsFromTheDefaultUnderItsName)
{
    microphones.setSelectedUID(QStringLiteral("unplugged"));
    input.setRecording(toneRecording(PcmFormat::speech(), 0.1));
    const auto path = capture();
    EXPECT_TRUE(path);
    EXPECT_EQ(deviceNames, QStringList{QStringLiteral("Built-in")});
    EXPECT_EQ(input.preparedIds(), QList<QByteArray>{QByteArray()});
    RecorderService::discard(*path);
}

TEST_F(RecorderFixture, LiveSamplesKeepExactlyTheLastTwentySeconds)
{
    // One second more than the limit, so the oldest samples have to be dropped.
    WavAudio played = toneRecording(PcmFormat::speech(), 21.0);
    // A marker at the very end, to see that the tail is what is kept.
    const float marker = 0.123f;
    // Overwrites the last four bytes, which are one float sample. The audio is already in the
    // speech format, so the marker should arrive unchanged.
    std::memcpy(played.data.data() + played.data.size() - 4, &marker, 4);
    input.setRecording(played);
    const auto path = capture();
    const QList<float> live = recorder.liveSamplesSnapshot();
    ASSERT_EQ(live.size(), RecorderService::maxLiveSamples);
    EXPECT_FLOAT_EQ(live.last(), marker);
    RecorderService::discard(*path);
}

TEST_F(RecorderFixture, SilenceHasLevelZeroAndNoPeak)
{
    // Zero samples have no finite decibel value, so the level must be held at 0 instead of
    // following the logarithm.
    input.setRecording(WavAudio{PcmFormat::speech(), QByteArray(16000 * 4, '\0')});
    const auto path = capture();
    EXPECT_EQ(recorder.peakLevelSinceStart(), 0.0f);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(levels.isEmpty());
    for (float level : levels)
        EXPECT_EQ(level, 0.0f);
    RecorderService::discard(*path);
}

TEST_F(RecorderFixture, ADeviceListChangeDuringACaptureLeavesItRunning)
{
    input.setRecording(toneRecording(PcmFormat::speech(), 0.2));
    recorder.start();
    // Setting the same list again still counts as a change, as the idle case above shows. During a
    // capture the engine must stay, and it is not retired after the stop either.
    input.setDevices(input.inputDevices(), QByteArray("builtin"));
    EXPECT_TRUE(recorder.hasCachedEngine());
    input.waitUntilDelivered();
    const auto path = recorder.stop();
    ASSERT_TRUE(path);
    EXPECT_EQ(recorder.retiredEngines(), 0);
    RecorderService::discard(*path);
}
