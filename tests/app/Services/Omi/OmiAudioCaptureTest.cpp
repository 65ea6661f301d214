/*
 * Drives an audio capture with a scripted wearable and checks what comes out: the WAV file, the
 * live sample buffer and the level callback. The fixture connects the device first, so a test
 * picks a codec, starts a capture, pushes notifications through the scripted central and reads the
 * results. Decoded samples feed the file, the buffer and the levels alike, which lets the tests
 * hold them against each other. Tests that go through the Opus decoder are compiled in where the
 * library is available.
 */
#include "app/Services/Omi/OmiAudioCapture.h"
#include "app/Services/Omi/OmiBluetoothService.h"
#include "app/Services/Omi/OmiVoiceCoordinator.h"

#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Audio/WavFile.h"
#include "platform/Audio/OpusPacketDecoder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OmiFrames.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedWearableCentral.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

#if QUILLSTEAD_HAVE_OPUS
#include <opus.h>
#endif

using namespace quillstead;
using namespace quillstead::test;

namespace {

// An unreadable file gives an empty list, so a caller that checks the size reports a failed
// expectation rather than reading a missing value.
QList<float> samplesOf(const QString &wavPath)
{
    const auto wav = WavReader::readFile(wavPath);
    if (!wav)
        return {};
    return PcmSamples::toFloat(wav->data, wav->format);
}

#if QUILLSTEAD_HAVE_OPUS
// 20 ms packets of a 440 Hz tone at half scale, encoded as the device does (16 kHz mono, 320 frames).
class ToneEncoder
{
public:
    ToneEncoder()
    {
        int error = 0;
        m_encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
    }
    ~ToneEncoder() { opus_encoder_destroy(m_encoder); }
    // The sample counter runs on across calls, so the tone keeps its phase from one packet to the
    // next: the second call starts at sample 320. An encoder error comes back as a negative count
    // and yields an empty array.
    QByteArray next(float amplitude = 0.5f)
    {
        float pcm[320];
        for (float &s : pcm)
            s = amplitude * std::sin(2.0f * float(M_PI) * 440.0f * float(m_sample++) / 16000.0f);
        unsigned char out[1500];
        const int n = opus_encode_float(m_encoder, pcm, 320, out, sizeof out);
        return n > 0 ? QByteArray(reinterpret_cast<const char *>(out), n) : QByteArray();
    }

private:
    OpusEncoder *m_encoder = nullptr;
    qint64 m_sample = 0;
};
#endif

// A connected wearable (codec as given) with a capture bound to it.
class OmiAudioCaptureTest : public ::testing::Test
{
protected:
    // The recordings folder is redirected first, so that captures write into the temporary
    // directory. startScan() makes the service run the factory, which sets the central pointer
    // that the next calls use. The capture is created once discovery has settled, so a test begins
    // with a connected device.
    OmiAudioCaptureTest()
    {
        RecordingsFolder::setParentForTesting(recordings.path());
        service = std::make_unique<OmiBluetoothService>(defaults.store(), clock, [this] {
            auto made = std::make_unique<ScriptedWearableCentral>();
            central = made.get();
            return made;
        });
        service->startScan();
        central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
        central->appear();
        settle();
        capture = std::make_unique<OmiAudioCapture>(*service);
        capture->onLevel = [this](float level) { levels.append(level); };
    }
    // The capture refers to the service, so it is destroyed first. The scripted central goes with
    // the service, and the raw pointer must not be used after that. The folder override is lifted
    // last, once detached tasks have settled.
    ~OmiAudioCaptureTest() override
    {
        capture.reset();
        service.reset();
        settleDetachedTasks();
        RecordingsFolder::setParentForTesting({});
    }
    // Handling one event can post another, so several passes are made; a single pass could stop
    // halfway through discovery.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // The codec arrives as a one-byte value on its own characteristic, so it passes through the
    // service as a change reported by the device would.
    void useCodec(int raw) { central->notify(OmiGatt::audioCodec(), QByteArray(1, char(raw))); }
    QStringList recordingFiles() const { return QDir(RecordingsFolder::path()).entryList(QDir::Files); }

    TempDir recordings;
    ScopedTempDefaults defaults;
    ManualClock clock;
    // Owned by the service; null until the factory has run.
    ScriptedWearableCentral *central = nullptr;
    std::unique_ptr<OmiBluetoothService> service;
    std::unique_ptr<OmiAudioCapture> capture;
    QList<float> levels;
};

TEST_F(OmiAudioCaptureTest, Pcm8BatchesGoToFileLiveBufferAndLevel)
{
    useCodec(1);
    capture->start();
    const std::optional<QString> path = capture->currentRecordingPath();
    ASSERT_TRUE(path);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^omi-[0-9A-F-]{36}\\.wav$")).match(QFileInfo(*path).fileName()).hasMatch())
        << path->toStdString();
    EXPECT_TRUE(QFile::exists(*path)) << "made empty at start";
    // The mask keeps the read and write bits of group and others, so an empty result means the
    // recording is open to its owner alone.
    EXPECT_EQ(QFileInfo(*path).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // Signed bytes are divided by 127: 0x7f becomes 127 / 127 = 1.0, and 0x80 becomes -128 / 127 =
    // -1.0079, slightly past full scale and not clamped.
    central->sendAudio(omiBytes({0x7f, 0x00, 0x80}));
    const QList<float> live = capture->liveSamplesSnapshot();
    ASSERT_EQ(live.size(), 3);
    EXPECT_FLOAT_EQ(live[0], 1.0f);
    EXPECT_FLOAT_EQ(live[1], 0.0f);
    EXPECT_NEAR(live[2], -1.0079f, 1e-4);
    ASSERT_EQ(levels.size(), 1);

    const std::optional<QString> done = capture->stop();
    ASSERT_EQ(done, path);
    const auto wav = WavReader::readFile(*done);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, PcmFormat::speech());
    // The file keeps the samples as decoded (-1.0079 included, which readers clamp).
    ASSERT_EQ(wav->data.size(), qsizetype(3 * sizeof(float)));
    EXPECT_EQ(QList<float>(reinterpret_cast<const float *>(wav->data.constData()),
                           reinterpret_cast<const float *>(wav->data.constData()) + 3),
              live);
    EXPECT_EQ(capture->liveSamplesSnapshot(), live) << "kept after stop until the next start";
    EXPECT_EQ(QFileInfo(*done).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    OmiAudioCapture::discard(*done);
    EXPECT_TRUE(recordingFiles().isEmpty());
}

TEST_F(OmiAudioCaptureTest, LevelsOfABatch)
{
    useCodec(1);
    capture->start();
    QByteArray quiet; // +-13 / 127: an rms of 0.102, about -20 dBFS
    for (int i = 0; i < 320; ++i)
        quiet.append(char(i % 2 ? 13 : -13));
    struct Case
    {
        const char *name;
        QByteArray batch;
        float expected;
    };
    // Within a batch the samples share one magnitude, so the rms equals that magnitude. 0x7f and
    // 0x81 are 127 and -127 and give exactly 1.0, where 0x80 would go beyond it. Silence has no
    // finite decibel value and must still come out as 0.
    const std::vector<Case> cases = {
        {"silence", QByteArray(320, '\0'), 0.0f},
        {"full-scale square", QByteArray(160, char(0x7f)) + QByteArray(160, char(0x81)), 1.0f},
        {"about -20 dBFS", quiet, 0.6f},
    };
    for (const Case &c : cases) {
        // Clearing first makes the single level checked below belong to this case.
        levels.clear();
        central->sendAudio(c.batch);
        ASSERT_EQ(levels.size(), 1) << c.name;
        EXPECT_NEAR(levels.front(), c.expected, 0.01) << c.name;
    }
}

TEST_F(OmiAudioCaptureTest, UnknownCodecIgnoresEverything)
{
    // The device starts out on Opus, so this shows that the zero byte really changes the codec.
    ASSERT_EQ(service->audioCodec(), OmiAudioCodec::opus);
    useCodec(0);
    ASSERT_EQ(service->audioCodec(), OmiAudioCodec::unknown);
    capture->start();
    central->sendAudio(omiBytes({1, 2, 3, 4, 5}));
    EXPECT_TRUE(levels.isEmpty());
    EXPECT_TRUE(capture->liveSamplesSnapshot().isEmpty());
    // start() has already made a file; as no samples were decoded, stop() returns no path and
    // removes it.
    EXPECT_EQ(capture->stop(), std::nullopt);
    EXPECT_TRUE(recordingFiles().isEmpty()) << "the empty file is gone";
}

TEST_F(OmiAudioCaptureTest, StartWhileCapturingDeletesThePreviousRecording)
{
    useCodec(1);
    capture->start();
    central->sendAudio(omiBytes({10, 20, 30}));
    // The path is copied because the second start() replaces the current one, and the deletion is
    // checked by the old name.
    const QString first = *capture->currentRecordingPath();
    capture->start();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(capture->liveSamplesSnapshot().isEmpty());
    central->sendAudio(omiBytes({40}));
    const std::optional<QString> second = capture->stop();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, first);
    EXPECT_EQ(recordingFiles(), QStringList{QFileInfo(*second).fileName()});
}

TEST_F(OmiAudioCaptureTest, NoFramesAfterStop)
{
    useCodec(1);
    capture->start();
    capture->stop();
    // The device may go on sending after stop(), and neither the buffer nor the callback may
    // react.
    central->sendAudio(omiBytes({1, 2}));
    EXPECT_TRUE(capture->liveSamplesSnapshot().isEmpty());
    EXPECT_TRUE(levels.isEmpty());
}

TEST_F(OmiAudioCaptureTest, TheLiveBufferKeepsTheNewestTwentySeconds)
{
    useCodec(1);
    capture->start();
    // 25 s in batches of 1000 bytes; each batch's bytes carry its number so the newest can be told apart.
    for (int batch = 0; batch < 400; ++batch)
        central->sendAudio(QByteArray(1000, char(batch % 100)));
    // The 400 batches hold 400000 samples and the buffer 20 * 16000 = 320000, so the first 80
    // batches fall out. Numbers repeat after 100 to fit a signed byte: the front carries 80 and
    // the back 399 % 100 = 99.
    const QList<float> live = capture->liveSamplesSnapshot();
    ASSERT_EQ(live.size(), OmiAudioCapture::maxLiveSamples);
    EXPECT_FLOAT_EQ(live.front(), float(80 % 100) / 127.0f) << "batch 80 is the oldest kept (320 of 400)";
    EXPECT_FLOAT_EQ(live.back(), float(399 % 100) / 127.0f);
    EXPECT_EQ(samplesOf(*capture->stop()).size(), 400000) << "the file keeps everything";
}

#if QUILLSTEAD_HAVE_OPUS

TEST_F(OmiAudioCaptureTest, OpusFragmentsAreJoinedAndDecodedWhenTheNextPacketBegins)
{
    ToneEncoder encoder;
    const QByteArray packet = encoder.next();
    ASSERT_GT(packet.size(), 4);
    const qsizetype half = packet.size() / 2;
    capture->start();
    // Both halves of packet 5 are held back, since the arrival of another id is what shows the
    // packet to be complete.
    central->sendAudio(omiOpusNotification(5, packet.left(half), 0));
    central->sendAudio(omiOpusNotification(5, packet.mid(half), 1));
    EXPECT_TRUE(capture->liveSamplesSnapshot().isEmpty()) << "nothing before the next id";
    // These notifications start with 6 but are too short to count as the next packet, so packet 5
    // stays open.
    central->sendAudio(omiBytes({6}));
    central->sendAudio(omiBytes({6, 0}));
    EXPECT_TRUE(capture->liveSamplesSnapshot().isEmpty()) << "short notifications change nothing";
    central->sendAudio(omiOpusNotification(6, encoder.next()));
    const QList<float> live = capture->liveSamplesSnapshot();
    // The 320 samples are packet 5 alone; packet 6 is now the one held open.
    ASSERT_EQ(live.size(), 320);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_GT(levels.front(), 0.5f) << "a half-scale tone is about -9 dBFS";
    EXPECT_EQ(capture->stop().has_value(), true);
}

TEST_F(OmiAudioCaptureTest, AnUndecodablePacketLogsAndYieldsNothing)
{
    LogCapture log("com.quillstead.omi");
    capture->start();
    // Packet 1 reaches the decoder when id 2 arrives, and packet 2 is still waiting at stop(). The
    // failed decode adds no samples, so the recording counts as empty.
    central->sendAudio(omiOpusNotification(1, QByteArray()));
    central->sendAudio(omiOpusNotification(2, QByteArray()));
    EXPECT_TRUE(levels.isEmpty());
    bool logged = false;
    for (const auto &line : log.lines())
        logged |= line.type == QtCriticalMsg && line.message.startsWith(QStringLiteral("audio: opus decode err="));
    EXPECT_TRUE(logged);
    EXPECT_EQ(capture->stop(), std::nullopt);
}

// The wearable end to end: the button starts a turn, Opus frames stream in fragments, the button ends it;
// the recording is 16 kHz mono with every completed packet, live samples and levels arrive on the way.
TEST_F(OmiAudioCaptureTest, AButtonTurnOfOpusFramesBecomesASixteenKilohertzRecording)
{
    OmiVoiceCoordinator voice(*service, clock);
    std::optional<QString> recording;
    voice.onPress = [this] { capture->start(); };
    voice.onRelease = [this, &recording] { recording = capture->stop(); };
    // This replaces the fixture's callback, so it has to go on filling the level list itself.
    // During a turn, a level at or above the floor arms the silence timer.
    capture->onLevel = [this, &voice](float level) {
        levels.append(level);
        if (voice.isCapturing() && level >= OmiVoiceCoordinator::silenceFloor)
            voice.armSilenceTimer();
    };

    // Byte 4 is the press and byte 5 the release. The coordinator's callbacks run start() and
    // stop(), so the test calls neither directly.
    central->pressButton(4);
    ASSERT_TRUE(capture->isCapturing());
    ToneEncoder encoder;
    constexpr int packets = 50; // one second
    for (quint16 id = 0; id < packets; ++id) {
        const QByteArray packet = encoder.next();
        const qsizetype cut = packet.size() / 3;
        central->sendAudio(omiOpusNotification(id, packet.left(cut), 0));
        central->sendAudio(omiOpusNotification(id, packet.mid(cut), 1));
    }
    clock.advance(std::chrono::milliseconds(1000));
    settle();
    central->pressButton(5);
    ASSERT_TRUE(recording);

    const auto wav = WavReader::readFile(*recording);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format.sampleRate, 16000);
    EXPECT_EQ(wav->format.channels, 1);
    // 49 of the 50 packets are decoded, which makes 49 * 320 = 15680 frames, or 0.98 s.
    EXPECT_EQ(wav->frames(), (packets - 1) * 320) << "the packet in progress at the end is never decoded";
    EXPECT_EQ(capture->liveSamplesSnapshot().size(), (packets - 1) * 320);
    EXPECT_EQ(levels.size(), packets - 1);
    // The first two levels are left out because Opus output lags its input, so the start of the
    // tone can come out quieter.
    for (float level : levels.mid(2))
        EXPECT_GT(level, OmiVoiceCoordinator::silenceFloor);
    OmiAudioCapture::discard(*recording);
}

#endif

} // namespace
