#pragma once

// A coordinator in idle with scripted voice devices, dictation desktop, analytics, voice log and the
// hot-key and dictation switches in the test's own defaults; helpers that press and hold keys on the
// manual clock.

#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/RecordingAnalytics.h"

#include <QCoreApplication>

#include <chrono>

namespace quillstead::test {

class VoiceTurnFixture
{
public:
    using Case = CoordinatorPhase::Case;

    ManualClock &clock() { return f.env.clock.clock; }

    // Moves the clock and lets what woke up run.
    void advance(std::chrono::milliseconds by)
    {
        clock().advance(by);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Presses the key and keeps it down `held` (from the press), past the 0.45 s deferral.
    bool pressFor(HotkeyMode mode, std::chrono::milliseconds held)
    {
        using namespace std::chrono_literals;
        coordinator->handleHotkeyPress(mode, altHeld);
        advance(450ms);
        const bool started = processEventsUntil(
            [&] { return coordinator->phase().is(Case::recording) || coordinator->phase().is(Case::dictating); });
        if (held > 450ms)
            advance(held - 450ms);
        return started;
    }

    // A whole turn: press, hold, release, and run until the coordinator is idle again (or `until`).
    bool turnOf(HotkeyMode mode, std::chrono::milliseconds held, const std::function<bool()> &until = {})
    {
        if (!pressFor(mode, held))
            return false;
        coordinator->handleHotkeyRelease(mode);
        return f.settleUntil(until ? until : [&] { return coordinator->phase().is(Case::idle); });
    }

    QList<RecordingAnalyticsSink::Event> stopped() const
    {
        return analytics.sink->named(QStringLiteral("voice_assistant_stopped"));
    }
    QVariant stoppedValue(const char *key) const
    {
        const auto events = stopped();
        return events.isEmpty() ? QVariant() : events.last().properties.value(QString::fromLatin1(key));
    }

    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    HudDebounceSettings debounce{f.defaults()};
    SharedInstance<HudDebounceSettings>::ScopedOverride installedDebounce{&debounce};
    DictationSettings dictationSettings{f.defaults()};
    SharedInstance<DictationSettings>::ScopedOverride installedDictationSettings{&dictationSettings};
    VoiceLogStore voiceLog{f.defaults(), f.env.clock.clock};
    SharedInstance<VoiceLogStore>::ScopedOverride installedVoiceLog{&voiceLog};
    AppCoordinator *coordinator = nullptr;
    bool altHeld = false;
};

} // namespace quillstead::test
