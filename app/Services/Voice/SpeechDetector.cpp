/*
 * Decides whether a recording holds speech by running a voice-activity model on a single worker
 * thread. prewarm() queues the load there and turns its outcome into a published state;
 * containsSpeech() calls prewarm() first and then queues decide() on the same pool. The samples
 * are cut into chunks, padded to full size and fed window by window until one counts as speech. A
 * failed load or inference answers yes, so callers cannot tell that answer from detected speech.
 */
#include "app/Services/Voice/SpeechDetector.h"

#include "app/Services/Voice/TranscriptionModel.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Audio/ModelManifest.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Speech/VoiceActivityRuntime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <utility>

namespace quillstead {

namespace {

// loadIfNeeded() also compares the failure reason with this text to choose its log line, so both
// places must use the constant.
const QString missingModel = QStringLiteral("bundled model not found");

} // namespace

QString SpeechDetectorState::detail() const
{
    // The bridge is judged first: while it is loading or failed its sentence wins, and the upgrade
    // is described only once the bridge is ready.
    switch (bridge) {
    case Bridge::loading:
        return QStringLiteral("First launch compiles the model for this computer.");
    case Bridge::failed:
        return QStringLiteral("Load failed (%1). Voice turns proceed without a speech-vs-silence check this session.")
            .arg(bridgeFailureReason.value_or(QStringLiteral("unknown error")));
    case Bridge::ready:
        break;
    }
    switch (neuralEngineUpgrade) {
    case Upgrade::loading:
        return QStringLiteral("Compiling the accelerated model in the background — it swaps in automatically.");
    case Upgrade::ready:
        return QStringLiteral("Fastest, lowest-power path.");
    case Upgrade::failed:
        return QStringLiteral("The accelerator is unavailable this session (%1). Retried on next launch.")
            .arg(neuralEngineFailureReason.value_or(QStringLiteral("unknown error")));
    case Upgrade::unsupported:
        break;
    }
    // sherpa-onnx runs Silero on its "cpu" provider only.
    // The section's accelerator row says there is none; this says what runs instead.
    return QStringLiteral("Silero's speech detector runs on the CPU, the fastest path on this computer.");
}

// What only the worker thread touches: the model and whether loading already failed.
struct SpeechDetector::Worker
{
    // Held by reference, so the runtime must outlive the worker and the tasks that share it.
    VoiceActivityRuntime &runtime;
    QString modelPath;
    QByteArray sha256Hex;
    std::unique_ptr<VoiceActivityModel> model;
    bool loadFailed = false;

    // The failure's reason when there is no model; runs on the worker.
    std::optional<QString> loadIfNeeded()
    {
        if (model)
            return std::nullopt;
        // The first failure is final for this worker: the file is not checked again, and each
        // later decision answers yes at once.
        if (loadFailed)
            return QStringLiteral("load failed earlier");
        QString reason;
        // The checks run from cheap to costly, and the digest is compared before the runtime opens
        // the file, so a file that does not match is not parsed.
        if (const auto unavailable = runtime.unavailableReason()) {
            reason = *unavailable;
        } else if (!QFile::exists(modelPath)) {
            reason = missingModel;
        } else if (const auto mismatch = ModelManifest::verifyFile(modelPath, sha256Hex)) {
            reason = *mismatch;
        } else {
            QElapsedTimer timer;
            timer.start();
            try {
                model = runtime.load(modelPath);
                // A null result without an exception is a failure too; without a reason here the
                // log would give none.
                if (!model)
                    reason = QStringLiteral("the runtime loaded no model");
            } catch (const std::exception &error) {
                reason = TranscriptionFailureText::shortText(error);
            } catch (...) {
                // Covers exceptions not derived from std::exception, which would otherwise escape
                // the worker task.
                reason = QStringLiteral("the runtime failed while loading");
            }
            if (model) {
                qCInfo(Log::vad, "SileroVAD: loaded cpuOnly model in %fs", double(timer.elapsed()) / 1000.0);
                return std::nullopt;
            }
        }
        loadFailed = true;
        if (reason == missingModel)
            qCCritical(Log::vad, "VAD_DISABLED: bundled model not found — speech gating is OFF (fail-open)");
        else
            qCCritical(Log::vad, "VAD_DISABLED: model load failed — speech gating is OFF (fail-open): %s",
                       qUtf8Printable(reason));
        return TranscriptionFailureText::shortText(reason);
    }

    // Fresh state per call; a chunk is speech when any of its eight windows says so.
    bool decide(const QList<float> &samples)
    {
        // A value here is a failure reason, meaning there is no model. This comes before the empty
        // check, so an empty recording gives yes with a broken detector and no with a working one.
        if (loadIfNeeded())
            return true;
        if (samples.isEmpty())
            return false;
        model->reset();
        for (const QList<float> &chunk : splitIntoChunks(samples, chunkSize)) {
            const QList<float> padded = padToChunkSize(chunk, chunkSize);
            try {
                // chunkSize must be a multiple of windowSize, or the last window would reach past
                // the end of the padded chunk.
                for (qsizetype at = 0; at < chunkSize; at += VoiceActivityModel::windowSize) {
                    if (model->acceptWindow(padded.constData() + at))
                        return true;
                }
            } catch (const std::exception &error) {
                qCCritical(Log::vad, "SileroVAD: chunk inference failed: %s", error.what());
                return true;
            } catch (...) {
                qCCritical(Log::vad, "SileroVAD: chunk inference failed: the runtime raised an unknown error");
                return true;
            }
        }
        return false;
    }
};

SpeechDetector::SpeechDetector(VoiceActivityRuntime &runtime, QString modelPath, QByteArray sha256Hex, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_shared<Worker>(Worker{runtime, std::move(modelPath), std::move(sha256Hex), nullptr, false}))
{
    // One thread for the detector's life: the model is only ever touched from it.
    m_thread.setMaxThreadCount(1);
    // Idle pool threads otherwise expire, after 30 seconds by default, and the next task would
    // touch the model from a new thread.
    m_thread.setExpiryTimeout(-1);
    m_thread.setObjectName(QStringLiteral("speech-detector"));
    m_state.neuralEngineUpgrade = NeuralEngineAvailability::isAvailable() ? SpeechDetectorState::Upgrade::loading
                                                                          : SpeechDetectorState::Upgrade::unsupported;
}

SpeechDetector::~SpeechDetector()
{
    // Blocks until queued loads and decisions have finished, so none of them uses the runtime
    // after the detector is gone.
    m_thread.waitForDone();
}

void SpeechDetector::publish(const SpeechDetectorState &state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that reads state() gets the new value.
    m_state = state;
    Q_EMIT stateChanged();
}

void SpeechDetector::prewarm()
{
    if (std::exchange(m_prewarmStarted, true))
        return;
    const std::shared_ptr<Worker> worker = m_worker;
    QPointer<SpeechDetector> self(this);
    // The lambda has no captures and takes what it needs as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda when the coroutine
    // is first suspended.
    detach(
        [](std::shared_ptr<Worker> worker, QPointer<SpeechDetector> self, QThreadPool *pool) -> QCoro::Task<void> {
            const std::function<std::optional<QString>()> load = [worker] { return worker->loadIfNeeded(); };
            const std::optional<QString> failure = co_await runOffThread<std::optional<QString>>(*pool, load);
            // The detector may have been destroyed during the load; the worker is shared, but the
            // state has no owner left.
            if (!self)
                co_return;
            // Set before publish(), so a stateChanged slot already finds isModelReady() true. It
            // is set after a failure as well.
            self->m_resolved = true;
            // Changes are gathered in a copy, so bridge and upgrade move together under one
            // signal.
            SpeechDetectorState next = self->m_state;
            if (failure) {
                next.bridge = SpeechDetectorState::Bridge::failed;
                next.bridgeFailureReason = failure;
                if (next.neuralEngineUpgrade != SpeechDetectorState::Upgrade::unsupported) {
                    next.neuralEngineUpgrade = SpeechDetectorState::Upgrade::failed;
                    next.neuralEngineFailureReason = QStringLiteral("bridge unavailable");
                }
            } else {
                next.bridge = SpeechDetectorState::Bridge::ready;
                if (next.neuralEngineUpgrade == SpeechDetectorState::Upgrade::unsupported)
                    qCInfo(Log::vad, "SileroVAD: no accelerator in this build — staying on cpuOnly, upgrade skipped");
            }
            self->publish(next);
        }(worker, self, &m_thread),
        "SpeechDetector.prewarm");
}

QCoro::Task<bool> SpeechDetector::containsSpeech(QList<float> samples)
{
    // The load goes first on the one worker thread and publishes what came of it, as a prewarm does.
    prewarm();
    // The task shares ownership of the worker and holds its own copy of the samples, so it does
    // not reach through the detector while it runs.
    const std::shared_ptr<Worker> worker = m_worker;
    // Named: GCC 12 destroys the captures of a temporary in an awaited expression twice.
    const std::function<bool()> decide = [worker, samples] { return worker->decide(samples); };
    co_return co_await runOffThread<bool>(m_thread, decide);
}

QList<QList<float>> SpeechDetector::splitIntoChunks(const QList<float> &samples, qsizetype size)
{
    QList<QList<float>> out;
    // A size of zero would keep the loop below from advancing.
    if (size < 1)
        return out;
    // With 10000 samples and a size of 4096 the chunks start at 0, 4096 and 8192; mid() stops at
    // the end, so the last holds 1808.
    for (qsizetype at = 0; at < samples.size(); at += size)
        out.append(samples.mid(at, size));
    return out;
}

QList<float> SpeechDetector::padToChunkSize(const QList<float> &chunk, qsizetype size)
{
    if (chunk.size() >= size)
        return chunk.first(size);
    QList<float> out = chunk;
    // Repeating the last sample avoids a jump to zero at the join: a chunk of 1808 gets 2288
    // copies to reach 4096.
    const float fill = chunk.isEmpty() ? 0.0f : chunk.last();
    out.resize(size, fill);
    return out;
}

} // namespace quillstead
