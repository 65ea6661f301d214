// Transcribing a 15 s recording through the service (file read, resampling, the serial gate, a
// pool thread) against the same PocketSphinx decoder fed the same samples directly; the service
// should cost at most 1.2 times the bare decoder. Likewise the speech detector (chunking, padding, its
// worker thread) against sherpa-onnx's own detector fed the same 512-sample windows; both skip where
// sherpa-onnx is not installed.
#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/SpeechModels.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Speech/PocketSphinxRuntime.h"
#include "platform/Speech/SherpaOnnxApi.h"
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxRuntime.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

#if QUILLSTEAD_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#endif

using namespace quillstead;

namespace {

// The whole process's CPU time: the service decodes on a pool thread, which the benchmark's own CPU
// figure (the calling thread's) does not see; on a loaded machine wall time says little.
double processCpuSeconds()
{
    // Seconds and nanoseconds are joined into one number: 2 s and 500,000,000 ns give 2.5. Only
    // the difference of two readings is of use here.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Take startCpu right before the timed loop and call this right after it, since any work in
// between, on whatever thread, is counted too. The total is divided by the passes: 6 s over 5
// passes shows as 1.2.
void reportProcessCpu(benchmark::State &state, double startCpu)
{
    state.counters["process_cpu_s"]
        = benchmark::Counter(processCpuSeconds() - startCpu, benchmark::Counter::kAvgIterations);
}

// True only if the program started, ended within 60 seconds, did not crash and returned 0. On a
// timeout the QProcess destructor kills the program that is still running.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 15 s of 16 kHz mono speech: an espeak-ng paragraph cut or padded to length. Empty without the tools.
const QString &fifteenSecondRecording()
{
    // Static, so the folder and the recording in it last until the process exits and every
    // benchmark can use the same file. It must stand before the path, whose initializer writes
    // into it.
    static QTemporaryDir dir;
    // Runs once per process. A failure is remembered as well: the empty path is returned on each
    // later call, and callers skip on it.
    static const QString path = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            return QString();
        const QString raw = dir.filePath(QStringLiteral("raw.wav"));
        const QString out = dir.filePath(QStringLiteral("fifteen.wav"));
        const QString text
            = QStringLiteral("what time is it now. please open the door. the weather today is sunny and warm. "
                             "call my mother tomorrow morning and send a message to the team about the budget review.");
        if (!run(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), raw, text}))
            return QString();
        // Padding comes before trimming, so any input ends up at exactly 15 s. A 9 s paragraph
        // becomes 24 s with the added silence and is cut to 15; a 20 s one becomes 35 s and is cut
        // to 15.
        if (!run(QStringLiteral("sox"),
                 {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                  QStringLiteral("-b"), QStringLiteral("16"), out, QStringLiteral("pad"), QStringLiteral("0"),
                  QStringLiteral("15"), QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("15")}))
            return QString();
        return out;
    }();
    return path;
}

// Turns any exception into false, so that waitFor yields a plain result. The path is taken by
// value and lives in the coroutine's frame; the service is only referenced and must outlive the
// task.
QCoro::Task<bool> transcribeOnce(TranscriptionService &service, QString path)
{
    try {
        co_await service.transcribe(path);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

void BM_TranscribeFile_Service(benchmark::State &state)
{
    const QString path = fifteenSecondRecording();
    std::unique_ptr<SpeechRuntime> pocketSphinx = makePocketSphinxRuntime();
    if (path.isEmpty() || pocketSphinx->unavailableReason()) {
        state.SkipWithError("skipped: espeak-ng, sox or PocketSphinx missing");
        return;
    }
    // Settings and models live in a temporary folder, removed at the end. Objects are declared in
    // order of dependence, runtimes, then models, then service, so that each is destroyed before
    // what it was built on.
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("d.conf")));
    // The null runtime stands in for Whisper, which leaves PocketSphinx as the one real decoder
    // given to the models.
    NullSpeechRuntime whisper(QStringLiteral("none"));
    SpeechModels models(dir.filePath(QStringLiteral("models")), whisper, *pocketSphinx);
    TranscriptionService service(defaults, models, Clock::shared());
    if (!QCoro::waitFor(transcribeOnce(service, path))) { // the model load stays out of the figure
        state.SkipWithError("the first pass failed");
        return;
    }
    const double startCpu = processCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(transcribeOnce(service, path)));
    reportProcessCpu(state, startCpu);
}
BENCHMARK(BM_TranscribeFile_Service)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TranscribeFile_BareDecoder(benchmark::State &state)
{
#if QUILLSTEAD_HAVE_POCKETSPHINX
    const QString path = fifteenSecondRecording();
    const auto wav = path.isEmpty() ? std::nullopt : WavReader::readFile(path);
    if (!wav) {
        state.SkipWithError("skipped: espeak-ng or sox missing");
        return;
    }
    // Reading and resampling happen once, ahead of the timed loop. The service is handed the file
    // path on each pass, so those steps belong to the overhead being compared.
    const QByteArray pcm = PcmSamples::toInt16(Resampler::toSpeech(wav->data, wav->format));
    const QByteArray base = QByteArrayLiteral(QUILLSTEAD_POCKETSPHINX_MODELDIR "/en-us");
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (base + "/en-us").constData(), "-lm",
                                   (base + "/en-us.lm.bin").constData(), "-dict",
                                   (base + "/cmudict-en-us.dict").constData(), "-logfn", "/dev/null", nullptr);
    // A null config must not reach ps_init; both failures end in the same skip.
    ps_decoder_t *decoder = config ? ps_init(config) : nullptr;
    if (!decoder) {
        state.SkipWithError("skipped: PocketSphinx model missing");
        return;
    }
    const auto *samples = reinterpret_cast<const int16 *>(pcm.constData());
    // Two bytes make one sample: 15 s at 16,000 per second is 240,000 samples, or 480,000 bytes.
    // The sample pointer looks into pcm, which has to stay unchanged while decoding.
    const size_t count = size_t(pcm.size() / 2);
    const double startCpu = processCpuSeconds();
    for (auto _ : state) {
        ps_start_utt(decoder);
        // Feeds blocks of 4,096 samples. For 240,000 that is 58 full blocks and a last one of
        // 2,432, where the minimum keeps the decoder from reading past the end. The two FALSE
        // flags mean that the search runs as data arrives and that a block is not the whole
        // utterance.
        for (size_t at = 0; at < count; at += 4096)
            ps_process_raw(decoder, samples + at, std::min<size_t>(4096, count - at), FALSE, FALSE);
        // The utterance must be closed before the hypothesis is read, so that the result is the
        // final one, and before the next pass can start a new one.
        ps_end_utt(decoder);
        int32 score = 0;
        benchmark::DoNotOptimize(ps_get_hyp(decoder, &score));
    }
    reportProcessCpu(state, startCpu);
    ps_free(decoder);
    cmd_ln_free_r(config);
#else
    // The benchmark is still registered in such a build and reports itself as skipped.
    state.SkipWithError("skipped: this build has no PocketSphinx");
#endif
}
BENCHMARK(BM_TranscribeFile_BareDecoder)->Unit(benchmark::kMillisecond)->Iterations(5);

// Eight seconds of faint noise: no window is speech, so every one of the 250 is examined.
QList<float> quietRecording()
{
    QList<float> out(8 * 16000);
    quint32 state = 12345;
    for (float &sample : out) {
        // A generator with a fixed seed, so each run and both benchmarks get identical noise. The
        // unsigned 32-bit arithmetic wraps around, which is well defined.
        state = state * 1664525u + 1013904223u;
        // The shift keeps 24 bits, which a float holds exactly. Dividing gives 0 up to just under
        // 1, and the rest centres and shrinks that to between -0.001 and 0.001.
        sample = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.002f;
    }
    return out;
}

// 128,000 samples in windows of 512 give 250, with none left over.
constexpr int windowsPerRecording = 8 * 16000 / VoiceActivityModel::windowSize;

// Valid only if each pass went through all the windows. With 0.5 s of CPU over 20 passes, 500,000
// µs / 250 windows = 2,000, and averaging over the passes gives 100 µs per window.
void reportPerWindow(benchmark::State &state, double startCpu)
{
    reportProcessCpu(state, startCpu);
    state.SetItemsProcessed(state.iterations() * windowsPerRecording);
    state.counters["process_cpu_us_per_window"] = benchmark::Counter(
        (processCpuSeconds() - startCpu) * 1e6 / double(windowsPerRecording), benchmark::Counter::kAvgIterations);
}

void BM_ContainsSpeechPerWindow_Detector(benchmark::State &state)
{
    const auto library = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    if (const auto reason = library->unavailableReason()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + *reason));
        return;
    }
    const auto runtime = makeSherpaVoiceActivityRuntime(library);
    SpeechDetector detector(*runtime, library->sileroModelPath(), SherpaOnnxLibrary::sileroSha256Hex);
    const QList<float> samples = quietRecording();
    detector.prewarm(); // the load stays out of the figure
    const bool heard = QCoro::waitFor(detector.containsSpeech(samples));
    // Handles events until the model is reported ready. The round limit keeps a load that fails
    // from hanging the benchmark; the check below then skips it.
    for (int i = 0; i < 1000 && !detector.isModelReady(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    // Speech heard in the noise also disqualifies the run: a detector that stops early examines
    // fewer than 250 windows, and the per-window figure would come out too low.
    if (heard || detector.state().bridge != SpeechDetectorState::Bridge::ready) {
        state.SkipWithError("the detector did not load, or heard speech in the noise");
        return;
    }
    const double startCpu = processCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(detector.containsSpeech(samples)));
    reportPerWindow(state, startCpu);
}
BENCHMARK(BM_ContainsSpeechPerWindow_Detector)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor: sherpa-onnx's own detector fed the same windows, on the calling thread.
void BM_ContainsSpeechPerWindow_BareSherpa(benchmark::State &state)
{
    const auto library = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    if (const auto reason = library->unavailableReason()) {
        state.SkipWithError(qPrintable(QStringLiteral("skipped: ") + *reason));
        return;
    }
    const sherpa::Api &api = *library->api();
    // The config stores only the character pointer, so the encoded path needs a named variable
    // that is still alive when the detector is created.
    const QByteArray model = QFile::encodeName(library->sileroModelPath());
    sherpa::ConfigBlock<sherpa::VadModelConfig> config;
    config->silero_vad.model = model.constData();
    config->silero_vad.threshold = 0.85f;
    config->silero_vad.window_size = VoiceActivityModel::windowSize;
    config->sample_rate = 16000;
    // One thread keeps the floor's work on the calling thread.
    config->num_threads = 1;
    const sherpa::VoiceActivityDetector *vad = api.CreateVoiceActivityDetector(config.data(), 30.0f);
    if (!vad) {
        state.SkipWithError("sherpa-onnx refused the Silero model");
        return;
    }
    const QList<float> samples = quietRecording();
    const double startCpu = processCpuSeconds();
    for (auto _ : state) {
        // The same detector serves every pass, so its state and its queued segments are cleared
        // first. Anything left over could count as speech and end the loop at its first window.
        api.VoiceActivityDetectorReset(vad);
        api.VoiceActivityDetectorClear(vad);
        bool speech = false;
        // Takes whole windows only and stops at the first speech. In the noise it runs to the end:
        // the last window starts at 127,488 and is the 250th.
        for (qsizetype at = 0; at + VoiceActivityModel::windowSize <= samples.size() && !speech;
             at += VoiceActivityModel::windowSize) {
            api.VoiceActivityDetectorAcceptWaveform(vad, samples.constData() + at, VoiceActivityModel::windowSize);
            // Two signs of speech are needed: speech may be going on now, or a segment may already
            // be finished and waiting in the queue.
            speech = api.VoiceActivityDetectorDetected(vad) != 0 || api.VoiceActivityDetectorEmpty(vad) == 0;
        }
        benchmark::DoNotOptimize(speech);
    }
    // Reported before the detector is destroyed, so its release is not charged to the windows.
    reportPerWindow(state, startCpu);
    api.DestroyVoiceActivityDetector(vad);
}
BENCHMARK(BM_ContainsSpeechPerWindow_BareSherpa)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
