#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace quillstead {

class VoiceActivityModel;
class VoiceActivityRuntime;

// The detector's load states and their explanatory sentence.
struct SpeechDetectorState
{
    enum class Bridge { loading, ready, failed };
    enum class Upgrade { loading, ready, failed, unsupported };

    Bridge bridge = Bridge::loading;
    std::optional<QString> bridgeFailureReason;
    Upgrade neuralEngineUpgrade = Upgrade::unsupported;
    std::optional<QString> neuralEngineFailureReason;

    QString detail() const;
    bool operator==(const SpeechDetectorState &) const = default;
};

// Does a recording hold speech? Silero's voice-activity model answers; wherever it cannot (missing,
// refused, failing) the answer is yes, so a broken detector never swallows a request. The model
// lives on one worker thread, which runs every load and decision in turn; state is published on the
// main thread.
class SpeechDetector : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype chunkSize = 4096;
    static constexpr float threshold = 0.85f;

    // `modelPath` is Silero's file; `sha256Hex` the digest it must have before the runtime opens it.
    SpeechDetector(VoiceActivityRuntime &runtime, QString modelPath, QByteArray sha256Hex, QObject *parent = nullptr);
    ~SpeechDetector() override;

    const SpeechDetectorState &state() const { return m_state; }
    // The first load attempt has ended (in success or failure): asking will not wait for a load.
    bool isModelReady() const { return m_resolved; }

    // Loads the model on the worker and publishes the outcome; only the first call (of this or of
    // containsSpeech, which prewarms) starts a load.
    void prewarm();
    QCoro::Task<bool> containsSpeech(QList<float> samples);

    // Chunks of 4096 from the start, the last one shorter.
    static QList<QList<float>> splitIntoChunks(const QList<float> &samples, qsizetype size);
    // Cut to the size, or padded with copies of the last sample (zeros when empty).
    static QList<float> padToChunkSize(const QList<float> &chunk, qsizetype size);

Q_SIGNALS:
    void stateChanged();

private:
    struct Worker;
    void publish(const SpeechDetectorState &state);

    std::shared_ptr<Worker> m_worker;
    SpeechDetectorState m_state;
    std::atomic<bool> m_resolved{false};
    bool m_prewarmStarted = false;
    QThreadPool m_thread;
};

} // namespace quillstead
