/*
 * Answers the diagnostics window's questions by copying the two running services' states into the
 * window's own structs at each call, so nothing is cached here. A change in either service is
 * passed on as a signal without data, and a listener has to call the getters again to learn what
 * changed. The static mappings need only a state, not a service.
 */
#include "app/Main/Diagnostics/LiveSpeechStatus.h"

#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionService.h"

namespace quillstead {

LiveSpeechStatus::LiveSpeechStatus(TranscriptionService &transcription, SpeechDetector &detector,
                                   std::function<void()> warm, QObject *parent)
    : SpeechStatusSource(parent)
    , m_transcription(transcription)
    , m_detector(detector)
    , m_warm(std::move(warm))
{
    // Both services' signals feed the same changed(), so a listener can't tell which of the two
    // moved.
    connect(&transcription, &TranscriptionService::modelStateChanged, this, &SpeechStatusSource::changed);
    connect(&detector, &SpeechDetector::stateChanged, this, &SpeechStatusSource::changed);
}

void LiveSpeechStatus::viewed()
{
    // The callback defaults to empty, and calling an empty std::function throws, so without one a
    // view's arrival does nothing.
    if (m_warm)
        m_warm();
}

SpeechStatus::Transcription LiveSpeechStatus::transcription() const
{
    return map(m_transcription.modelState(), m_transcription.fallback(), m_transcription.recogniser());
}

SpeechStatus::Detection LiveSpeechStatus::detection() const
{
    return map(m_detector.state());
}

SpeechStatus::Transcription LiveSpeechStatus::map(const TranscriptionModelState &state,
                                                  const std::optional<QString> &fallback,
                                                  std::optional<SpeechRecogniser> recogniser)
{
    SpeechStatus::Transcription out;
    out.fastPath = state.fastPath;
    out.fast = state.fast;
    out.neuralEngine = state.neuralEngine;
    out.activePath = state.activePath;
    out.fastFailureReason = state.fastFailureReason;
    out.neuralEngineFailureReason = state.neuralEngineFailureReason;
    // The fallback comes from the service beside its state and stays apart from the failure
    // reason: a fast path that is ready can still have one.
    out.fastFallbackReason = fallback;
    out.recogniser = recogniser;
    out.detail = state.detail();
    return out;
}

SpeechStatus::Detection LiveSpeechStatus::map(const SpeechDetectorState &state)
{
    SpeechStatus::Detection out;
    out.bridge = state.bridge;
    out.neuralEngineUpgrade = state.neuralEngineUpgrade;
    out.bridgeFailureReason = state.bridgeFailureReason;
    out.neuralEngineFailureReason = state.neuralEngineFailureReason;
    out.detail = state.detail();
    return out;
}

} // namespace quillstead
