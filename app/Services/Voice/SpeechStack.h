#pragma once

#include "app/Services/Voice/Microphone.h"
#include "app/Services/Voice/RecorderService.h"
#include "app/Services/Voice/SpeechDetector.h"
#include "app/Services/Voice/SpeechModels.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Speech/SpeechRuntime.h"
#include "platform/Speech/VoiceActivityRuntime.h"

#include <memory>

namespace quillstead {

class Clock;
class Defaults;

// The audio and speech services of one run, built in dependency order: the microphones and the
// recorder over the desktop's audio input, the runtimes and model builders, the transcription
// service and the speech detector. Whisper and Silero run through sherpa-onnx; where it is missing
// or refused their runtimes say why, PocketSphinx serves and the detector fails open.
class SpeechStack
{
public:
    struct Parts
    {
        std::unique_ptr<AudioInput> input;
        std::unique_ptr<SpeechRuntime> whisper;
        std::unique_ptr<SpeechRuntime> pocketSphinx;
        std::unique_ptr<VoiceActivityRuntime> voiceActivity;
        QString modelsFolder;
        // Silero's file and the digest it must have before the runtime opens it.
        QString voiceActivityModel;
        QByteArray voiceActivityModelSha256Hex;
    };

    // The desktop's own: Qt Multimedia, PocketSphinx, sherpa-onnx from its configured folder, the
    // configured models folder.
    static Parts desktopParts();
    SpeechStack(Parts parts, Defaults &defaults, Clock &clock);
    ~SpeechStack();

    MicrophoneStore &microphones() { return *m_microphones; }
    MicLiveLevel &meter() { return *m_meter; }
    RecorderService &recorder() { return *m_recorder; }
    TranscriptionService &transcription() { return *m_transcription; }
    SpeechDetector &detector() { return *m_detector; }

    // The speech model's load (the fast path, then the Neural Engine one when settled) and the
    // detector's, each started once: later calls join what runs. Nothing loads before the first call,
    // so a run that never takes voice never holds the models.
    void warmEngines();

private:
    Parts m_parts;
    std::unique_ptr<MicrophoneStore> m_microphones;
    std::unique_ptr<MicLiveLevel> m_meter;
    std::unique_ptr<RecorderService> m_recorder;
    std::unique_ptr<SpeechModels> m_models;
    std::unique_ptr<TranscriptionService> m_transcription;
    std::unique_ptr<SpeechDetector> m_detector;
};

} // namespace quillstead
