#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// Property values of a voice turn's analytics events ("turn_kind", "input_method", "outcome",
// "failure_reason").
namespace VoiceTurnAnalytics {

class Outcome
{
public:
    static Outcome completed() { return Outcome({}); }
    static Outcome failed(const QString &reason) { return Outcome(reason); }

    // "completed" or "failed".
    QString outcomeValue() const;
    // The reason of a failed turn; nothing for a completed one.
    std::optional<QString> failureReason() const { return m_reason; }

    bool operator==(const Outcome &) const = default;

private:
    explicit Outcome(std::optional<QString> reason)
        : m_reason(std::move(reason))
    {
    }
    std::optional<QString> m_reason; // set exactly when failed
};

inline const QString turnKind = QStringLiteral("command");

// "composer" when the turn belongs to a thread (even one with an empty id), "hotkey" otherwise.
QString inputMethod(const std::optional<QString> &activeThreadId);

// How a turn ended, from the recorded sample count, the platform recogniser's final text, the on-device
// model's text (nothing when it failed or gave no text) and a fallback text. Texts are tested untrimmed.
Outcome finishOutcome(int sampleCount, const QString &appleFinalText, const std::optional<QString> &whisperResult,
                      const QString &fallbackText);

} // namespace VoiceTurnAnalytics
} // namespace quillstead
