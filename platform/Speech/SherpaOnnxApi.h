#pragma once

// The part of sherpa-onnx 1.13.4's C API that this program uses, declared here: the npm pack carries
// the library without its header, and the library is opened with dlopen, never linked.
//
// A configuration below is the leading part of the library's struct of the same name, as far as the
// last field we set. It is written at the start of a zeroed 8 KiB block (ConfigBlock) and the block
// is what the library reads, so every field we leave undeclared reads as zero, which the library
// takes as "use the default". The offsets are those of 1.13.4's c-api.h on x86-64 (asserted below);
// a test also has the installed library print a configuration back.

#include <cstddef>
#include <cstdint>
#include <new>

namespace quillstead::sherpa {

inline constexpr char version[] = "1.13.4";

// SherpaOnnxOfflineWhisperModelConfig, whole.
struct OfflineWhisperModelConfig
{
    const char *encoder;
    const char *decoder;
    const char *language;
    const char *task;
    int32_t tail_paddings;
    int32_t enable_token_timestamps;
    int32_t enable_segment_timestamps;
};
static_assert(sizeof(OfflineWhisperModelConfig) == 48);

// SherpaOnnxOfflineRecognizerConfig: feat_config, then model_config up to provider.
struct OfflineRecognizerConfig
{
    int32_t sample_rate; // feat_config
    int32_t feature_dim;
    const char *transducer[3]; // model_config: encoder, decoder, joiner
    const char *paraformer_model;
    const char *nemo_ctc_model;
    OfflineWhisperModelConfig whisper;
    const char *tdnn_model;
    const char *tokens;
    int32_t num_threads;
    int32_t debug;
    const char *provider;
};
static_assert(offsetof(OfflineRecognizerConfig, feature_dim) == 4);
static_assert(offsetof(OfflineRecognizerConfig, whisper.encoder) == 48);
static_assert(offsetof(OfflineRecognizerConfig, whisper.decoder) == 56);
static_assert(offsetof(OfflineRecognizerConfig, whisper.language) == 64);
static_assert(offsetof(OfflineRecognizerConfig, whisper.task) == 72);
static_assert(offsetof(OfflineRecognizerConfig, whisper.tail_paddings) == 80);
static_assert(offsetof(OfflineRecognizerConfig, tdnn_model) == 96);
static_assert(offsetof(OfflineRecognizerConfig, tokens) == 104);
static_assert(offsetof(OfflineRecognizerConfig, num_threads) == 112);
static_assert(offsetof(OfflineRecognizerConfig, debug) == 116);
static_assert(offsetof(OfflineRecognizerConfig, provider) == 120);

// SherpaOnnxOfflineRecognizerResult: only the text is read.
struct OfflineRecognizerResult
{
    const char *text;
};

// SherpaOnnxSileroVadModelConfig, whole: its size (padded to 32) places the fields after it.
struct SileroVadModelConfig
{
    const char *model;
    float threshold;
    float min_silence_duration;
    float min_speech_duration;
    int32_t window_size;
    float max_speech_duration;
};
static_assert(sizeof(SileroVadModelConfig) == 32);

// SherpaOnnxVadModelConfig: silero_vad, then the common fields up to debug.
struct VadModelConfig
{
    SileroVadModelConfig silero_vad;
    int32_t sample_rate;
    int32_t num_threads;
    const char *provider;
    int32_t debug;
};
static_assert(offsetof(VadModelConfig, silero_vad.threshold) == 8);
static_assert(offsetof(VadModelConfig, silero_vad.min_speech_duration) == 16);
static_assert(offsetof(VadModelConfig, silero_vad.window_size) == 20);
static_assert(offsetof(VadModelConfig, silero_vad.max_speech_duration) == 24);
static_assert(offsetof(VadModelConfig, sample_rate) == 32);
static_assert(offsetof(VadModelConfig, num_threads) == 36);
static_assert(offsetof(VadModelConfig, provider) == 40);
static_assert(offsetof(VadModelConfig, debug) == 48);

// A configuration at the start of 8 KiB of zeros, far more than any of the library's structs.
template <typename Config>
class ConfigBlock
{
public:
    static constexpr std::size_t size = 8192;
    static_assert(sizeof(Config) <= size);

    ConfigBlock() { m_config = new (m_bytes) Config{}; }
    Config *operator->() { return m_config; }
    Config &operator*() { return *m_config; }
    const void *data() const { return m_bytes; }

private:
    alignas(std::max_align_t) unsigned char m_bytes[size] = {};
    Config *m_config;
};

struct OfflineRecognizer;
struct OfflineStream;
struct VoiceActivityDetector;

// The functions used, resolved by name ("SherpaOnnx" + the member's name).
struct Api
{
    const char *(*GetVersionStr)();
    const OfflineRecognizer *(*CreateOfflineRecognizer)(const void *config);
    void (*DestroyOfflineRecognizer)(const OfflineRecognizer *);
    const OfflineStream *(*CreateOfflineStream)(const OfflineRecognizer *);
    void (*DestroyOfflineStream)(const OfflineStream *);
    void (*AcceptWaveformOffline)(const OfflineStream *, int32_t sampleRate, const float *samples, int32_t n);
    void (*DecodeOfflineStream)(const OfflineRecognizer *, const OfflineStream *);
    const OfflineRecognizerResult *(*GetOfflineStreamResult)(const OfflineStream *);
    void (*DestroyOfflineRecognizerResult)(const OfflineRecognizerResult *);
    const VoiceActivityDetector *(*CreateVoiceActivityDetector)(const void *config, float bufferSizeInSeconds);
    void (*DestroyVoiceActivityDetector)(const VoiceActivityDetector *);
    void (*VoiceActivityDetectorAcceptWaveform)(const VoiceActivityDetector *, const float *samples, int32_t n);
    int32_t (*VoiceActivityDetectorEmpty)(const VoiceActivityDetector *);
    int32_t (*VoiceActivityDetectorDetected)(const VoiceActivityDetector *);
    void (*VoiceActivityDetectorClear)(const VoiceActivityDetector *);
    void (*VoiceActivityDetectorReset)(const VoiceActivityDetector *);
};

} // namespace quillstead::sherpa
