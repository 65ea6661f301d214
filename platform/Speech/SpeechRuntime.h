#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// The decoding options a pass hands a pipeline when it has a vocabulary prompt; without one it
// passes none and the runtime uses its own defaults. Runtimes that take no prompt ignore them.
struct SpeechDecodingOptions
{
    bool verbose = false;
    bool translate = false;
    std::optional<QString> language;
    double temperature = 0.0;
    double temperatureIncrementOnFallback = 0.2;
    int temperatureFallbackCount = 5;
    int sampleLength = 224;
    int topK = 5;
    bool usePrefillPrompt = true;
    bool skipSpecialTokens = false;
    bool withoutTimestamps = false;
    bool wordTimestamps = false;
    double windowClipTime = 1.0;
    QList<int> promptTokens;
    bool suppressBlank = false;
    double compressionRatioThreshold = 2.4;
    double logProbThreshold = -1.0;
    double firstTokenLogProbThreshold = -1.5;
    double noSpeechThreshold = 0.6;
    bool operator==(const SpeechDecodingOptions &) const = default;
};

class SpeechTokenizer
{
public:
    virtual ~SpeechTokenizer() = default;
    virtual QList<int> encode(const QString &text) const = 0;
    // Every id at or above it is a special token.
    virtual int specialTokenBegin() const = 0;
};

// The pass stopped because its caller gave up.
struct SpeechDecodeStopped : std::exception
{
    const char *what() const noexcept override { return "the decode was stopped"; }
};

// A failure of a runtime: a model that will not load, a library that is missing or refused.
struct SpeechRuntimeError : std::exception
{
    explicit SpeechRuntimeError(QString message)
        : message(std::move(message))
        , m_what(this->message.toUtf8())
    {
    }
    QString message;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

// The runtime will not take this model: it is missing or refused, its files failed their check, or a
// trial load failed. The caller may treat the model as absent and fall back.
struct SpeechModelRefused : SpeechRuntimeError
{
    using SpeechRuntimeError::SpeechRuntimeError;
};

// A loaded speech model. Blocking calls, made off the GUI thread; a pipeline is not re-entrant, so
// its owner runs one decode at a time.
class SpeechPipeline
{
public:
    virtual ~SpeechPipeline() = default;
    // 16 kHz mono float samples in, the texts of the decoded segments out. `keepGoing` is asked
    // before each chunk the runtime feeds; when it says no the pass throws SpeechDecodeStopped.
    virtual QStringList transcribe(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &options,
                                   const std::function<bool()> &keepGoing)
        = 0;
    // Nothing when the runtime takes no prompt.
    virtual const SpeechTokenizer *tokenizer() const = 0;
    // The runtime's maximum decoder token context.
    static constexpr int maxTokenContext = 224;
};

// What a pipeline is built from.
struct SpeechModelConfig
{
    enum class ComputeUnits { cpuOnly, cpuAndGPU, cpuAndNeuralEngine };
    QString model;       // the runtime's name of the model
    QString modelFolder; // empty: the runtime's own model (PocketSphinx's installed English model)
    ComputeUnits computeUnits = ComputeUnits::cpuOnly;
    bool operator==(const SpeechModelConfig &) const = default;
};

// Builds pipelines. build() blocks and runs off the GUI thread; it throws SpeechRuntimeError.
class SpeechRuntime
{
public:
    virtual ~SpeechRuntime() = default;
    virtual QString name() const = 0;
    // Why this runtime cannot build anything here ("libpocketsphinx not installed"); nothing when it can.
    virtual std::optional<QString> unavailableReason() const = 0;
    virtual std::shared_ptr<SpeechPipeline> build(const SpeechModelConfig &config) = 0;
};

// No runtime: every build fails with the reason given.
class NullSpeechRuntime final : public SpeechRuntime
{
public:
    explicit NullSpeechRuntime(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString name() const override { return QStringLiteral("none"); }
    std::optional<QString> unavailableReason() const override { return m_reason; }
    std::shared_ptr<SpeechPipeline> build(const SpeechModelConfig &) override { throw SpeechRuntimeError(m_reason); }

private:
    QString m_reason;
};

} // namespace quillstead
