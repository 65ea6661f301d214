/*
 * Turns the speech model's and the detector's states into the words the diagnostics window shows
 * and copies. The row texts are built first from small helpers for a path's name, state and
 * failure; the two reports then join those same texts into lines, so window and report can't
 * disagree. Everything is a pure function of the state passed in. Reasons are optional, and a
 * missing one shortens the text.
 */
#include "app/Main/Diagnostics/SpeechStatus.h"

namespace quillstead {

namespace {

// A reason "no memory" gives "Failed — no memory"; without one the text is the bare "Failed", with
// no dangling dash.
QString failed(const std::optional<QString> &reason)
{
    return reason ? QStringLiteral("Failed — ") + *reason : QStringLiteral("Failed");
}

} // namespace

QString SpeechStatus::name(ComputePath path)
{
    // There is no default case, so a compiler that checks enum switches can point here when a path
    // is added. The last case leaves the switch to reach the final return, which also answers a
    // value outside the enum.
    switch (path) {
    case ComputePath::cpuOnly:
        return QStringLiteral("CPU");
    case ComputePath::cpuAndGPU:
        return QStringLiteral("GPU");
    case ComputePath::neuralEngine:
        break;
    }
    return QStringLiteral("Accelerator");
}

QString SpeechStatus::name(Recogniser recogniser)
{
    switch (recogniser) {
    case Recogniser::pocketSphinx:
        return QStringLiteral("PocketSphinx");
    case Recogniser::whisper:
        break;
    }
    return QStringLiteral("Whisper");
}

namespace {

// The reason is read for a failed path only; in any other state a reason left in the struct is not
// shown.
QString pathText(SpeechStatus::PathState state, const std::optional<QString> &reason)
{
    using S = SpeechStatus::PathState;
    switch (state) {
    case S::loading:
        return QStringLiteral("Loading…");
    case S::ready:
        return QStringLiteral("Ready");
    case S::failed:
        return failed(reason);
    case S::timedOut:
        return QStringLiteral("Still compiling (past soft deadline)");
    case S::unsupported:
        return QStringLiteral("Not available on this computer");
    case S::skipped:
        break;
    }
    return QStringLiteral("Not used with this speech model");
}

} // namespace

QString SpeechStatus::Transcription::headline() const
{
    // An active path of cpuOnly with PocketSphinx reads "Running PocketSphinx on CPU"; before the
    // recogniser is known it reads "Running on CPU".
    if (activePath && recogniser)
        return QStringLiteral("Running ") + name(*recogniser) + QStringLiteral(" on ") + name(*activePath);
    if (activePath)
        return QStringLiteral("Running on ") + name(*activePath);
    // With no active path, only a failed fast path counts as unavailable. A failed accelerator, or
    // a fast path past its deadline, still reads as warming up.
    return fast == PathState::failed ? QStringLiteral("Speech model unavailable")
                                     : QStringLiteral("Warming up speech model");
}

QString SpeechStatus::Transcription::fastStatusText() const
{
    // The fallback's reason shows only beside a ready path. In every other state the path's own
    // text wins, with the failure reason if it failed.
    if (fast == PathState::ready && fastFallbackReason)
        return QStringLiteral("Ready — ") + *fastFallbackReason;
    return pathText(fast, fastFailureReason);
}

QString SpeechStatus::Transcription::recogniserText() const
{
    // Both values are needed: a recogniser without an active path is not serving yet.
    if (!activePath || !recogniser)
        return QStringLiteral("None yet");
    if (*recogniser == Recogniser::whisper)
        return QStringLiteral("Whisper (sherpa-onnx)");
    // PocketSphinx is the light model whenever no light Whisper model loads. A model that failed left its
    // reason, which the fast path's row shows.
    if (fastFallbackReason)
        return QStringLiteral("PocketSphinx");
    return QStringLiteral("PocketSphinx — no light Whisper model in the speech models folder");
}

QString SpeechStatus::Transcription::neuralEngineStatusText() const
{
    return pathText(neuralEngine, neuralEngineFailureReason);
}

QString SpeechStatus::Detection::title() const
{
    // The bridge decides first: while it loads or after it fails, the upgrade's state is ignored.
    // Once the bridge is ready, any upgrade that is not ready, even a failed one, reads "Running
    // on CPU".
    switch (bridge) {
    case DetectionPath::loading:
        return QStringLiteral("Warming up speech detection");
    case DetectionPath::failed:
        return QStringLiteral("Speech detection unavailable");
    case DetectionPath::ready:
        break;
    }
    return neuralEngineUpgrade == DetectionUpgrade::ready ? QStringLiteral("Running on the accelerator")
                                                          : QStringLiteral("Running on CPU");
}

QString SpeechStatus::Detection::bridgeText() const
{
    switch (bridge) {
    case DetectionPath::loading:
        return QStringLiteral("Loading…");
    case DetectionPath::ready:
        return QStringLiteral("Ready");
    case DetectionPath::failed:
        break;
    }
    return failed(bridgeFailureReason);
}

QString SpeechStatus::Detection::neuralEngineStatusText() const
{
    switch (neuralEngineUpgrade) {
    case DetectionUpgrade::loading:
        return QStringLiteral("Loading…");
    case DetectionUpgrade::ready:
        return QStringLiteral("Ready");
    case DetectionUpgrade::failed:
        return failed(neuralEngineFailureReason);
    case DetectionUpgrade::unsupported:
        break;
    }
    return QStringLiteral("Not available on this computer");
}

QString SpeechStatus::transcriptionReport(const Transcription &state)
{
    // Each label is padded with spaces to 15 characters, so the values start in one column in a
    // fixed-width font; a new label needs the same width. The detail is appended as it stands, so
    // an empty one leaves the line ending in a dash.
    return QStringList{
        QStringLiteral("Quillstead — on-device speech diagnostics"),
        QStringLiteral("Active path:   ") + (state.activePath ? name(*state.activePath) : QStringLiteral("none yet")),
        QStringLiteral("Fast path:     ") + name(state.fastPath) + QStringLiteral(" — ") + state.fastStatusText(),
        QStringLiteral("Recognizer:    ") + state.recogniserText(),
        QStringLiteral("Accelerator:   ") + state.neuralEngineStatusText(),
        QStringLiteral("Status:        ") + state.headline() + QStringLiteral(" — ") + state.detail,
    }
        .join(QLatin1Char('\n'));
}

QString SpeechStatus::detectionReport(const Detection &state)
{
    // The labels here are padded to 18 characters, the length of the longest one with its space.
    return QStringList{
        QStringLiteral("Quillstead — on-device speech-detection (VAD) diagnostics"),
        QStringLiteral("Bridge (cpuOnly): ") + state.bridgeText(),
        QStringLiteral("Accelerator:      ") + state.neuralEngineStatusText(),
        QStringLiteral("Status:           ") + state.title() + QStringLiteral(" — ") + state.detail,
    }
        .join(QLatin1Char('\n'));
}

} // namespace quillstead
