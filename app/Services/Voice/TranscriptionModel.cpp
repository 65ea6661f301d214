#include "app/Services/Voice/TranscriptionModel.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QRegularExpression>

#include <atomic>
#include <cmath>

namespace quillstead {

QString rawValue(TranscriptionModelTier tier)
{
    return tier == TranscriptionModelTier::full ? QStringLiteral("full") : QStringLiteral("light");
}

QString rawValue(TranscriptionModelPreference preference)
{
    switch (preference) {
    case TranscriptionModelPreference::automatic:
        return QStringLiteral("automatic");
    case TranscriptionModelPreference::accurate:
        return QStringLiteral("accurate");
    case TranscriptionModelPreference::fast:
        break;
    }
    return QStringLiteral("fast");
}

QString rawValue(TranscriptionModelChoiceReason reason)
{
    switch (reason) {
    case TranscriptionModelChoiceReason::defaultChoice:
        return QStringLiteral("default");
    case TranscriptionModelChoiceReason::intel:
        return QStringLiteral("intel");
    case TranscriptionModelChoiceReason::slowHardware:
        return QStringLiteral("slow_hardware");
    case TranscriptionModelChoiceReason::userChoice:
        break;
    }
    return QStringLiteral("user_choice");
}

std::optional<TranscriptionModelPreference> preferenceFromRawValue(const QString &raw)
{
    for (auto p : {TranscriptionModelPreference::automatic, TranscriptionModelPreference::accurate,
                   TranscriptionModelPreference::fast}) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

QString rawValue(TranscriptionComputePath path)
{
    switch (path) {
    case TranscriptionComputePath::cpuOnly:
        return QStringLiteral("cpuOnly");
    case TranscriptionComputePath::cpuAndGPU:
        return QStringLiteral("cpuAndGPU");
    case TranscriptionComputePath::neuralEngine:
        break;
    }
    return QStringLiteral("neuralEngine");
}

bool TranscriptionModelState::apply(const Event &event)
{
    using S = TranscriptionPathState;
    const bool neuralEngineFinal = neuralEngine == S::unsupported || neuralEngine == S::skipped;
    switch (event.kind) {
    case Event::Kind::fastFailed:
        fast = S::failed;
        fastFailureReason = event.reason;
        return false;
    case Event::Kind::neuralEngineFailed:
        if (!neuralEngineFinal) {
            neuralEngine = S::failed;
            neuralEngineFailureReason = event.reason;
        }
        return false;
    case Event::Kind::fastReady: {
        fast = S::ready;
        fastFailureReason.reset();
        const bool adopt = !activePath.has_value();
        if (adopt)
            activePath = fastPath;
        return adopt;
    }
    case Event::Kind::fastLoading:
        if (fast != S::ready)
            fast = S::loading;
        return false;
    case Event::Kind::fastReplaced:
        if (activePath == TranscriptionComputePath::neuralEngine)
            return false;
        fast = S::ready;
        fastFailureReason.reset();
        activePath = fastPath;
        return true;
    case Event::Kind::neuralEngineReady:
        if (neuralEngineFinal)
            return false;
        neuralEngine = S::ready;
        neuralEngineFailureReason.reset();
        activePath = TranscriptionComputePath::neuralEngine;
        return true;
    case Event::Kind::neuralEngineTimedOut:
        if (neuralEngine == S::loading)
            neuralEngine = S::timedOut;
        return false;
    }
    return false;
}

QString TranscriptionModelState::detail() const
{
    using S = TranscriptionPathState;
    if (!activePath) {
        if (fast == S::failed)
            return QStringLiteral("Load failed (%1). Retrying automatically.")
                .arg(fastFailureReason.value_or(QStringLiteral("unknown error")));
        return QStringLiteral(
            "First launch compiles the model for this computer. Dictation starts working the moment it finishes.");
    }
    if (*activePath == TranscriptionComputePath::neuralEngine)
        return QStringLiteral("Fastest, lowest-power path.");
    switch (neuralEngine) {
    case S::loading:
        return QStringLiteral("Compiling the accelerated model in the background — it swaps in automatically.");
    case S::ready:
        return QStringLiteral("The accelerated model is ready.");
    case S::failed:
        return QStringLiteral("The accelerator is unavailable this session (%1). Retried on next launch.")
            .arg(neuralEngineFailureReason.value_or(QStringLiteral("unknown error")));
    case S::timedOut:
        return QStringLiteral(
            "The accelerated model's compile is taking unusually long. Still running in the background.");
    case S::unsupported:
        // Both runtimes are built for the CPU only (sherpa-onnx's "cpu" provider).
        return QStringLiteral("PocketSphinx and Whisper decode on the CPU, the fastest path on this computer.");
    case S::skipped:
        break;
    }
    return QStringLiteral("Using the lighter, faster speech model on this computer.");
}

namespace TranscriptionModelPolicy {

TranscriptionModelChoice choice(TranscriptionModelPreference preference, bool neuralEngineAvailable,
                                bool slowHardwareDowngraded)
{
    using T = TranscriptionModelTier;
    using R = TranscriptionModelChoiceReason;
    switch (preference) {
    case TranscriptionModelPreference::accurate:
        return {T::full, R::userChoice};
    case TranscriptionModelPreference::fast:
        return {T::light, R::userChoice};
    case TranscriptionModelPreference::automatic:
        break;
    }
    if (!neuralEngineAvailable)
        return {T::light, R::intel};
    if (slowHardwareDowngraded)
        return {T::light, R::slowHardware};
    return {T::full, R::defaultChoice};
}

bool shouldWatchForSlowness(const TranscriptionModelChoice &choice)
{
    return choice
        == TranscriptionModelChoice{TranscriptionModelTier::full, TranscriptionModelChoiceReason::defaultChoice};
}

} // namespace TranscriptionModelPolicy

TranscriptionModelSwitcher::Action TranscriptionModelSwitcher::request(const TranscriptionModelChoice &wanted,
                                                                       bool neuralEngineCompileInFlight)
{
    if (wanted.tier == current.tier) {
        pending.reset();
        if (wanted.reason == current.reason)
            return {Action::Kind::unchanged, {}};
        current = wanted;
        return {Action::Kind::reasonChanged, {}};
    }
    if (neuralEngineCompileInFlight) {
        pending = wanted;
        return {Action::Kind::deferred, {}};
    }
    pending.reset();
    current = wanted;
    return {Action::Kind::switchTo, wanted};
}

std::optional<TranscriptionModelChoice> TranscriptionModelSwitcher::takePending()
{
    if (!pending)
        return std::nullopt;
    current = *pending;
    return std::exchange(pending, std::nullopt);
}

namespace TranscriptionBridgePolicy {

TranscriptionModelTier bridgeTier(const TranscriptionModelChoice &choice, TranscriptionPathState neuralEngine,
                                  bool lightModelCached)
{
    using S = TranscriptionPathState;
    if (TranscriptionModelPolicy::shouldWatchForSlowness(choice) && lightModelCached) {
        if (neuralEngine == S::loading || neuralEngine == S::ready || neuralEngine == S::timedOut)
            return TranscriptionModelTier::light;
        return TranscriptionModelTier::full;
    }
    return choice.tier;
}

bool shouldUpgradeBridge(const TranscriptionModelChoice &choice,
                         std::optional<TranscriptionModelTier> bridgeServingTier, const TranscriptionModelState &state)
{
    using S = TranscriptionPathState;
    return choice.tier == TranscriptionModelTier::full && bridgeServingTier == TranscriptionModelTier::light
        && state.activePath && *state.activePath == state.fastPath
        && (state.neuralEngine == S::failed || state.neuralEngine == S::unsupported
            || state.neuralEngine == S::skipped);
}

bool shouldPrefetchLightModel(const TranscriptionModelChoice &choice, bool lightModelCached,
                              TranscriptionPathState neuralEngine)
{
    return TranscriptionModelPolicy::shouldWatchForSlowness(choice) && !lightModelCached
        && neuralEngine == TranscriptionPathState::ready;
}

} // namespace TranscriptionBridgePolicy

bool SlowTranscriptionDetector::record(double audioSeconds, double elapsedSeconds, bool completed)
{
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0)
        return false;
    const double threshold = std::isfinite(audioSeconds) && audioSeconds >= 8.0 ? audioSeconds : 8.0;
    if (elapsedSeconds > threshold) {
        ++consecutiveSlow;
        return consecutiveSlow == 3;
    }
    if (completed)
        consecutiveSlow = 0;
    return false;
}

double TranscribeBudget::seconds(double audioSeconds, const TranscriptionModelState &modelState)
{
    const bool noNeuralEngine = modelState.neuralEngine == TranscriptionPathState::unsupported;
    const double floor = noNeuralEngine ? 180.0 : 20.0;
    double speed = 0.85;
    if (noNeuralEngine)
        speed = 0.1;
    else if (modelState.activePath == TranscriptionComputePath::neuralEngine)
        speed = 3.0;
    if (std::isfinite(audioSeconds) && audioSeconds > 0)
        return std::max(floor, audioSeconds / speed + 5.0);
    return floor;
}

namespace NeuralEngineAvailability {

namespace {
std::atomic<int> forced{-1};
}

bool isAvailable()
{
    const int value = forced.load();
    if (value >= 0)
        return value == 1;
    static const bool logged = [] {
        qCInfo(Log::app, "NeuralEngineAvailability: no Neural Engine (%s) — Whisper and VAD stay CPU-only",
               "none on this computer");
        return true;
    }();
    Q_UNUSED(logged);
    return false;
}

void setAvailableForTesting(std::optional<bool> available)
{
    forced = available ? int(*available) : -1;
}

} // namespace NeuralEngineAvailability

namespace TranscriptionFailureText {

QString shortText(const QString &description)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QString first;
    for (const QString &piece : description.split(lineBreaks, Qt::SkipEmptyParts)) {
        first = piece;
        break;
    }
    qsizetype start = 0;
    qsizetype end = first.size();
    while (start < end && (first[start] == QLatin1Char(' ') || first[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (first[end - 1] == QLatin1Char(' ') || first[end - 1] == QLatin1Char('\t')))
        --end;
    first = first.mid(start, end - start);
    if (first.isEmpty())
        return QStringLiteral("unknown error");
    const Graphemes characters(first);
    if (characters.count() > 120)
        return characters.left(119) + QStringLiteral("…");
    return first;
}

QString shortText(const std::exception &error)
{
    return shortText(QString::fromUtf8(error.what()));
}

} // namespace TranscriptionFailureText

} // namespace quillstead
