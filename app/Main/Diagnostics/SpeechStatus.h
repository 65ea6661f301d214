#pragma once

#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionModel.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

// What the diagnostics window reads of the on-device speech machinery: the speech model's and the
// speech detector's states, and their texts. The voice work supplies the live values; until then
// the window shows both loading.
namespace SpeechStatus {

// The speech services' own states.
using ComputePath = TranscriptionComputePath;
using PathState = TranscriptionPathState;

using Recogniser = SpeechRecogniser;

// "CPU", "GPU", "Accelerator".
QString name(ComputePath path);
// "PocketSphinx", "Whisper".
QString name(Recogniser recogniser);

struct Transcription
{
    ComputePath fastPath = ComputePath::cpuOnly;
    PathState fast = PathState::loading;
    PathState neuralEngine = PathState::loading;
    std::optional<ComputePath> activePath; // none before any model is ready
    std::optional<QString> fastFailureReason;
    std::optional<QString> neuralEngineFailureReason;
    // Why the fast path serves another model than the one chosen (missing or refused).
    std::optional<QString> fastFallbackReason;
    std::optional<Recogniser> recogniser; // of the active path; none before a model serves
    QString detail;                       // one explanatory sentence, from the voice work

    // "Running PocketSphinx on CPU" once the recogniser is known.
    QString headline() const;
    // The recogniser, and why when no fallback's reason says so: the missing light Whisper model.
    QString recogniserText() const;
    // "Ready — " and the fallback's reason when the fast path serves another model than the one chosen.
    QString fastStatusText() const;
    QString neuralEngineStatusText() const;
    bool operator==(const Transcription &) const = default;
};

using DetectionPath = SpeechDetectorState::Bridge;
using DetectionUpgrade = SpeechDetectorState::Upgrade;

struct Detection
{
    DetectionPath bridge = DetectionPath::loading;
    std::optional<QString> bridgeFailureReason;
    DetectionUpgrade neuralEngineUpgrade = DetectionUpgrade::loading;
    std::optional<QString> neuralEngineFailureReason;
    QString detail; // one explanatory sentence, from the voice work

    // The status row's title, fixed by the state.
    QString title() const;
    QString bridgeText() const;
    QString neuralEngineStatusText() const;
    bool operator==(const Detection &) const = default;
};

// The plain-text reports the window copies, values lined up in one column each.
QString transcriptionReport(const Transcription &state);
QString detectionReport(const Detection &state);

} // namespace SpeechStatus

// The live speech states. This base reports both loading and never changes; the voice work
// derives from it.
class SpeechStatusSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual SpeechStatus::Transcription transcription() const { return {}; }
    virtual SpeechStatus::Detection detection() const { return {}; }
    // A view now shows these states. The engines load when voice is first wanted; a live source
    // starts them here, so "warming up" is never shown for a load that is not running.
    virtual void viewed() { }

Q_SIGNALS:
    void changed();
};

// Given states, for views built from fixture data.
class FixedSpeechStatus final : public SpeechStatusSource
{
public:
    using SpeechStatusSource::SpeechStatusSource;
    SpeechStatus::Transcription model;
    SpeechStatus::Detection detector;
    SpeechStatus::Transcription transcription() const override { return model; }
    SpeechStatus::Detection detection() const override { return detector; }
};

} // namespace quillstead
