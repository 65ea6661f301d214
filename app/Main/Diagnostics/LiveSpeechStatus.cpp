#include "app/Main/Diagnostics/LiveSpeechStatus.h"

#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/TranscriptionService.h"

namespace quillstead {

namespace {

SpeechStatus::ComputePath path(TranscriptionComputePath path)
{
    switch (path) {
    case TranscriptionComputePath::cpuOnly:
        return SpeechStatus::ComputePath::cpuOnly;
    case TranscriptionComputePath::cpuAndGPU:
        return SpeechStatus::ComputePath::cpuAndGPU;
    case TranscriptionComputePath::neuralEngine:
        break;
    }
    return SpeechStatus::ComputePath::neuralEngine;
}

SpeechStatus::PathState pathState(TranscriptionPathState state)
{
    using S = TranscriptionPathState;
    using T = SpeechStatus::PathState;
    switch (state) {
    case S::loading:
        return T::loading;
    case S::ready:
        return T::ready;
    case S::failed:
        return T::failed;
    case S::timedOut:
        return T::timedOut;
    case S::unsupported:
        return T::unsupported;
    case S::skipped:
        break;
    }
    return T::skipped;
}

} // namespace

LiveSpeechStatus::LiveSpeechStatus(TranscriptionService &transcription, SpeechDetector &detector, QObject *parent)
    : SpeechStatusSource(parent)
    , m_transcription(transcription)
    , m_detector(detector)
{
    connect(&transcription, &TranscriptionService::modelStateChanged, this, &SpeechStatusSource::changed);
    connect(&detector, &SpeechDetector::stateChanged, this, &SpeechStatusSource::changed);
}

SpeechStatus::Transcription LiveSpeechStatus::transcription() const
{
    return map(m_transcription.modelState());
}

SpeechStatus::Detection LiveSpeechStatus::detection() const
{
    return map(m_detector.state());
}

SpeechStatus::Transcription LiveSpeechStatus::map(const TranscriptionModelState &state)
{
    SpeechStatus::Transcription out;
    out.fastPath = path(state.fastPath);
    out.fast = pathState(state.fast);
    out.neuralEngine = pathState(state.neuralEngine);
    if (state.activePath)
        out.activePath = path(*state.activePath);
    out.fastFailureReason = state.fastFailureReason;
    out.neuralEngineFailureReason = state.neuralEngineFailureReason;
    out.detail = state.detail();
    return out;
}

SpeechStatus::Detection LiveSpeechStatus::map(const SpeechDetectorState &state)
{
    SpeechStatus::Detection out;
    switch (state.bridge) {
    case SpeechDetectorState::Bridge::loading:
        out.bridge = SpeechStatus::DetectionPath::loading;
        break;
    case SpeechDetectorState::Bridge::ready:
        out.bridge = SpeechStatus::DetectionPath::ready;
        break;
    case SpeechDetectorState::Bridge::failed:
        out.bridge = SpeechStatus::DetectionPath::failed;
        break;
    }
    switch (state.neuralEngineUpgrade) {
    case SpeechDetectorState::Upgrade::loading:
        out.neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::loading;
        break;
    case SpeechDetectorState::Upgrade::ready:
        out.neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::ready;
        break;
    case SpeechDetectorState::Upgrade::failed:
        out.neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::failed;
        break;
    case SpeechDetectorState::Upgrade::unsupported:
        out.neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported;
        break;
    }
    out.bridgeFailureReason = state.bridgeFailureReason;
    out.neuralEngineFailureReason = state.neuralEngineFailureReason;
    out.detail = state.detail();
    return out;
}

} // namespace quillstead
