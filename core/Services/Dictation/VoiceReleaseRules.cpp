/*
 * Answers small yes-or-no and clean-up questions about a finished capture from plain values, with
 * no state between calls. The audio gate has two stages: gateWithoutDetector goes first, and only
 * when it returns nothing is gateWithDetector's answer needed.
 */
#include "core/Services/Dictation/VoiceReleaseRules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quillstead::VoiceReleaseRules {

QString cleanTranscript(const QString &text)
{
    // In this order: "[ INAUDIBLE ]" before "[INAUDIBLE]" so neither leaves a piece of the other.
    static const QStringList placeholders{QStringLiteral("[BLANK_AUDIO]"), QStringLiteral("[SILENCE]"),
                                          QStringLiteral("[NO_SPEECH]"),   QStringLiteral("[ INAUDIBLE ]"),
                                          QStringLiteral("[INAUDIBLE]"),   QStringLiteral("(silence)"),
                                          QStringLiteral("(no speech)")};
    QString cleaned = text;
    for (const QString &placeholder : placeholders)
        cleaned.remove(placeholder, Qt::CaseInsensitive);
    cleaned = cleaned.trimmed();
    // Compared after trimming, so "[SILENCE] ..." also ends up empty, while "well..." keeps its
    // dots.
    if (cleaned == QStringLiteral("...") || cleaned == QStringLiteral("…"))
        return QString();
    return cleaned;
}

bool isQuiet(float peakLevel)
{
    return peakLevel < quietPeak;
}

std::optional<AudioGateDecision> gateWithoutDetector(bool hasAudioFile, bool quiet)
{
    // A missing file takes precedence over a quiet level, so noSignal implies that there is a
    // file.
    if (!hasAudioFile)
        return AudioGateDecision::noFile;
    if (quiet)
        return AudioGateDecision::noSignal;
    return std::nullopt;
}

AudioGateDecision gateWithDetector(bool containsSpeech)
{
    return containsSpeech ? AudioGateDecision::proceed : AudioGateDecision::noSpeech;
}

bool showsNoBuffersError(std::optional<double> heldSeconds)
{
    // An unknown hold makes both this and rejectsSilently false. A hold of 1.2 s satisfies
    // neither, since their limits leave a gap from 1.0 to 1.5.
    return heldSeconds && *heldSeconds >= longHoldSeconds;
}

bool rejectsSilently(std::optional<double> heldSeconds)
{
    return heldSeconds && *heldSeconds < silentRejectionSeconds;
}

std::optional<qint64> holdMilliseconds(std::optional<double> heldSeconds)
{
    // llround has no defined result for NaN or infinity, so those give nothing. 1.25 s becomes
    // 1250, and a negative hold becomes 0.
    if (!heldSeconds || !std::isfinite(*heldSeconds))
        return std::nullopt;
    return std::max<qint64>(0, std::llround(*heldSeconds * 1000.0));
}

} // namespace quillstead::VoiceReleaseRules
