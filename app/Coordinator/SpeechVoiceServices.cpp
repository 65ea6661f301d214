/*
 * Joins a voice turn to the live devices and speech engines. The turn's source picks the capture:
 * the wearable's for omi, the speech stack's recorder for every other source; the transcriber and
 * the detector then work on recordings or samples handed in by the caller. Device events come back
 * through callbacks on this object, hooked up by wireHotkey and wireWearable. Until wireWearable
 * has run with a wearable present, omi calls do nothing or give empty results.
 */
#include "app/Coordinator/SpeechVoiceServices.h"

#include "app/Services/Omi/OmiAudioCapture.h"
#include "app/Services/Omi/OmiBluetoothService.h"
#include "app/Services/Omi/OmiVoiceCoordinator.h"
#include "app/Services/Voice/HotkeyService.h"
#include "app/Services/Voice/SpeechStack.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

// The speech stack is held by reference and the devices by plain pointer, so all of them must
// outlive this object.
SpeechVoiceServices::SpeechVoiceServices(std::shared_ptr<VoiceServices> inner, SpeechStack &speech, Devices devices)
    : m_inner(std::move(inner))
    , m_speech(speech)
    , m_devices(devices)
{
    // wireWearable dereferences the clock without a check, so a null one is replaced here.
    if (!m_devices.clock)
        m_devices.clock = &Clock::shared();
}

// Defined here, where the wearable classes are complete: the header only declares them, and
// unique_ptr cannot delete an incomplete type.
SpeechVoiceServices::~SpeechVoiceServices() = default;

// With fast loading, neuralEngine failed, nothing active and no earlier pipeline, the answer is
// false; once fast has failed too it is true. True therefore means there is nothing to wait for,
// not that transcribing will succeed.
bool SpeechVoiceServices::transcriberCanTakeAudio(const TranscriptionModelState &state, bool hasPreviousPipe)
{
    const bool loading
        = state.fast == TranscriptionPathState::loading || state.neuralEngine == TranscriptionPathState::loading;
    return state.activePath || !loading || hasPreviousPipe;
}

// Repeated on each label query and each wiring call, because a callback set on this object does
// not reach the wrapped one by itself.
void SpeechVoiceServices::passCallbacks()
{
    m_inner->onAssistantKeyLabelChanged = onAssistantKeyLabelChanged;
    m_inner->onDictationKeyLabelChanged = onDictationKeyLabelChanged;
}

QString SpeechVoiceServices::assistantKeyLabel()
{
    passCallbacks();
    return m_inner->assistantKeyLabel();
}

QString SpeechVoiceServices::dictationKeyLabel()
{
    passCallbacks();
    return m_inner->dictationKeyLabel();
}

void SpeechVoiceServices::wireHotkey()
{
    passCallbacks();
    // The flag is set on the first call even when there are no hot keys; later calls only pass the
    // label callbacks on.
    if (std::exchange(m_hotkeyWired, true))
        return;
    RecorderService &recorder = m_speech.recorder();
    MicLiveLevel &meter = m_speech.meter();
    // The lambdas look up this object's callbacks when an event arrives, so those may be set or
    // replaced after wiring.
    recorder.onLevel = [this, &meter](float level) {
        // The meter takes levels only while it is capturing; onRecorderLevel gets them regardless.
        if (meter.capturing())
            meter.ingest(level);
        if (onRecorderLevel)
            onRecorderLevel(level);
    };
    recorder.onStartFailed = [this](CaptureFailureCause cause) {
        if (onStartFailed)
            onStartFailed(cause);
    };
    recorder.onInputDevice = [this](const std::optional<QString> &name) {
        if (onInputDevice)
            onInputDevice(name);
    };
    // Checked after the recorder is wired, so levels and start failures are still reported on a
    // desktop without global keys.
    if (!m_devices.hotkeys) {
        qCInfo(Log::app, "wireHotkey: no global keys on this desktop — the hot keys stay off");
        return;
    }
    m_devices.hotkeys->onPress = [this](HotkeyMode mode, bool altHeld) {
        if (onHotkeyPress)
            onHotkeyPress(mode, altHeld);
    };
    m_devices.hotkeys->onRelease = [this](HotkeyMode mode) {
        if (onHotkeyRelease)
            onHotkeyRelease(mode);
    };
    m_devices.hotkeys->onTapDisabled = [] { qCInfo(Log::app, "Event tap re-enabled after disable"); };
    // Installed last, so no key event can arrive before its handler is set.
    m_devices.hotkeys->install();
}

// m_omiVoice doubles as the mark that wiring is done; a second call would otherwise replace a
// capture that may be running.
void SpeechVoiceServices::wireWearable()
{
    if (!m_devices.wearable || m_omiVoice)
        return;
    m_omiAudio = std::make_unique<OmiAudioCapture>(*m_devices.wearable);
    m_omiVoice = std::make_unique<OmiVoiceCoordinator>(*m_devices.wearable, *m_devices.clock);
    m_omiVoice->onPress = [this] {
        if (onWearablePress)
            onWearablePress();
    };
    m_omiVoice->onRelease = [this] {
        if (onWearableRelease)
            onWearableRelease();
    };
    m_omiAudio->onLevel = [this](float level) {
        if (onWearableLevel)
            onWearableLevel(level);
    };
    // Comes after the callbacks, so a press that follows the connection finds its handler.
    m_devices.wearable->reconnect();
}

void SpeechVoiceServices::discardCapture(TurnSource source)
{
    const OwnedRecording stopped = stopCapture(source); // deleted as it goes
}

// An omi turn without a wired wearable starts nothing; it does not fall back to the microphone.
void SpeechVoiceServices::startCapture(TurnSource source)
{
    if (source == TurnSource::omi) {
        if (m_omiAudio)
            m_omiAudio->start();
        return;
    }
    m_speech.recorder().start();
}

// An unwired wearable yields an OwnedRecording built from nullopt, so callers must expect a result
// without a recording.
OwnedRecording SpeechVoiceServices::stopCapture(TurnSource source)
{
    if (source == TurnSource::omi)
        return OwnedRecording(m_omiAudio ? m_omiAudio->stop() : std::nullopt);
    return OwnedRecording(m_speech.recorder().stop());
}

float SpeechVoiceServices::peakLevel()
{
    return m_speech.recorder().peakLevelSinceStart();
}

QList<float> SpeechVoiceServices::liveSamples(TurnSource source)
{
    if (source == TurnSource::omi)
        return m_omiAudio ? m_omiAudio->liveSamplesSnapshot() : QList<float>();
    return m_speech.recorder().liveSamplesSnapshot();
}

// Needs both the detector's model and a transcriber that can take audio; an earlier pipeline
// counts by its mere presence.
bool SpeechVoiceServices::enginesReady()
{
    const TranscriptionService &transcription = m_speech.transcription();
    return m_speech.detector().isModelReady()
        && transcriberCanTakeAudio(transcription.modelState(), transcription.previousPipe() != nullptr);
}

// A path that is loading or has failed gives false here; only the unsupported state counts.
bool SpeechVoiceServices::neuralEngineUnsupported()
{
    return m_speech.transcription().modelState().neuralEngine == TranscriptionPathState::unsupported;
}

QString SpeechVoiceServices::activeComputePath()
{
    const std::optional<TranscriptionComputePath> path = m_speech.transcription().modelState().activePath;
    return path ? rawValue(*path) : QStringLiteral("none");
}

double SpeechVoiceServices::transcribeBudgetSeconds(double audioSeconds)
{
    return TranscribeBudget::seconds(audioSeconds, m_speech.transcription().modelState());
}

void SpeechVoiceServices::warmEngines()
{
    m_speech.warmEngines();
}

// Parameters are taken by value so the coroutine's frame owns them while it is suspended; a
// reference could dangle once the caller has moved on.
QCoro::Task<QString> SpeechVoiceServices::transcribe(QString audioPath, CancellationToken token)
{
    co_return co_await m_speech.transcription().transcribe(std::move(audioPath), std::move(token));
}

QCoro::Task<QString> SpeechVoiceServices::transcribeLive(QList<float> samples, CancellationToken token)
{
    co_return co_await m_speech.transcription().transcribe(std::move(samples), std::move(token));
}

QCoro::Task<bool> SpeechVoiceServices::containsSpeech(QList<float> samples)
{
    co_return co_await m_speech.detector().containsSpeech(std::move(samples));
}

bool SpeechVoiceServices::wearableCapturing()
{
    return m_omiVoice && m_omiVoice->isCapturing();
}

void SpeechVoiceServices::armWearableSilenceTimer()
{
    if (m_omiVoice)
        m_omiVoice->armSilenceTimer();
}

} // namespace quillstead
