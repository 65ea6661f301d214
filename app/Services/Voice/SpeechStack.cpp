#include "app/Services/Voice/SpeechStack.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Speech/PocketSphinxRuntime.h"
#include "platform/Speech/SpeechRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"

namespace quillstead {

namespace {
const QString noSherpa = QStringLiteral("sherpa-onnx is not installed");
}

SpeechStack::Parts SpeechStack::desktopParts()
{
    Parts parts;
    parts.input = AudioInput::create();
    parts.whisper = std::make_unique<NullSpeechRuntime>(noSherpa);
    parts.pocketSphinx = makePocketSphinxRuntime();
    parts.voiceActivity = std::make_unique<NullVoiceActivityRuntime>(noSherpa);
    parts.modelsFolder = SpeechModels::configuredFolder();
    return parts;
}

SpeechStack::SpeechStack(Parts parts, Defaults &defaults, Clock &clock)
    : m_parts(std::move(parts))
    , m_microphones(std::make_unique<MicrophoneStore>(*m_parts.input, defaults))
    , m_meter(std::make_unique<MicLiveLevel>(clock))
    , m_recorder(std::make_unique<RecorderService>(*m_microphones, *m_meter))
    , m_models(std::make_unique<SpeechModels>(m_parts.modelsFolder, *m_parts.whisper, *m_parts.pocketSphinx))
    , m_transcription(std::make_unique<TranscriptionService>(defaults, *m_models, clock))
    // Silero's file beside the speech models until the sherpa-onnx folder is wired; its digest is
    // pinned with that folder, so until then nothing matches and nothing loads.
    , m_detector(std::make_unique<SpeechDetector>(
          *m_parts.voiceActivity, m_parts.modelsFolder + QStringLiteral("/silero_vad_v5.onnx"), QByteArray()))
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
