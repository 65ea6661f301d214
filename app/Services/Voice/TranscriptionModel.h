#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// Which speech model serves, why, and the rules around it: pure values, no side effects.

enum class TranscriptionModelTier { full, light };
enum class TranscriptionModelPreference { automatic, accurate, fast };
enum class TranscriptionModelChoiceReason { defaultChoice, intel, slowHardware, userChoice };

QString rawValue(TranscriptionModelTier tier);
QString rawValue(TranscriptionModelPreference preference);
// "default", "intel", "slow_hardware", "user_choice".
QString rawValue(TranscriptionModelChoiceReason reason);
std::optional<TranscriptionModelPreference> preferenceFromRawValue(const QString &raw);

struct TranscriptionModelChoice
{
    TranscriptionModelTier tier = TranscriptionModelTier::full;
    TranscriptionModelChoiceReason reason = TranscriptionModelChoiceReason::defaultChoice;
    bool operator==(const TranscriptionModelChoice &) const = default;
};

enum class TranscriptionComputePath { cpuOnly, cpuAndGPU, neuralEngine };
// What decodes: PocketSphinx's installed English model, or a Whisper model through sherpa-onnx.
enum class SpeechRecogniser { pocketSphinx, whisper };
enum class TranscriptionPathState { loading, ready, failed, timedOut, unsupported, skipped };
QString rawValue(TranscriptionComputePath path);

// The load state of the two pipelines: the fast one (always the CPU here) and the accelerated one, which
// this build never has (`neuralEngine` stays unsupported).
struct TranscriptionModelState
{
    TranscriptionComputePath fastPath = TranscriptionComputePath::cpuOnly;
    TranscriptionPathState fast = TranscriptionPathState::loading;
    TranscriptionPathState neuralEngine = TranscriptionPathState::loading;
    std::optional<TranscriptionComputePath> activePath;
    std::optional<QString> fastFailureReason;
    std::optional<QString> neuralEngineFailureReason;

    struct Event
    {
        enum class Kind {
            fastFailed,
            neuralEngineFailed,
            fastReady,
            fastLoading,
            fastReplaced,
            neuralEngineReady,
            neuralEngineTimedOut
        };
        Kind kind;
        QString reason; // of the two failures
    };
    // True when the event makes the pipeline that produced it the one to adopt.
    bool apply(const Event &event);
    // The status row's explanatory sentence.
    QString detail() const;

    bool operator==(const TranscriptionModelState &) const = default;
};
using TranscriptionLoadEvent = TranscriptionModelState::Event;

namespace TranscriptionModelPolicy {
TranscriptionModelChoice choice(TranscriptionModelPreference preference, bool neuralEngineAvailable,
                                bool slowHardwareDowngraded);
bool shouldWatchForSlowness(const TranscriptionModelChoice &choice);
} // namespace TranscriptionModelPolicy

struct TranscriptionModelSwitcher
{
    struct Action
    {
        enum class Kind { switchTo, unchanged, reasonChanged, deferred };
        Kind kind;
        TranscriptionModelChoice choice; // of switchTo
        bool operator==(const Action &) const = default;
    };

    TranscriptionModelChoice current;
    std::optional<TranscriptionModelChoice> pending;

    Action request(const TranscriptionModelChoice &wanted, bool neuralEngineCompileInFlight);
    std::optional<TranscriptionModelChoice> takePending();
    bool operator==(const TranscriptionModelSwitcher &) const = default;
};

namespace TranscriptionBridgePolicy {
TranscriptionModelTier bridgeTier(const TranscriptionModelChoice &choice, TranscriptionPathState neuralEngine,
                                  bool lightModelCached);
bool shouldUpgradeBridge(const TranscriptionModelChoice &choice,
                         std::optional<TranscriptionModelTier> bridgeServingTier, const TranscriptionModelState &state);
bool shouldPrefetchLightModel(const TranscriptionModelChoice &choice, bool lightModelCached,
                              TranscriptionPathState neuralEngine);
} // namespace TranscriptionBridgePolicy

struct SlowTranscriptionDetector
{
    int consecutiveSlow = 0;
    // True when this pass makes the run of slow passes reach three.
    bool record(double audioSeconds, double elapsedSeconds, bool completed);
    bool operator==(const SlowTranscriptionDetector &) const = default;
};

namespace TranscribeBudget {
double seconds(double audioSeconds, const TranscriptionModelState &modelState);
}

// This build has no accelerator path; tests may pretend otherwise.
namespace NeuralEngineAvailability {
bool isAvailable();
void setAvailableForTesting(std::optional<bool> available);
} // namespace NeuralEngineAvailability

namespace TranscriptionFailureText {
// The first non-empty line of the error's text, trimmed, at most 120 characters; "unknown error" when blank.
QString shortText(const QString &description);
QString shortText(const std::exception &error);
} // namespace TranscriptionFailureText

} // namespace quillstead
