#pragma once

// What the release of a voice turn decides before and after transcription: the placeholders the
// recogniser writes for silence, the audio gate, and when a failure is shown or dismissed silently.
// Pure; any thread.

#include <QString>

#include <optional>

namespace quillstead {

enum class AudioGateDecision { noFile, noSignal, noSpeech, proceed };

namespace VoiceReleaseRules {

// The recorder's peak level under which a capture counts as silent.
inline constexpr float quietPeak = 0.02f;
// A capture without audio after a hold this long means the device delivered no buffers.
inline constexpr double longHoldSeconds = 1.5;
// A gate rejection of a press held less than this is an accidental tap: no message.
inline constexpr double silentRejectionSeconds = 1.0;
// The live loop looks at the last 8 s only, so each pass costs the same however long the user speaks.
inline constexpr qsizetype liveWindowSamples = 128000;

// The placeholders removed (case-insensitively, nothing put in their place), then trimmed; "..." or
// "…" alone is nothing.
QString cleanTranscript(const QString &text);

bool isQuiet(float peakLevel);
// noFile or noSignal when the capture decides it alone; none when the speech detector must answer.
std::optional<AudioGateDecision> gateWithoutDetector(bool hasAudioFile, bool quiet);
AudioGateDecision gateWithDetector(bool containsSpeech);

bool showsNoBuffersError(std::optional<double> heldSeconds);
bool rejectsSilently(std::optional<double> heldSeconds);
// The hold in whole milliseconds (halves away from zero), never below 0.
std::optional<qint64> holdMilliseconds(std::optional<double> heldSeconds);

} // namespace VoiceReleaseRules

} // namespace quillstead
