/*
 * Collects the texts shown by views and held in message constants, and fails if one of them names
 * a place found on a Mac. Each row of the table pairs a name with a function that returns texts,
 * either read from a freshly built widget or taken from a constant or a decision. One loop then
 * passes each text to the shared check.
 */
#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Main/Sidebar/ProjectsPanel.h"
#include "app/Main/Thread/CapabilityShowcase.h"
#include "app/Main/Thread/ImageLightbox.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "app/Services/Voice/VoiceTurnPolicies.h"
#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "tests/app/HUD/HudFixture.h"
#include "tests/support/MacPlaceNames.h"
#include "tests/support/ReadTexts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

using test::readTexts;

const QString support = QStringLiteral("support@example.com");

// What the speech services report on this computer: PocketSphinx on the CPU, no accelerator.
SpeechStatus::Transcription thisComputersSpeech()
{
    TranscriptionModelState state;
    state.apply({TranscriptionLoadEvent::Kind::fastReady, {}});
    // Set by hand after the load event, so the fast path is ready while the neural engine is
    // unsupported.
    state.neuralEngine = TranscriptionPathState::unsupported;
    SpeechStatus::Transcription out;
    out.fast = state.fast;
    out.neuralEngine = state.neuralEngine;
    out.activePath = state.activePath;
    out.recogniser = SpeechRecogniser::pocketSphinx;
    // The detail is worked out from the state, so it is read after both changes above.
    out.detail = state.detail();
    return out;
}

// The views and messages of this build name the Linux places, programs and gestures a person has.
TEST(LinuxPlaceNames, ViewsNameWhatThisComputerHas)
{
    // The texts are functions and not ready lists, so a widget or fixture is built when its row is
    // reached and gone before the next row starts. The lambdas return strings, which outlive the
    // widgets they were read from.
    const struct
    {
        const char *name;
        std::function<QStringList()> texts;
    } rows[] = {
        {"voice panel, accessibility lost",
         [] {
             test::HudFixture f;
             f.hud->showDictationAXLost(QStringLiteral("words"), false);
             return readTexts(*f.hud->view()->card());
         }},
        {"voice panel, relaunch to finish",
         [] {
             test::HudFixture f;
             // The flag is the one difference from the row above, and it selects the relaunch
             // message.
             f.hud->showDictationAXLost(QStringLiteral("words"), true);
             return readTexts(*f.hud->view()->card());
         }},
        {"image viewer",
         [] {
             QWidget content;
             ImageLightboxOverlay overlay(&content);
             return readTexts(overlay);
         }},
        {"About settings", [] { return readTexts(AboutSettingsPanel(support, [](const QUrl &) {})); }},
        {"capability showcase", [] { return readTexts(CapabilityShowcase()); }},
        {"projects, none yet", [] { return QStringList{ProjectsPanel::emptyText}; }},
        {"reminders without notifications", [] { return QStringList{RemindersStore::notificationsDisabled}; }},
        {"microphone refused",
         [] { return QStringList{VoiceCaptureGate::decide(TurnSource::hotkey, MicAuthStatus::denied).message}; }},
        {"diagnostics",
         [] {
             // The status is a local that the view reads, so it stays in scope until the texts are
             // collected. The plain text report is checked along with the view.
             FixedSpeechStatus status;
             status.model = thisComputersSpeech();
             status.detector.bridge = SpeechStatus::DetectionPath::ready;
             status.detector.neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported;
             return readTexts(DiagnosticsView(status, support))
                 << DiagnosticsRules::report(status.model, status.detector);
         }},
    };
    // An empty optional means that no such place was found; otherwise the failure shows the row
    // and the whole text.
    for (const auto &row : rows)
        for (const QString &text : row.texts())
            EXPECT_EQ(test::macPlaceIn(text), std::nullopt) << row.name << ": " << text.toStdString();
}

} // namespace
