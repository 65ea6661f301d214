#pragma once

#include "app/Services/Voice/PipelineLoading.h"
#include "app/Services/Voice/SpeechModels.h"
#include "app/Services/Voice/TranscriptionModel.h"
#include "core/Services/Async/AsyncSerialGate.h"
#include "core/Services/Async/Cancellation.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace quillstead {

class Clock;
class Defaults;

struct TranscriptionError : std::exception
{
    enum class Kind { modelLoadCoolingDown };
    Kind kind = Kind::modelLoadCoolingDown;
    const char *what() const noexcept override { return "model load cooling down after a failure"; }
};

// The one owner of on-device speech recognition: which model serves and on which path, the
// background loads, model switches, and the transcription passes. Main thread; decoding runs on a
// pool thread, one decode at a time per pipeline.
class TranscriptionService : public QObject
{
    Q_OBJECT
public:
    static inline const QString slowHardwareKey = QStringLiteral("Quillstead.transcription.slowHardwareDowngrade");
    static inline const QString speechModelKey = QStringLiteral("Quillstead.dictation.speechModel");
    static inline const QString vocabularyKey = QStringLiteral("quillstead.dictation.vocab");
    static constexpr int promptTokenBudget = SpeechPipeline::maxTokenContext / 2 - 1;

    TranscriptionService(Defaults &defaults, SpeechModels &models, Clock &clock, QObject *parent = nullptr);
    ~TranscriptionService() override;

    const TranscriptionModelState &modelState() const { return m_modelState; }
    const TranscriptionModelChoice &modelChoice() const { return m_modelChoice; }
    const std::shared_ptr<SpeechPipeline> &previousPipe() const { return m_previousPipe; }
    std::optional<TranscriptionModelTier> bridgeTier() const { return m_bridgeTier; }
    // Why the fast path does not serve the model the choice asks for (a missing or refused model), for
    // the diagnostics; none when it does. Changes come with modelStateChanged.
    const std::optional<QString> &fallback() const { return m_fallback; }
    // What decodes on the active path; none before a model serves. Changes come with modelStateChanged.
    std::optional<SpeechRecogniser> recogniser() const;

    // The fast-path load; repeated calls join the one in flight.
    QCoro::Task<std::shared_ptr<SpeechPipeline>> loadPipe();
    void startNeuralEngineLoadIfSettled();
    // Cancels the Neural Engine load (application shutdown).
    void prepareForTermination();

    // The final pass over a recording; counts for the slow-hardware rule. A caller that gives up
    // (cancels `caller`) stops the decoder at its next chunk.
    QCoro::Task<QString> transcribe(QString audioPath, CancellationToken caller = {});
    // The live preview: "" at once for less than half a second.
    QCoro::Task<QString> transcribe(QList<float> samples, CancellationToken caller = {});

    // The longest tail of the vocabulary whose prompt encodes to 1..maxTokens tokens.
    struct FittedPrompt
    {
        QString text;
        QList<int> tokens;
    };
    static std::optional<FittedPrompt> fittedPrompt(const QStringList &terms, int maxTokens,
                                                    const std::function<QList<int>(const QString &)> &encode);
    static std::optional<SpeechDecodingOptions> vocabDecodingOptions(const SpeechPipeline &pipe,
                                                                     const QStringList &vocabulary);

Q_SIGNALS:
    void modelStateChanged();
    void modelChoiceChanged();

private:
    using PipeOutcome = std::variant<std::shared_ptr<SpeechPipeline>, std::exception_ptr>;
    struct TimedText
    {
        QString text;
        double decodeSeconds = 0;
    };

    TranscriptionModelChoice currentPolicyChoice() const;
    void bind(ActivePipeStore &store);
    void storeReported(ActivePipeStore *store, const TranscriptionModelState &state);
    void runPendingSwitch();
    void handle(const TranscriptionModelSwitcher::Action &action);
    void switchModel(const TranscriptionModelChoice &choice);
    void speechModelPreferenceChanged();
    bool compileInFlight() const;
    void upgradeBridgeIfNeeded();
    void prefetchLightModelIfNeeded();
    void setFallback(const std::optional<QString> &note);
    void captureComputePathChange(const TranscriptionModelState &from, const TranscriptionModelState &to);
    static void logTransition(const TranscriptionModelState &from, const TranscriptionModelState &to);
    std::unique_ptr<ActivePipeStore> makeStore() const;

    QCoro::Task<void> completeLoad(QCoro::Task<LoadedPipe> inner, TranscriptionModelTier tier, int generation,
                                   Completion<PipeOutcome> done);
    QCoro::Task<void> runBridgeUpgrade(ActivePipeStore *store, TranscriptionComputePath fastPath);
    QCoro::Task<void> runPrefetch(TranscriptionComputePath fastPath);
    QCoro::Task<std::shared_ptr<SpeechPipeline>> livePipe();
    QCoro::Task<TimedText> runTranscribeTimed(std::function<QList<float>()> readSamples, CancellationToken caller);
    // One decode through the gate; a coroutine of its own so that a pass outliving its caller holds its inputs.
    static QCoro::Task<TimedText> transcribePass(QPointer<TranscriptionService> self,
                                                 std::function<QList<float>()> readSamples, CancellationToken token);
    void noteFinalPass(double audioSeconds, double decodeSeconds, bool completed,
                       const TranscriptionModelChoice &choice);

    Defaults &m_defaults;
    SpeechModels &m_models;
    Clock &m_clock;
    TranscriptionModelState m_modelState;
    std::unique_ptr<ActivePipeStore> m_store;
    std::shared_ptr<BackgroundPipeLoader> m_neuralEngineLoader;
    TranscriptionModelChoice m_modelChoice;
    TranscriptionModelSwitcher m_switcher;
    std::shared_ptr<SpeechPipeline> m_previousPipe;
    std::optional<TranscriptionModelTier> m_bridgeTier;
    std::optional<QString> m_fallback;
    std::optional<SpeechRecogniser> m_fastRecogniser; // what the fast path's pipeline decodes with
    const ActivePipeStore *m_bridgeUpgradeStore = nullptr;
    bool m_bridgeUpgradeInFlight = false;
    bool m_lightPrefetchInFlight = false;
    bool m_lightPrefetchStarted = false;
    SlowTranscriptionDetector m_slowDetector;
    bool m_modelSwitchedThisSession = false;
    std::optional<Completion<PipeOutcome>> m_loadTask;
    std::optional<qint64> m_lastLoadFailureAtMs;
    int m_loadGeneration = 0;
    qint64 m_startedAtMs;
    AsyncSerialGate m_gate{std::chrono::seconds(20)};
    QThreadPool m_decodePool;
    QHash<const SpeechPipeline *, std::shared_ptr<std::mutex>> m_decodeLocks;
    std::optional<TranscriptionModelPreference> m_lastPreference;
    CancellationSource m_lifetime;
};

} // namespace quillstead
