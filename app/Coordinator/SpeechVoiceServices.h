#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <memory>

namespace quillstead {

class SpeechStack;

// The voice services with the speech engines live: the engine load and the detector's prewarm go to
// the speech stack; everything else goes to the services it wraps.
class SpeechVoiceServices final : public VoiceServices
{
public:
    SpeechVoiceServices(std::shared_ptr<VoiceServices> inner, SpeechStack &speech);

    QString hotkeyLabel() override;
    QString dictationKeyLabel() override;
    void startEngineLoad() override;
    void prewarmVoiceActivity() override;
    void wireHotkey() override;
    void wireWearable() override;
    void discardCapture(TurnSource source) override;
    void reportCancelled() override;

private:
    // The coordinator sets the label callbacks on this object; the wrapped one reports through them.
    void passCallbacks();

    std::shared_ptr<VoiceServices> m_inner;
    SpeechStack &m_speech;
};

} // namespace quillstead
