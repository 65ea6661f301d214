#include "app/Services/Voice/SpeechStack.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Speech/PocketSphinxRuntime.h"
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxRuntime.h"
#include "platform/Speech/SpeechRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"

namespace quillstead {

namespace {

// The service publishes a failed load in its state; this only keeps the failure off the event loop.
QCoro::Task<void> loadPipe(TranscriptionService *transcription)
{
    try {
        co_await transcription->loadPipe();
    } catch (const std::exception &error) {
        qCWarning(Log::app, "voice: speech model load failed — %s", error.what());
    }
}

} // namespace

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

void SpeechStack::warmEngines()
{
    detach(loadPipe(m_transcription.get()), "SpeechStack.loadPipe");
    m_transcription->startNeuralEngineLoadIfSettled();
    m_detector->prewarm();
}

} // namespace quillstead
