#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillstead {

// How the bytes of uncompressed audio are laid out: interleaved frames of `channels` samples.
struct PcmFormat
{
    enum class Encoding { uint8, int16, int24, int32, float32 };

    int sampleRate = 0;
    int channels = 0;
    Encoding encoding = Encoding::int16;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    bool isFloat() const { return encoding == Encoding::float32; }
    // "48000 Hz, 2 ch, int16": what log lines show.
    QString description() const;

    // 16 kHz mono float, the live samples' format.
    static PcmFormat speech();

    bool operator==(const PcmFormat &) const = default;
};

namespace PcmSamples {

// The bytes' whole frames as floats in [-1, 1], still interleaved; a trailing partial frame is left out.
QList<float> toFloat(const QByteArray &bytes, const PcmFormat &format);
// Channel 0 of the bytes' whole frames.
QList<float> firstChannel(const QByteArray &bytes, const PcmFormat &format);
// Floats as 16-bit integers (clipped), the form PocketSphinx and the WAV fixtures use.
QByteArray toInt16(const QList<float> &samples);

} // namespace PcmSamples

// The input level of a buffer on the 0..1 scale: 0 at -50 dBFS and below, 1 at 0 dBFS, linear in
// decibels between, from the root mean square of the samples (0 samples give 0).
namespace InputLevel {
float fromSamples(const float *samples, qsizetype count);
}

} // namespace quillstead
