#pragma once

#include "core/Services/Dictation/OmiDeviceProtocol.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class OmiBluetoothService;
class OpusPacketDecoder;
class WavWriter;

// The wearable's counterpart of the recorder: while a wearable turn is captured, every audio notification
// becomes 16 kHz mono float samples by the announced codec, and each decoded batch goes, in this order,
// to a WAV file ("omi-<UUID>.wav", 0600, in the private recordings folder), to a live buffer of the
// newest 20 s, and as one level to onLevel. One Opus decoder serves the object's whole life. Main thread;
// only the live buffer is read from elsewhere, through liveSamplesSnapshot().
class OmiAudioCapture : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;
    static constexpr int opusFramesPerPacket = 320;
    static constexpr qsizetype maxLiveSamples = 320000;

    explicit OmiAudioCapture(OmiBluetoothService &bluetooth, QObject *parent = nullptr);
    ~OmiAudioCapture() override;

    // Begins a capture: an empty file is made at once. Called while capturing, the previous recording is
    // deleted first rather than left on disk.
    void start();
    // The recording, or nothing when no audio was ever written (the empty file is gone then).
    std::optional<QString> stop();
    static void discard(const QString &audioPath);

    bool isCapturing() const { return static_cast<bool>(m_subscription); }
    QList<float> liveSamplesSnapshot() const;
    // The file of the capture under way.
    std::optional<QString> currentRecordingPath() const { return m_outURL; }

    // The per-notification step the subscription runs (the benchmark calls it directly).
    void handleNotification(const QByteArray &bytes);

    std::function<void(float level)> onLevel;

private:
    std::optional<QByteArray> reassemble(const QByteArray &frame);
    QList<float> decodeOpus(const QByteArray &packet);
    OpusPacketDecoder *ensureOpusDecoder();
    void writeToFile(const QList<float> &samples);
    void appendLive(const QList<float> &samples);
    void emitLevel(const QList<float> &samples);

    OmiBluetoothService &m_bluetooth;
    QMetaObject::Connection m_subscription;
    std::unique_ptr<WavWriter> m_outFile;
    std::optional<QString> m_outURL;
    mutable QMutex m_liveSamplesLock;
    QList<float> m_liveSamples;
    OmiOpusReassembler m_reassembler;
    std::unique_ptr<OpusPacketDecoder> m_opusDecoder;
};

} // namespace quillstead
