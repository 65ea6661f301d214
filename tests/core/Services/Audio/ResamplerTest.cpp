/*
 * Feeds generated sine tones through a Resampler and measures what comes out at 16 kHz mono.
 * tone() builds interleaved input, run() pushes it through process() in pieces and then flush(),
 * and rms() and zeroCrossings() judge level and pitch without comparing single samples. One
 * Resampler serves one stream, since it may hold samples back between calls, so the tests build a
 * new one for each run.
 */
#include "core/Services/Audio/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillstead;

namespace {

// The same value goes into all channels of a frame, so a mix to mono by averaging keeps the
// amplitude, while a plain sum of two channels would double it.
QList<float> tone(double hz, int rate, int channels, double seconds, float amplitude = 0.5f)
{
    QList<float> out;
    const int frames = int(rate * seconds);
    for (int f = 0; f < frames; ++f) {
        const float v = amplitude * float(std::sin(2 * M_PI * hz * f / rate));
        for (int c = 0; c < channels; ++c)
            out.append(v);
    }
    return out;
}

// Leaves out skip samples at both ends, where the filter is still filling or running dry. Gives 0
// if nothing remains between them.
double rms(const QList<float> &samples, qsizetype skip)
{
    double sum = 0;
    qsizetype n = 0;
    for (qsizetype i = skip; i < samples.size() - skip; ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Counts sign changes between neighbours, with zero taken as positive: -0.1, 0, 0.2 is one
// crossing.
int zeroCrossings(const QList<float> &samples, qsizetype skip)
{
    int count = 0;
    for (qsizetype i = skip + 1; i < samples.size() - skip; ++i)
        count += (samples[i - 1] < 0) != (samples[i] < 0);
    return count;
}

QList<float> run(Resampler &resampler, const QList<float> &input, int channels, qsizetype chunkFrames)
{
    QList<float> out;
    const qsizetype frames = input.size() / channels;
    for (qsizetype at = 0; at < frames; at += chunkFrames)
        out += resampler.process(input.constData() + at * channels, std::min(chunkFrames, frames - at));
    out += resampler.flush();
    return out;
}

} // namespace

TEST(Resampler, KeepsAToneAtEveryInputRate)
{
    const struct
    {
        const char *name;
        int rate, channels;
    } rows[] = {
        {"48kStereo", 48000, 2},   {"44k1Mono", 44100, 1}, {"8kMono", 8000, 1},
        {"22k05Stereo", 22050, 2}, {"96kMono", 96000, 1},
    };
    for (const auto &row : rows) {
        Resampler resampler(row.rate, row.channels);
        const QList<float> out = run(resampler, tone(440, row.rate, row.channels, 1.0), row.channels, 1024);
        EXPECT_NEAR(double(out.size()), 16000, 2) << row.name;
        // 440 Hz crosses zero 880 times a second; the level of a 0.5 sine is 0.354.
        EXPECT_NEAR(zeroCrossings(out, 200), 880 * (16000 - 400) / 16000.0, 4) << row.name;
        EXPECT_NEAR(rms(out, 200), 0.3536, 0.01) << row.name;
    }
}

TEST(Resampler, RemovesWhatSixteenKilohertzCannotHold)
{
    // A 10 kHz tone would fold back to 6 kHz without the low-pass.
    Resampler resampler(48000, 1);
    const QList<float> out = run(resampler, tone(10000, 48000, 1, 0.5), 1, 1024);
    EXPECT_LT(rms(out, 200), 0.01);
}

TEST(Resampler, TheCutOfTheInputDoesNotChangeTheOutput)
{
    const QList<float> input = tone(300, 44100, 2, 0.3);
    Resampler whole(44100, 2);
    // input.size() counts samples, twice the frames here, so run() clamps it and hands over the
    // whole input in one call.
    const QList<float> once = run(whole, input, 2, input.size());
    for (qsizetype chunk : {1, 7, 512, 1023}) {
        Resampler pieces(44100, 2);
        const QList<float> cut = run(pieces, input, 2, chunk);
        ASSERT_EQ(cut.size(), once.size()) << chunk;
        for (qsizetype i = 0; i < cut.size(); ++i)
            ASSERT_NEAR(cut[i], once[i], 1e-6) << chunk << " at " << i;
    }
}

TEST(Resampler, SixteenKilohertzMonoPassesThroughUnchanged)
{
    Resampler resampler(16000, 1);
    const QList<float> input{0.1f, -0.2f, 0.3f};
    EXPECT_TRUE(resampler.isPassThrough());
    EXPECT_EQ(resampler.process(input), input);
    EXPECT_TRUE(resampler.flush().isEmpty());
}
