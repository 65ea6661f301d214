/*
 * Adapts sherpa-onnx's C API to the SpeechRuntime and VoiceActivityRuntime interfaces. A runtime
 * asks the shared SherpaOnnxLibrary for its resolved functions when a model is wanted, fills a
 * config block with pointers into local byte arrays, and wraps the returned handle in an object
 * that destroys it. A Whisper model has to load in a forked child before it is created in this
 * process, while a voice-activity model is created directly. Each wrapper holds its own share of
 * the library, so the function table outlives the handle even after the runtime is gone.
 */
#include "platform/Speech/SherpaOnnxRuntime.h"

#include "platform/Speech/SherpaOnnxApi.h"
#include "platform/Speech/SherpaOnnxLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace quillstead {

namespace {

constexpr int32_t sampleRate = 16000;
// How long a trial load may take before it counts as failed.
constexpr qint64 trialLimitMs = 5 * 60 * 1000;

// sherpa-onnx ends the whole process (exit) on some malformed model files instead of failing the
// call, and a digest only proves the files are the ones their manifest lists. So a recognizer is
// first created in a child process; only when that child comes back with one is it created here.
// The reason when the trial failed; nothing when it passed.
std::optional<QString> trialLoadFails(const sherpa::Api &api, const void *config)
{
    // fork() copies unwritten stdio buffers too; flushed first, they cannot be printed a second
    // time if the library calls exit() in the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("the trial load could not start");
    if (child == 0) {
        // The exit status carries the outcome back: 0 when a recognizer was created and destroyed,
        // 3 when creation returned null, 4 when it threw.
        int status = 3;
        try {
            if (const sherpa::OfflineRecognizer *recognizer = api.CreateOfflineRecognizer(config)) {
                api.DestroyOfflineRecognizer(recognizer);
                status = 0;
            }
        } catch (...) {
            status = 4;
        }
        // Leaves without running the exit handlers and static destructors copied from the parent,
        // which belong to state the parent still uses.
        _exit(status);
    }
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    while (true) {
        // WNOHANG makes this a poll, so the loop gets to look at the clock; a blocking wait would
        // hang for as long as the child does.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        // An interrupted wait is simply tried again. After another error the child's status cannot
        // be had, so the trial counts as failed.
        if (done < 0 && errno != EINTR)
            return QStringLiteral("the trial load was lost");
        if (timer.elapsed() > trialLimitMs) {
            // The second waitpid() blocks until the killed child is gone and collects it, so no
            // zombie process stays behind.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return QStringLiteral("the trial load took longer than five minutes");
        }
        QThread::msleep(20);
    }
    // Only a normal exit with 0 passes. WTERMSIG and WEXITSTATUS are meaningful only for their own
    // kind of ending, hence the signal test before the last line.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::nullopt;
    if (WIFSIGNALED(status))
        return QStringLiteral("the trial load crashed (signal %1)").arg(WTERMSIG(status));
    return QStringLiteral("sherpa-onnx could not load the model (trial load status %1)").arg(WEXITSTATUS(status));
}

// sherpa-onnx's Whisper decodes at most 30 s per stream; longer audio goes in pieces, and a pass
// whose caller gave up stops between them.
constexpr qsizetype whisperPiece = 28 * sampleRate;

class SherpaWhisperPipeline final : public SpeechPipeline
{
public:
    // Takes ownership of the recognizer. The library must already be available, since api() is
    // dereferenced unchecked; the initializer reads m_library, not the moved-from parameter, which
    // works because m_library is declared before m_api.
    SherpaWhisperPipeline(std::shared_ptr<SherpaOnnxLibrary> library, const sherpa::OfflineRecognizer *recognizer)
        : m_library(std::move(library))
        , m_api(*m_library->api())
        , m_recognizer(recognizer)
    {
    }
    // Runs before the members are released, so the library is still held when its function is
    // called.
    ~SherpaWhisperPipeline() override { m_api.DestroyOfflineRecognizer(m_recognizer); }

    QStringList transcribe(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &,
                           const std::function<bool()> &keepGoing) override
    {
        QStringList out;
        // A piece is 28 * 16000 = 448000 samples. One minute of audio (960000 samples) goes as
        // 448000, 448000 and 64000; an empty list decodes nothing and returns an empty list.
        for (qsizetype at = 0; at < samples.size(); at += whisperPiece) {
            // An empty function means nobody can stop the pass. Stopping throws, so the texts of
            // the pieces already decoded are dropped with it.
            if (keepGoing && !keepGoing())
                throw SpeechDecodeStopped();
            const qsizetype count = std::min(whisperPiece, samples.size() - at);
            const QString text = decode(samples.constData() + at, int32_t(count));
            // Silent pieces add no entry, so positions in the list do not tell which piece a text
            // came from.
            if (!text.isEmpty())
                out.append(text);
        }
        return out;
    }

    const SpeechTokenizer *tokenizer() const override { return nullptr; }

private:
    // Decodes one piece in a stream of its own, so no stream state passes from piece to piece. The
    // text is copied into a QString before the result that holds it is destroyed; a null result or
    // null text gives an empty string.
    QString decode(const float *samples, int32_t count)
    {
        const sherpa::OfflineStream *stream = m_api.CreateOfflineStream(m_recognizer);
        if (!stream)
            throw SpeechRuntimeError(QStringLiteral("sherpa-onnx could not open a stream"));
        m_api.AcceptWaveformOffline(stream, sampleRate, samples, count);
        m_api.DecodeOfflineStream(m_recognizer, stream);
        QString text;
        if (const sherpa::OfflineRecognizerResult *result = m_api.GetOfflineStreamResult(stream)) {
            text = QString::fromUtf8(result->text ? result->text : "").trimmed();
            m_api.DestroyOfflineRecognizerResult(result);
        }
        m_api.DestroyOfflineStream(stream);
        return text;
    }

    std::shared_ptr<SherpaOnnxLibrary> m_library; // keeps the functions below valid
    const sherpa::Api &m_api;
    const sherpa::OfflineRecognizer *m_recognizer;
};

class SherpaWhisperRuntime final : public SpeechRuntime
{
public:
    explicit SherpaWhisperRuntime(std::shared_ptr<SherpaOnnxLibrary> library)
        : m_library(std::move(library))
    {
    }

    QString name() const override { return QStringLiteral("sherpa-onnx Whisper"); }
    std::optional<QString> unavailableReason() const override { return m_library->unavailableReason(); }

    // Refusals the caller may fall back from (no library, a failed trial) are thrown as
    // SpeechModelRefused. A recognizer that fails here after its trial passed is a plain
    // SpeechRuntimeError.
    std::shared_ptr<SpeechPipeline> build(const SpeechModelConfig &config) override
    {
        const sherpa::Api *api = m_library->api();
        if (!api)
            throw SpeechModelRefused(*m_library->unavailableReason());
        const QDir dir(config.modelFolder);
        // The config keeps bare char pointers, so these three arrays have to stay alive and
        // unchanged through both the trial load and the real creation below.
        const QByteArray encoder = QFile::encodeName(dir.filePath(QStringLiteral("encoder.onnx")));
        const QByteArray decoder = QFile::encodeName(dir.filePath(QStringLiteral("decoder.onnx")));
        const QByteArray tokens = QFile::encodeName(dir.filePath(QStringLiteral("tokens.txt")));
        sherpa::ConfigBlock<sherpa::OfflineRecognizerConfig> block;
        block->sample_rate = sampleRate;
        block->whisper.encoder = encoder.constData();
        block->whisper.decoder = decoder.constData();
        block->tokens = tokens.constData();
        // Half the threads, held between 1 and 4: 12 threads give 6 and so 4, 6 give 3, and a
        // single one gives 0 and so 1.
        block->num_threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
        block->provider = "cpu"; // the only compute path here, whatever the configuration asks
        if (const auto failure = trialLoadFails(*api, block.data()))
            throw SpeechModelRefused(*failure);
        const sherpa::OfflineRecognizer *recognizer = api->CreateOfflineRecognizer(block.data());
        if (!recognizer)
            throw SpeechRuntimeError(QStringLiteral("sherpa-onnx refused the Whisper model in %1").arg(dir.dirName()));
        return std::make_shared<SherpaWhisperPipeline>(m_library, recognizer);
    }

private:
    std::shared_ptr<SherpaOnnxLibrary> m_library;
};

class SherpaVoiceActivityModel final : public VoiceActivityModel
{
public:
    SherpaVoiceActivityModel(std::shared_ptr<SherpaOnnxLibrary> library, const sherpa::VoiceActivityDetector *detector)
        : m_library(std::move(library))
        , m_api(*m_library->api())
        , m_detector(detector)
    {
    }
    ~SherpaVoiceActivityModel() override { m_api.DestroyVoiceActivityDetector(m_detector); }

    // The queue of finished segments has to end up empty as well: one left over would make the
    // next acceptWindow() answer true whatever it was fed.
    void reset() override
    {
        m_api.VoiceActivityDetectorReset(m_detector);
        m_api.VoiceActivityDetectorClear(m_detector);
    }

    // `samples` must point at windowSize (512) floats; no length is passed to check it against.
    bool acceptWindow(const float *samples) override
    {
        m_api.VoiceActivityDetectorAcceptWaveform(m_detector, samples, windowSize);
        // Speech that ended inside this window may no longer count as detected but has left a
        // finished segment, so both are asked. Nothing here takes segments out, so once one is
        // queued the answer stays true until reset().
        return m_api.VoiceActivityDetectorDetected(m_detector) != 0
            || m_api.VoiceActivityDetectorEmpty(m_detector) == 0;
    }

private:
    std::shared_ptr<SherpaOnnxLibrary> m_library;
    const sherpa::Api &m_api;
    const sherpa::VoiceActivityDetector *m_detector;
};

class SherpaVoiceActivityRuntime final : public VoiceActivityRuntime
{
public:
    explicit SherpaVoiceActivityRuntime(std::shared_ptr<SherpaOnnxLibrary> library)
        : m_library(std::move(library))
    {
    }

    std::optional<QString> unavailableReason() const override { return m_library->unavailableReason(); }

    std::unique_ptr<VoiceActivityModel> load(const QString &modelPath) override
    {
        const sherpa::Api *api = m_library->api();
        if (!api)
            throw SpeechRuntimeError(*m_library->unavailableReason());
        const QByteArray model = QFile::encodeName(modelPath);
        sherpa::ConfigBlock<sherpa::VadModelConfig> block;
        block->silero_vad.model = model.constData();
        block->silero_vad.threshold = 0.85f;
        // The same constant acceptWindow() feeds by, so the configured window and the fed one
        // cannot drift apart.
        block->silero_vad.window_size = VoiceActivityModel::windowSize;
        block->sample_rate = sampleRate;
        block->num_threads = 1;
        // Room for a segment in the making; silence is dropped as it goes, and a decision stops at
        // the first speech, so this never fills.
        const sherpa::VoiceActivityDetector *detector = api->CreateVoiceActivityDetector(block.data(), 30.0f);
        if (!detector)
            throw SpeechRuntimeError(QStringLiteral("sherpa-onnx refused the Silero model"));
        return std::make_unique<SherpaVoiceActivityModel>(m_library, detector);
    }

private:
    std::shared_ptr<SherpaOnnxLibrary> m_library;
};

} // namespace

// Opens nothing by itself: the library is first touched by unavailableReason() or build().
// `library` must not be null, as the runtime dereferences it without a check.
std::unique_ptr<SpeechRuntime> makeSherpaWhisperRuntime(std::shared_ptr<SherpaOnnxLibrary> library)
{
    return std::make_unique<SherpaWhisperRuntime>(std::move(library));
}

std::unique_ptr<VoiceActivityRuntime> makeSherpaVoiceActivityRuntime(std::shared_ptr<SherpaOnnxLibrary> library)
{
    return std::make_unique<SherpaVoiceActivityRuntime>(std::move(library));
}

} // namespace quillstead
