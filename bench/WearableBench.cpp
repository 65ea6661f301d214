// The wearable's audio path per 20 ms Opus packet, each arriving in two notifications: the service's
// value report and send, reassembly, the decode, the WAV file and live-buffer appends and the level,
// against opus_decode_float alone on the same packets. The path should cost at most 1.5 times the bare
// decoder. Skips where the build has no libopus.
#include "app/Services/Omi/OmiAudioCapture.h"
#include "app/Services/Omi/OmiBluetoothService.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Config/Defaults.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if QUILLSTEAD_HAVE_OPUS
#include <opus.h>
#endif

using namespace quillstead;

namespace {

#if QUILLSTEAD_HAVE_OPUS

constexpr int packetCount = 500; // 10 s

// Ten seconds of a voice-like signal (two tones and a little noise, with a syllable envelope) as the
// device sends it: 16 kHz mono, 320 frames per packet.
const std::vector<QByteArray> &packets()
{
    static const std::vector<QByteArray> encoded = [] {
        std::vector<QByteArray> out;
        int error = 0;
        OpusEncoder *encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
        unsigned seed = 1;
        float pcm[320];
        unsigned char bytes[1500];
        for (int p = 0; p < packetCount; ++p) {
            for (int i = 0; i < 320; ++i) {
                const double t = double(p * 320 + i) / 16000.0;
                seed = seed * 1103515245u + 12345u;
                const double noise = (double((seed >> 16) & 0x7fff) / 32768.0 - 0.5) * 0.02;
                const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
                pcm[i] = float(envelope * (0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 1250 * t))
                               + noise);
            }
            const int n = opus_encode_float(encoder, pcm, 320, bytes, sizeof bytes);
            out.emplace_back(reinterpret_cast<const char *>(bytes), n);
        }
        opus_encoder_destroy(encoder);
        return out;
    }();
    return encoded;
}

// Each packet as two notifications with its id; the ids run on, so every packet completes the one before.
std::vector<QByteArray> notifications()
{
    std::vector<QByteArray> out;
    quint16 id = 0;
    for (const QByteArray &packet : packets()) {
        const qsizetype cut = packet.size() / 2;
        for (const QByteArray &part : {packet.left(cut), packet.mid(cut)}) {
            QByteArray n;
            n.append(char(id & 0xff)).append(char(id >> 8)).append(char(0)).append(part);
            out.push_back(n);
        }
        ++id;
    }
    return out;
}

void BM_WearablePacketPath(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingsFolder::setParentForTesting(dir.path());
    Defaults defaults(dir.filePath(QStringLiteral("Quillstead.conf")));
    OmiBluetoothService service(defaults, Clock::shared(), nullptr);
    service.handleValue(OmiGatt::audioService(), OmiGatt::audioCodec(), QByteArray(1, char(20)), std::nullopt);
    OmiAudioCapture capture(service);
    int levels = 0;
    capture.onLevel = [&levels](float) { ++levels; };
    const std::vector<QByteArray> frames = notifications();

    capture.start();
    size_t at = 0;
    int sinceRestart = 0;
    for (auto _ : state) {
        // Two notifications make one packet (the second id's first half completes the first).
        service.handleValue(OmiGatt::audioService(), OmiGatt::audioDataStream(), frames[at], std::nullopt);
        service.handleValue(OmiGatt::audioService(), OmiGatt::audioDataStream(), frames[at + 1], std::nullopt);
        at = (at + 2) % frames.size();
        if (++sinceRestart == 3000) { // a minute of audio per file, as a long turn would be
            state.PauseTiming();
            if (const std::optional<QString> file = capture.stop())
                OmiAudioCapture::discard(*file);
            capture.start();
            sinceRestart = 0;
            state.ResumeTiming();
        }
    }
    if (const std::optional<QString> file = capture.stop())
        OmiAudioCapture::discard(*file);
    RecordingsFolder::setParentForTesting({});
    state.SetItemsProcessed(state.iterations());
    state.counters["levels"] = double(levels);
}
BENCHMARK(BM_WearablePacketPath)->Unit(benchmark::kMicrosecond);

void BM_WearableOpusDecodeFloor(benchmark::State &state)
{
    int error = 0;
    OpusDecoder *decoder = opus_decoder_create(16000, 1, &error);
    const std::vector<QByteArray> &encoded = packets();
    float pcm[320];
    size_t at = 0;
    for (auto _ : state) {
        const QByteArray &packet = encoded[at];
        const int n = opus_decode_float(decoder, reinterpret_cast<const unsigned char *>(packet.constData()),
                                        opus_int32(packet.size()), pcm, 320, 0);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(pcm[0]);
        at = (at + 1) % encoded.size();
    }
    opus_decoder_destroy(decoder);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WearableOpusDecodeFloor)->Unit(benchmark::kMicrosecond);

#else

void BM_WearablePacketPath(benchmark::State &state)
{
    state.SkipWithError("built without libopus");
}
BENCHMARK(BM_WearablePacketPath);

#endif

} // namespace
