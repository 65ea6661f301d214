#pragma once

#include "core/Services/Audio/PcmFormat.h"

#include <QList>

namespace quillstead {

// Turns captured audio of any rate and channel count into 16 kHz mono float, buffer by buffer:
// channels are averaged, then a Hann-windowed sinc filter, low-passed below the lower of the two
// Nyquist frequencies, interpolates each output sample. State carries across buffers, so cutting the
// input anywhere gives the same samples; the last few milliseconds wait for the next buffer or flush().
class Resampler
{
public:
    explicit Resampler(int inputRate, int channels, int outputRate = 16000);

    // Interleaved float frames in; whatever output is complete comes back.
    QList<float> process(const float *interleaved, qsizetype frames);
    QList<float> process(const QList<float> &interleaved)
    {
        return process(interleaved.constData(), interleaved.size() / m_channels);
    }
    // The held tail, as if silence followed.
    QList<float> flush();

    // Rates that match and one channel pass through unchanged, with no delay.
    bool isPassThrough() const { return m_passThrough; }

    // A whole buffer at once (a file): process() then flush().
    static QList<float> toSpeech(const QByteArray &bytes, const PcmFormat &format);

private:
    QList<float> drain(bool final);
    float kernel(double distance) const;

    int m_channels;
    double m_step;   // input samples per output sample
    double m_cutoff; // of the input's Nyquist frequency
    int m_halfWidth; // input samples on each side of an output sample
    bool m_passThrough;
    QList<float> m_mono;    // input not yet fully used, starting at m_monoStart
    qint64 m_monoStart = 0; // absolute index of m_mono[0]
    qint64 m_inputCount = 0;
    qint64 m_nextOutput = 0;
};

} // namespace quillstead
