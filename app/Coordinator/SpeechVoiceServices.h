#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <memory>

namespace quillstead {

class Clock;
class HotkeyService;
class OmiAudioCapture;
class OmiBluetoothService;
class OmiVoiceCoordinator;
class SpeechStack;
struct TranscriptionModelState;

// The voice services with the devices and the speech engines live: the global hot keys, the
// recorder, transcription and the detector of the speech stack, and the wearable (its capture and
// button made on first wiring). The labels come from the services it wraps.
class SpeechVoiceServices final : public VoiceServices
{
public:
    struct Devices
    {
        HotkeyService *hotkeys = nullptr;        // none: no global keys on this desktop
        OmiBluetoothService *wearable = nullptr; // none: no wearable
        Clock *clock = nullptr;                  // Clock::shared()
    };

    SpeechVoiceServices(std::shared_ptr<VoiceServices> inner, SpeechStack &speech, Devices devices);
    ~SpeechVoiceServices() override;

    // The transcriber takes audio unless no path is active, one is still loading and no earlier
    // pipeline stands in; a failed or unsupported path counts as settled.
    static bool transcriberCanTakeAudio(const TranscriptionModelState &state, bool hasPreviousPipe);

    QString assistantKeyLabel() override;
    QString dictationKeyLabel() override;
    void wireHotkey() override;
    void wireWearable() override;
    void discardCapture(TurnSource source) override;
    void startCapture(TurnSource source) override;
    OwnedRecording stopCapture(TurnSource source) override;
    float peakLevel() override;
    QList<float> liveSamples(TurnSource source) override;
    bool enginesReady() override;
    bool neuralEngineUnsupported() override;
    QString activeComputePath() override;
    double transcribeBudgetSeconds(double audioSeconds) override;
    void warmEngines() override;
    QCoro::Task<QString> transcribe(QString audioPath, CancellationToken token) override;
    QCoro::Task<QString> transcribeLive(QList<float> samples, CancellationToken token) override;
    QCoro::Task<bool> containsSpeech(QList<float> samples) override;
    bool wearableCapturing() override;
    void armWearableSilenceTimer() override;

private:
    // The coordinator sets the label callbacks on this object; the wrapped one reports through them.
    void passCallbacks();

    std::shared_ptr<VoiceServices> m_inner;
    SpeechStack &m_speech;
    Devices m_devices;
    bool m_hotkeyWired = false;
    std::unique_ptr<OmiAudioCapture> m_omiAudio;
    std::unique_ptr<OmiVoiceCoordinator> m_omiVoice;
};

} // namespace quillstead
