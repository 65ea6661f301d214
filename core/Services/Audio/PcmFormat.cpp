/*
 * Converts raw little-endian PCM bytes to floats between -1 and 1, turns floats back into 16-bit
 * samples, and measures how loud a buffer is. toFloat() and firstChannel() take their frame size
 * from PcmFormat and read each sample through sampleAt(). The functions keep no state, so they can
 * be called in any order.
 */
#include "core/Services/Audio/PcmFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillstead {

// An encoding outside the enum gives 0, which makes bytesPerFrame() 0 and the two byte readers
// below return an empty list.
int PcmFormat::bytesPerSample() const
{
    switch (encoding) {
    case Encoding::uint8:
        return 1;
    case Encoding::int16:
        return 2;
    case Encoding::int24:
        return 3;
    case Encoding::int32:
    case Encoding::float32:
        return 4;
    }
    return 0;
}

QString PcmFormat::description() const
{
    // Indexed by the enum's value, so the order must match Encoding.
    static const char *const names[] = {"uint8", "int16", "int24", "int32", "float32"};
    return QStringLiteral("%1 Hz, %2 ch, %3").arg(sampleRate).arg(channels).arg(QLatin1String(names[int(encoding)]));
}

PcmFormat PcmFormat::speech()
{
    return {16000, 1, Encoding::float32};
}

namespace PcmSamples {

namespace {

float sampleAt(const uchar *p, PcmFormat::Encoding encoding)
{
    switch (encoding) {
    case PcmFormat::Encoding::uint8:
        // Unsigned 8-bit audio has its silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        return (float(p[0]) - 128.0f) / 128.0f;
    case PcmFormat::Encoding::int16:
        return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
    case PcmFormat::Encoding::int24: {
        qint32 v = qint32(p[0]) | (qint32(p[1]) << 8) | (qint32(p[2]) << 16);
        // Bit 23 is the sign and has to fill the top byte: the bytes FF FF FF read as 16777215 and
        // become -1 here.
        if (v & 0x800000)
            v |= ~0xFFFFFF;
        return float(v) / 8388608.0f;
    }
    case PcmFormat::Encoding::int32:
        return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
    case PcmFormat::Encoding::float32: {
        const quint32 bits = qFromLittleEndian<quint32>(p);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // A NaN or infinity from a broken file would poison every sum downstream.
        return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    }
    return 0.0f;
}

} // namespace

QList<float> toFloat(const QByteArray &bytes, const PcmFormat &format)
{
    QList<float> out;
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0)
        return out;
    // Ten bytes of stereo int16 hold 2 frames of 4 bytes, so 4 samples come out and 2 bytes are
    // dropped.
    const qsizetype frames = bytes.size() / frameBytes;
    out.resize(frames * format.channels);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const int step = format.bytesPerSample();
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = sampleAt(p + i * step, format.encoding);
    return out;
}

QList<float> firstChannel(const QByteArray &bytes, const PcmFormat &format)
{
    QList<float> out;
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0)
        return out;
    const qsizetype frames = bytes.size() / frameBytes;
    out.resize(frames);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < frames; ++i)
        out[i] = sampleAt(p + i * frameBytes, format.encoding);
    return out;
}

QByteArray toInt16(const QList<float> &samples)
{
    QByteArray out(samples.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps 1.0 within qint16, where 32768 would not fit; sampleAt() reads it
        // back as 32767 / 32768, just under 1.
        qToLittleEndian<qint16>(qint16(std::lround(v * 32767.0f)), p + 2 * i);
    }
    return out;
}

} // namespace PcmSamples

namespace InputLevel {

float fromSamples(const float *samples, qsizetype count)
{
    // The floor keeps log10 away from 0; it equals -120 dB, which the clamp below turns into level
    // 0.
    double rms = 0.000001;
    if (count > 0) {
        double sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += double(samples[i]) * double(samples[i]);
        rms = std::max(std::sqrt(sum / double(count)), 0.000001);
    }
    // An rms of 0.1 is -20 dB, so the level is 30 / 50 = 0.6.
    const double level = (20.0 * std::log10(rms) + 50.0) / 50.0;
    return float(std::clamp(level, 0.0, 1.0));
}

} // namespace InputLevel

} // namespace quillstead
