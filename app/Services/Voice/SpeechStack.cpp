#include "app/Services/Voice/SpeechStack.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Speech/PocketSphinxRuntime.h"
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxRuntime.h"
#include "platform/Speech/SpeechRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"

namespace quillstead {

SpeechStack::Parts SpeechStack::desktopParts()
{
    Parts parts;
    const std::shared_ptr<SherpaOnnxLibrary> sherpa = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    parts.input = AudioInput::create();
    parts.whisper = makeSherpaWhisperRuntime(sherpa);
    parts.pocketSphinx = makePocketSphinxRuntime();
    parts.voiceActivity = makeSherpaVoiceActivityRuntime(sherpa);
    parts.modelsFolder = SpeechModels::configuredFolder();
    parts.voiceActivityModel = sherpa->sileroModelPath();
    parts.voiceActivityModelSha256Hex = SherpaOnnxLibrary::sileroSha256Hex;
    return parts;
}

SpeechStack::SpeechStack(Parts parts, Defaults &defaults, Clock &clock)
    : m_parts(std::move(parts))
    , m_microphones(std::make_unique<MicrophoneStore>(*m_parts.input, defaults))
    , m_meter(std::make_unique<MicLiveLevel>(clock))
    , m_recorder(std::make_unique<RecorderService>(*m_microphones, *m_meter))
    , m_models(std::make_unique<SpeechModels>(m_parts.modelsFolder, *m_parts.whisper, *m_parts.pocketSphinx))
    , m_transcription(std::make_unique<TranscriptionService>(defaults, *m_models, clock))
    , m_detector(std::make_unique<SpeechDetector>(*m_parts.voiceActivity, m_parts.voiceActivityModel,
                                                  m_parts.voiceActivityModelSha256Hex))
{
}

SpeechStack::~SpeechStack()
{
    m_transcription->prepareForTermination();
}

void SpeechStack::startEngineLoad()
{
    detach(m_transcription->loadPipe(), "SpeechStack.loadPipe");
    m_transcription->startNeuralEngineLoadIfSettled();
}

} // namespace quillstead
