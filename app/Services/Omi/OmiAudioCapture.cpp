/*
 * Turns audio notifications from the wearable into float samples and hands each batch to a WAV
 * file, a live buffer and a level callback. start() subscribes handleNotification to the Bluetooth
 * service and stop() ends the subscription and gives the file's path to the caller. Opus fragments
 * are first joined into packets, while PCM8 is converted directly. The WAV writer is opened by the
 * first decoded batch, and stop() relies on this to tell a recording from an empty file.
 */
#include "app/Services/Omi/OmiAudioCapture.h"

#include "app/Services/Omi/OmiBluetoothService.h"
#include "core/Services/Audio/PcmFormat.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Audio/WavFile.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Audio/OpusPacketDecoder.h"

#include <QFile>
#include <QMutexLocker>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quillstead {

OmiAudioCapture::OmiAudioCapture(OmiBluetoothService &bluetooth, QObject *parent)
    : QObject(parent)
    , m_bluetooth(bluetooth)
{
}

// Defined here because the unique_ptr members need WavWriter and OpusPacketDecoder as complete
// types when they are destroyed.
OmiAudioCapture::~OmiAudioCapture()
{
    disconnect(m_subscription);
}

void OmiAudioCapture::start()
{
    qCInfo(Log::omi, "audio: start (codec=%u)", unsigned(m_bluetooth.audioCodec()));
    {
        QMutexLocker lock(&m_liveSamplesLock);
        m_liveSamples.resize(0); // keeps its storage
    }
    // Fragments left from an earlier capture must not be joined to the first packet of this one.
    m_reassembler.reset();
    // A recording still open here would be abandoned on disk: nobody holds its path any more.
    if (m_outURL) {
        m_outFile.reset();
        QFile::remove(*m_outURL);
        qCInfo(Log::omi, "audio: start while capturing; previous recording deleted");
    }
    m_outFile.reset();
    m_outURL.reset();
    const QString path = RecordingsFolder::newRecordingPath(QStringLiteral("omi-"));
    // With no path the capture still runs: live samples and levels are delivered, writeToFile does
    // nothing and stop() returns no recording.
    if (!path.isEmpty()) {
        m_outURL = path;
        // Passing the mode at creation means the file never exists with wider permissions. The
        // descriptor is closed at once, since WavWriter later opens the file by path.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // Without this a second start() would leave two connections, and each notification would be
    // processed twice.
    disconnect(m_subscription);
    m_subscription
        = connect(&m_bluetooth, &OmiBluetoothService::audioFrame, this, &OmiAudioCapture::handleNotification);
}

std::optional<QString> OmiAudioCapture::stop()
{
    // Noted before the writer is reset, since it decides whether the path is returned or the empty
    // file deleted. A failed close is only logged, and the path is still returned.
    const bool opened = static_cast<bool>(m_outFile);
    qCInfo(Log::omi, "audio: stop (file=%s)", opened ? "true" : "false");
    disconnect(m_subscription);
    m_subscription = {};
    const std::optional<QString> url = std::exchange(m_outURL, std::nullopt);
    if (m_outFile && !m_outFile->close())
        qCCritical(Log::omi, "audio: closing the recording failed; its sizes may be wrong");
    m_outFile.reset();
    if (opened)
        return url;
    if (url)
        QFile::remove(*url);
    return std::nullopt;
}

void OmiAudioCapture::discard(const QString &audioPath)
{
    QFile::remove(audioPath);
}

QList<float> OmiAudioCapture::liveSamplesSnapshot() const
{
    QMutexLocker lock(&m_liveSamplesLock);
    // The buffer may hold up to twice the window, so older samples are cut off here: of 500000
    // stored, the first 180000 are dropped and the newest 320000, 20 s at 16 kHz, are returned.
    const qsizetype excess = m_liveSamples.size() - maxLiveSamples;
    return excess > 0 ? m_liveSamples.sliced(excess) : m_liveSamples;
}

void OmiAudioCapture::handleNotification(const QByteArray &bytes)
{
    QList<float> samples;
    switch (m_bluetooth.audioCodec()) {
    case OmiAudioCodec::pcm8:
        samples = OmiPcm8::samples(bytes);
        break;
    case OmiAudioCodec::opus:
    case OmiAudioCodec::opusFS320:
        // A fragment that does not complete a packet gives no samples, so the function returns
        // below without touching the file, buffer or level.
        if (const std::optional<QByteArray> packet = reassemble(bytes))
            samples = decodeOpus(*packet);
        break;
    case OmiAudioCodec::unknown:
        break;
    }
    if (samples.isEmpty())
        return;
    writeToFile(samples);
    appendLive(samples);
    emitLevel(samples);
}

std::optional<QByteArray> OmiAudioCapture::reassemble(const QByteArray &frame)
{
    return m_reassembler.reassemble(frame);
}

OpusPacketDecoder *OmiAudioCapture::ensureOpusDecoder()
{
    // Created on the first packet that needs it and kept across captures; start() does not reset
    // it.
    if (m_opusDecoder)
        return m_opusDecoder.get();
    // A failure is not remembered: the next packet tries again.
    QString error;
    m_opusDecoder = OpusPacketDecoder::create(sampleRate, 1, &error);
    if (!m_opusDecoder) {
        qCCritical(Log::omi, "audio: Opus decoder init failed: %s", qUtf8Printable(error));
        return nullptr;
    }
    qCInfo(Log::omi, "audio: opus decoder ready (16k mono, 320 samples/frame)");
    return m_opusDecoder.get();
}

QList<float> OmiAudioCapture::decodeOpus(const QByteArray &packet)
{
    OpusPacketDecoder *decoder = ensureOpusDecoder();
    if (!decoder)
        return {};
    QString error;
    // One packet holds up to 320 samples, 20 ms at 16 kHz. An error is logged, and whatever
    // samples came back are still passed on.
    QList<float> samples = decoder->decode(packet, opusFramesPerPacket, &error);
    if (!error.isEmpty())
        qCCritical(Log::omi, "audio: opus decode err=%s", qUtf8Printable(error));
    return samples;
}

void OmiAudioCapture::writeToFile(const QList<float> &samples)
{
    if (!m_outURL)
        return;
    // Opened only once there are samples, so a set m_outFile means that audio arrived. The samples
    // are then handed over as raw bytes without a copy.
    if (!m_outFile) {
        QString error;
        m_outFile = WavWriter::create(*m_outURL, PcmFormat::speech(), &error);
        if (!m_outFile) {
            // This batch is dropped; the next one tries again.
            qCCritical(Log::omi, "audio: recording file init failed: %s", qUtf8Printable(error));
            return;
        }
    }
    // A write error is ignored: the turn still has its live samples.
    m_outFile->append(QByteArray::fromRawData(reinterpret_cast<const char *>(samples.constData()),
                                              samples.size() * qsizetype(sizeof(float))));
}

void OmiAudioCapture::appendLive(const QList<float> &samples)
{
    // The lock guards against liveSamplesSnapshot() on another thread. With batches of 320, the
    // trim runs when 640000 grows to 640320: it removes 320320, leaves 320000, and is not due
    // again for about 1000 packets.
    QMutexLocker lock(&m_liveSamplesLock);
    m_liveSamples.append(samples);
    // Trimmed in bulk once twice the window has gathered, so a packet costs no 1 MB move; readers see the
    // newest maxLiveSamples only.
    if (m_liveSamples.size() > 2 * maxLiveSamples)
        m_liveSamples.remove(0, m_liveSamples.size() - maxLiveSamples);
}

void OmiAudioCapture::emitLevel(const QList<float> &samples)
{
    // Calling an empty std::function would throw. The buffer lock is already released here, so the
    // callback may take a snapshot without deadlocking.
    if (onLevel)
        onLevel(InputLevel::fromSamples(samples.constData(), samples.size()));
}

} // namespace quillstead
