/*
 * Resamples a stream by placing each output sample at an absolute input position and summing the
 * mono input around it, weighted by kernel(). process() mixes to mono and queues the input,
 * drain() emits what the queue can complete and then trims it, and flush() emits the rest, so it
 * comes last. Equal rates skip the queue and return the mono mix directly.
 */
#include "core/Services/Audio/Resampler.h"

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {
constexpr int zeroCrossings = 8;
}

// The initialisers build on each other in declaration order. From 48000 to 16000 the step is 3,
// the cutoff 0.95 / 3 = 0.317 and the half width ceil(8 / 0.317) = 26; when upsampling the cutoff
// stays at 0.95.
Resampler::Resampler(int inputRate, int channels, int outputRate)
    : m_channels(std::max(channels, 1))
    , m_step(double(std::max(inputRate, 1)) / double(std::max(outputRate, 1)))
    , m_cutoff(std::min(1.0, 1.0 / m_step) * 0.95)
    , m_halfWidth(int(std::ceil(zeroCrossings / m_cutoff)))
    , m_passThrough(inputRate == outputRate)
{
}

float Resampler::kernel(double distance) const
{
    const double x = distance * m_cutoff;
    const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
    const double window = 0.5 + 0.5 * std::cos(M_PI * distance / (m_halfWidth + 1));
    // The factor m_cutoff keeps the sum of the weights near 1, so a steady input keeps its level.
    return float(m_cutoff * sinc * window);
}

QList<float> Resampler::process(const float *interleaved, qsizetype frames)
{
    if (frames <= 0)
        return {};
    QList<float> mono(frames);
    if (m_channels == 1) {
        std::copy(interleaved, interleaved + frames, mono.begin());
    } else {
        for (qsizetype f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < m_channels; ++c)
                sum += interleaved[f * m_channels + c];
            mono[f] = sum / float(m_channels);
        }
    }
    if (m_passThrough)
        return mono;
    m_mono.append(mono);
    m_inputCount += frames;
    return drain(false);
}

QList<float> Resampler::flush()
{
    if (m_passThrough)
        return {};
    return drain(true);
}

QList<float> Resampler::drain(bool final)
{
    QList<float> out;
    while (true) {
        // Worked out afresh from the output counter, so rounding errors do not add up over a long
        // stream.
        const double centre = double(m_nextOutput) * m_step;
        // Until the flush an output needs its whole right side: from 48000 to 16000, output 0
        // reads up to input 26 and so waits for 27 frames.
        if (final) {
            if (centre >= double(m_inputCount))
                break;
        } else if (std::floor(centre) + m_halfWidth >= double(m_inputCount)) {
            break; // needs input that has not arrived
        }
        const qint64 first = qint64(std::floor(centre)) - m_halfWidth + 1;
        const qint64 last = qint64(std::floor(centre)) + m_halfWidth;
        double sum = 0;
        // Positions before the stream's start or past its end add nothing, which treats them as
        // silence.
        for (qint64 i = std::max(first, m_monoStart); i <= last && i < m_inputCount; ++i)
            sum += double(m_mono[i - m_monoStart]) * kernel(centre - double(i));
        out.append(float(std::clamp(sum, -1.0, 1.0)));
        ++m_nextOutput;
    }
    // Keep only what the next output sample can still reach.
    const qint64 keepFrom = qint64(std::floor(double(m_nextOutput) * m_step)) - m_halfWidth;
    if (keepFrom > m_monoStart) {
        const qint64 drop = std::min<qint64>(keepFrom - m_monoStart, m_mono.size());
        m_mono.remove(0, drop);
        // Moves with the removal, so m_mono[i - m_monoStart] still names input i.
        m_monoStart += drop;
    }
    return out;
}

QList<float> Resampler::toSpeech(const QByteArray &bytes, const PcmFormat &format)
{
    const QList<float> samples = PcmSamples::toFloat(bytes, format);
    Resampler resampler(format.sampleRate, format.channels, 16000);
    QList<float> out = resampler.process(samples.constData(), samples.size() / std::max(format.channels, 1));
    out.append(resampler.flush());
    return out;
}

} // namespace quillstead
