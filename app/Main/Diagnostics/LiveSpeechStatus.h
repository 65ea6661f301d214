#pragma once

#include "app/Main/Diagnostics/SpeechStatus.h"

#include <functional>

namespace quillstead {

class SpeechDetector;
class TranscriptionService;
struct SpeechDetectorState;
struct TranscriptionModelState;

// The diagnostics window's speech rows fed by the running services: it republishes their states in
// the window's terms whenever either changes.
class LiveSpeechStatus final : public SpeechStatusSource
{
public:
    // `warm` starts the engines' loads (joining any in flight); called when a view shows the states.
    LiveSpeechStatus(TranscriptionService &transcription, SpeechDetector &detector, std::function<void()> warm = {},
                     QObject *parent = nullptr);

    SpeechStatus::Transcription transcription() const override;
    SpeechStatus::Detection detection() const override;
    void viewed() override;

    static SpeechStatus::Transcription map(const TranscriptionModelState &state, const std::optional<QString> &fallback,
                                           std::optional<SpeechRecogniser> recogniser);
    static SpeechStatus::Detection map(const SpeechDetectorState &state);

private:
    TranscriptionService &m_transcription;
    SpeechDetector &m_detector;
    std::function<void()> m_warm;
};

} // namespace quillstead
