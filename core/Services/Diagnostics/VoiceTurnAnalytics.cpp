#include "core/Services/Diagnostics/VoiceTurnAnalytics.h"

namespace quillstead::VoiceTurnAnalytics {

namespace {
// Half a second at 16 kHz: anything shorter holds no speech worth transcribing.
constexpr int minimumAudioSamples = 8000;
} // namespace

QString Outcome::outcomeValue() const
{
    return m_reason ? QStringLiteral("failed") : QStringLiteral("completed");
}

QString inputMethod(const std::optional<QString> &activeThreadId)
{
    return activeThreadId ? QStringLiteral("composer") : QStringLiteral("hotkey");
}

Outcome finishOutcome(int sampleCount, const QString &appleFinalText, const std::optional<QString> &whisperResult,
                      const QString &fallbackText)
{
    if (!appleFinalText.isEmpty())
        return Outcome::completed();
    // A fallback text means the turn still produced something to act on.
    const auto failed = [&](const char *reason) {
        return fallbackText.isEmpty() ? Outcome::failed(QString::fromLatin1(reason)) : Outcome::completed();
    };
    if (sampleCount <= minimumAudioSamples)
        return failed("no_audio");
    if (!whisperResult)
        return failed("transcribe_failed");
    if (!whisperResult->isEmpty())
        return Outcome::completed();
    return failed("no_speech");
}

} // namespace quillstead::VoiceTurnAnalytics
