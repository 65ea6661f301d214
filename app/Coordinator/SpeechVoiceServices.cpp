#include "app/Coordinator/SpeechVoiceServices.h"

#include "app/Services/Voice/SpeechStack.h"

namespace quillstead {

SpeechVoiceServices::SpeechVoiceServices(std::shared_ptr<VoiceServices> inner, SpeechStack &speech)
    : m_inner(std::move(inner))
    , m_speech(speech)
{
}

void SpeechVoiceServices::passCallbacks()
{
    m_inner->onHotkeyLabelChanged = onHotkeyLabelChanged;
    m_inner->onDictationKeyLabelChanged = onDictationKeyLabelChanged;
}

QString SpeechVoiceServices::hotkeyLabel()
{
    passCallbacks();
    return m_inner->hotkeyLabel();
}

QString SpeechVoiceServices::dictationKeyLabel()
{
    passCallbacks();
    return m_inner->dictationKeyLabel();
}

void SpeechVoiceServices::startEngineLoad()
{
    m_speech.startEngineLoad();
}

void SpeechVoiceServices::prewarmVoiceActivity()
{
    m_speech.detector().prewarm();
}

void SpeechVoiceServices::wireHotkey()
{
    passCallbacks();
    m_inner->wireHotkey();
}

void SpeechVoiceServices::wireWearable()
{
    m_inner->wireWearable();
}

void SpeechVoiceServices::discardCapture(TurnSource source)
{
    m_inner->discardCapture(source);
}

void SpeechVoiceServices::reportCancelled()
{
    m_inner->reportCancelled();
}

} // namespace quillstead
