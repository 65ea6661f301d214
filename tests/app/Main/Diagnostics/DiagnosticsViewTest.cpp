/*
 * Covers the speech diagnostics screen from its rules to its widgets. Plain Transcription,
 * Detection and GlobalKeysState values go into DiagnosticsRules, which picks marks and builds the
 * report, while the states word their own headlines and titles. The view tests then feed such
 * values through a FixedSpeechStatus or the view's setters and find the results by object name, so
 * those names must stay in step with the view. Copying goes through the application's clipboard,
 * which the tests share, so a test clicks the button before it reads the text.
 */
#include "app/Main/Diagnostics/DiagnosticsView.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Services/Diagnostics/SupportLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace SpeechStatus;
using Tint = DiagnosticsRules::Tint;
using Mark = DiagnosticsRules::Mark;

TEST(DiagnosticsRules, TheSpeechModelsMarkFollowsItsPaths)
{
    // Designated initialisers leave the other fields at their defaults, so a row names just what
    // decides its mark. The accelerator in use is green and the GPU blue, while the CPU turns
    // orange after a failed compile or with a fallback reason. With no active path, a failed fast
    // path gives the warning triangle and an untouched state the dashed circle.
    const struct
    {
        const char *row;
        Transcription state;
        Mark mark;
    } rows[] = {
        {"neural engine active", {.activePath = ComputePath::neuralEngine}, {QStringLiteral("bolt.fill"), Tint::green}},
        {"cpu with a failed compile",
         {.neuralEngine = PathState::failed, .activePath = ComputePath::cpuOnly},
         {QStringLiteral("cpu"), Tint::orange}},
        {"cpu serving another model than the one chosen",
         {.neuralEngine = PathState::unsupported,
          .activePath = ComputePath::cpuOnly,
          .fastFallbackReason = QStringLiteral("full model unavailable (x); the light model serves")},
         {QStringLiteral("cpu"), Tint::orange}},
        {"gpu otherwise", {.activePath = ComputePath::cpuAndGPU}, {QStringLiteral("cpu"), Tint::blue}},
        {"nothing active, fast failed",
         {.fast = PathState::failed},
         {QStringLiteral("exclamationmark.triangle"), Tint::orange}},
        {"warming up", {}, {QStringLiteral("circle.dashed"), Tint::muted}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DiagnosticsRules::transcriptionMark(row.state), row.mark) << row.row;
}

// The status names the recogniser that decodes and the path it runs on; its row says why that one
// unless the fast path's row already gives the fallback's reason.
TEST(DiagnosticsRules, TheSpeechModelNamesTheRecogniserThatRunsAndWhy)
{
    const Transcription cpu{
        .fast = PathState::ready, .neuralEngine = PathState::unsupported, .activePath = ComputePath::cpuOnly};
    // Works on a copy of the base state, so rows can't affect one another. The fallback reason
    // stays empty unless a row gives one, and an empty reason is what makes PocketSphinx explain
    // itself.
    const auto with = [&cpu](std::optional<Recogniser> recogniser, std::optional<QString> fallback = {}) {
        Transcription state = cpu;
        state.recogniser = recogniser;
        state.fastFallbackReason = std::move(fallback);
        return state;
    };
    // The headline needs an active path before it says that anything runs, and it adds the
    // recogniser's name if there is one: cpuOnly with Whisper reads "Running Whisper on CPU",
    // cpuOnly alone "Running on CPU". The two PocketSphinx rows share a headline and differ in the
    // text after the name.
    const struct
    {
        const char *row;
        Transcription state;
        QString headline;
        QString recogniser;
    } rows[] = {
        {"warming up", {}, QStringLiteral("Warming up speech model"), QStringLiteral("None yet")},
        {"PocketSphinx as the light model", with(Recogniser::pocketSphinx),
         QStringLiteral("Running PocketSphinx on CPU"),
         QStringLiteral("PocketSphinx — no light Whisper model in the speech models folder")},
        {"PocketSphinx after the full model was refused",
         with(Recogniser::pocketSphinx,
              QStringLiteral("full model unavailable (its files are damaged or incomplete); the light model serves")),
         QStringLiteral("Running PocketSphinx on CPU"), QStringLiteral("PocketSphinx")},
        {"Whisper", with(Recogniser::whisper), QStringLiteral("Running Whisper on CPU"),
         QStringLiteral("Whisper (sherpa-onnx)")},
        {"a path without a named recogniser", cpu, QStringLiteral("Running on CPU"), QStringLiteral("None yet")},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.state.headline(), row.headline) << row.row;
        EXPECT_EQ(row.state.recogniserText(), row.recogniser) << row.row;
    }
}

TEST(DiagnosticsRules, TheDetectorsMarkAndTitleFollowTheBridgeAndUpgrade)
{
    using B = DetectionPath;
    using U = DetectionUpgrade;
    // The bridge decides first: while it loads or after it fails, a ready upgrade changes nothing.
    // Once the bridge is ready the upgrade picks the mark. Three of its states share the title
    // "Running on CPU", so the tint alone tells a failed upgrade, orange, from one that is loading
    // or unsupported, blue.
    const struct
    {
        B bridge;
        U upgrade;
        Mark mark;
        QString title;
    } rows[] = {
        {B::loading,
         U::ready,
         {QStringLiteral("circle.dashed"), Tint::muted},
         QStringLiteral("Warming up speech detection")},
        {B::ready, U::ready, {QStringLiteral("bolt.fill"), Tint::green}, QStringLiteral("Running on the accelerator")},
        {B::ready, U::failed, {QStringLiteral("cpu"), Tint::orange}, QStringLiteral("Running on CPU")},
        {B::ready, U::loading, {QStringLiteral("cpu"), Tint::blue}, QStringLiteral("Running on CPU")},
        {B::ready, U::unsupported, {QStringLiteral("cpu"), Tint::blue}, QStringLiteral("Running on CPU")},
        {B::failed,
         U::ready,
         {QStringLiteral("exclamationmark.triangle"), Tint::orange},
         QStringLiteral("Speech detection unavailable")},
    };
    for (const auto &row : rows) {
        const Detection state{.bridge = row.bridge, .neuralEngineUpgrade = row.upgrade};
        EXPECT_EQ(DiagnosticsRules::detectionMark(state), row.mark) << row.title.toStdString();
        EXPECT_EQ(state.title(), row.title);
    }
}

TEST(DiagnosticsRules, AFailedBridgeNamesItsReasonOnlyWhenThereIsOne)
{
    EXPECT_EQ((Detection{.bridge = DetectionPath::failed}).bridgeText(), QStringLiteral("Failed"));
    // The outer parentheses are needed: the preprocessor does not group by braces, so the comma
    // between the two initialisers would split the macro's arguments.
    EXPECT_EQ(
        (Detection{.bridge = DetectionPath::failed, .bridgeFailureReason = QStringLiteral("no model")}).bridgeText(),
        QStringLiteral("Failed — no model"));
}

TEST(DiagnosticsRules, TheReportLinesUpItsValues)
{
    const Transcription model{.fastPath = ComputePath::cpuAndGPU,
                              .fast = PathState::ready,
                              .neuralEngine = PathState::timedOut,
                              .activePath = ComputePath::cpuAndGPU,
                              .detail = QStringLiteral("Fast model ready.")};
    const Detection detector{.bridge = DetectionPath::ready,
                             .neuralEngineUpgrade = DetectionUpgrade::failed,
                             .neuralEngineFailureReason = QStringLiteral("compile"),
                             .detail = QStringLiteral("On CPU.")};
    const GlobalKeysState keys{GlobalKeysState::Source::x11, GlobalKeysState::Availability::available, {}};
    // Values start after 15 characters in the first block, the 12 of "Active path:" and 3 spaces,
    // and after 18 in the second, where "Bridge (cpuOnly):" is longer. A Status line joins the
    // headline or title to the detail with a dash. The text ends without a newline, and tests
    // below rely on that when they match the end of the copied report.
    EXPECT_EQ(DiagnosticsRules::report(model, detector, keys),
              QStringLiteral("Quillstead — on-device speech diagnostics\n"
                             "Active path:   GPU\n"
                             "Fast path:     GPU — Ready\n"
                             "Recognizer:    None yet\n"
                             "Accelerator:   Still compiling (past soft deadline)\n"
                             "Status:        Running on GPU — Fast model ready.\n"
                             "\n"
                             "Quillstead — on-device speech-detection (VAD) diagnostics\n"
                             "Bridge (cpuOnly): Ready\n"
                             "Accelerator:      Failed — compile\n"
                             "Status:           Running on CPU — On CPU.\n"
                             "\n"
                             "Global keys: X11 — Available"));
    EXPECT_TRUE(SpeechStatus::transcriptionReport({}).contains(QStringLiteral("Active path:   none yet")));
}

TEST(DiagnosticsRules, TheMailLinkEncodesSubjectAndBody)
{
    const auto url = DiagnosticsRules::supportMailURL(QStringLiteral("support@example.com"));
    ASSERT_TRUE(url);
    // FullyEncoded keeps the percent codes in the text; the default form would decode the spaces
    // again. The long dash is three bytes in UTF-8, hence %E2%80%94, and the two line breaks at
    // the end are %0A%0A.
    const QString text = url->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.startsWith(QStringLiteral("mailto:support@example.com?subject=Ondi%20diagnostics&body="
                                               "Diagnostics%20are%20on%20your%20clipboard%20%E2%80%94%20paste%20them"
                                               "%20here.%0A%0A")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u' '));
    EXPECT_FALSE(DiagnosticsRules::supportMailURL(std::nullopt));
}

// Without a support address the intro ends before the mail's sentence and only Copy is offered.
TEST(DiagnosticsView, TheMailButtonAndItsSentenceNeedAnAddress)
{
    const struct
    {
        const char *name;
        std::optional<QString> address;
        QString intro;
        bool mailButton;
    } rows[] = {
        {"with an address", QStringLiteral("support@example.com"),
         QStringLiteral("Everything here is local to this computer. Use “Email to support” to send it to "
                        "support@example.com."),
         true},
        {"without one", std::nullopt, QStringLiteral("Everything here is local to this computer."), false},
    };
    for (const auto &row : rows) {
        // The view keeps reading from the source, so the source is declared first and outlives it.
        FixedSpeechStatus source;
        DiagnosticsView view(source, row.address);
        EXPECT_EQ(DiagnosticsRules::introLine(row.address), row.intro) << row.name;
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("diagnosticsIntro"))->text(), row.intro) << row.name;
        // The button must be absent, not merely disabled or hidden, since findChild would still
        // find it then.
        EXPECT_EQ(view.findChild<QPushButton *>(QStringLiteral("emailDiagnostics")) != nullptr, row.mailButton)
            << row.name;
        EXPECT_TRUE(view.findChild<QPushButton *>(QStringLiteral("copyDiagnostics"))) << row.name;
    }
}

TEST(DiagnosticsView, ShowsTheLoadingStatesUntilTheSourceChangesAndCopiesTheReport)
{
    FixedSpeechStatus source;
    DiagnosticsView view(source, QStringLiteral("support@example.com"));
    // Looks the labels up again on every call, so it sees the current ones even if the view
    // replaced them. findChildren returns them in child order, which the positions 0 and 4 below
    // rely on.
    const auto values = [&view] {
        QStringList texts;
        for (const auto *label : view.findChildren<QLabel *>(QStringLiteral("detailValue")))
            texts << label->text();
        return texts;
    };
    EXPECT_EQ(values(),
              (QStringList{QStringLiteral("None yet"), QStringLiteral("None yet"), QStringLiteral("Loading…"),
                           QStringLiteral("Loading…"), QStringLiteral("Loading…"), QStringLiteral("Loading…")}));
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("transcriptionStatusRow"))
                  ->findChild<GlyphIcon *>(QStringLiteral("statusSymbol"))
                  ->symbol(),
              QStringLiteral("circle.dashed"));

    // Writing the fields tells the view nothing; the changed signal does, so both are set before
    // it is emitted and one signal covers them.
    source.model.activePath = ComputePath::neuralEngine;
    source.detector.bridge = DetectionPath::failed;
    Q_EMIT source.changed();
    EXPECT_EQ(values().first(), QStringLiteral("Accelerator"));
    EXPECT_EQ(values().at(4), QStringLiteral("Failed"));

    view.findChild<QPushButton *>(QStringLiteral("copyDiagnostics"))->click();
    // The expected text is built from the same source with the default global keys, so a view that
    // was never given any must report that same default.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), DiagnosticsRules::report(source.model, source.detector));
}

// Without wl-clipboard a dictation that can't be typed is lost: the view and the copied report name the
// missing programs, and say nothing of them while they are there.
TEST(DiagnosticsView, SaysWhenNoClipboardProgramWasFound)
{
    FixedSpeechStatus source;
    DiagnosticsView view(source, QStringLiteral("support@example.com"));
    const auto row = [&view] { return view.findChild<QWidget *>(QStringLiteral("clipboardStatusRow")); };
    const auto copied = [&view] {
        view.findChild<QPushButton *>(QStringLiteral("copyDiagnostics"))->click();
        return QGuiApplication::clipboard()->text();
    };
    EXPECT_EQ(row(), nullptr);
    EXPECT_FALSE(copied().contains(QStringLiteral("wl-copy")));

    // The row has to appear and disappear within the call, as no events are processed here. A row
    // left to deleteLater would still be found by findChild after the last call.
    view.setClipboardReachable(false);
    ASSERT_NE(row(), nullptr);
    QStringList texts;
    for (const auto *label : row()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("Install wl-clipboard"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(copied().endsWith(QStringLiteral("Clipboard: wl-copy and wl-paste not found")));

    view.setClipboardReachable(true);
    EXPECT_EQ(row(), nullptr);
}

TEST(DiagnosticsView, AGlobalKeysLineNamesTheSourceThatRunsAndWhetherItsKeysServe)
{
    using Availability = GlobalKeysState::Availability;
    using Source = GlobalKeysState::Source;
    FixedSpeechStatus source;
    DiagnosticsView view(source, QStringLiteral("support@example.com"));
    const auto row = [&view] { return view.findChild<QWidget *>(QStringLiteral("globalKeysStatusRow")); };
    // An empty optional means there is no such label, which differs from a label with empty text;
    // rows without a detail expect the former. The status row must exist here, so the loop asserts
    // it before the first use.
    const auto labelText = [&row](const char *name) {
        const auto *label = row()->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? std::optional(label->text()) : std::nullopt;
    };
    // A title is the source and its availability joined by a dash, except in the last row: the
    // desktop serves the keys, but one of them can't fire, and that problem takes the place of
    // "Available". States still waiting for an answer are muted, working keys green and the rest
    // orange. In the GNOME row a second sentence follows the usual detail.
    const struct
    {
        const char *name;
        GlobalKeysState keys;
        const char *title;
        std::optional<QString> detail;
        Mark mark;
    } rows[] = {
        {"before any answer",
         {},
         "No key source — Still asking the desktop",
         {},
         {QStringLiteral("circle.dashed"), Tint::muted}},
        {"X11 grabs",
         {Source::x11, Availability::available, {}},
         "X11 — Available",
         {},
         {QStringLiteral("keyboard"), Tint::green}},
        {"portal asking",
         {Source::portal, Availability::unknown, {}},
         "Desktop portal — Still asking the desktop",
         {},
         {QStringLiteral("circle.dashed"), Tint::muted}},
        {"portal refused",
         {Source::portal, Availability::declined, QStringLiteral("KDE")},
         "Desktop portal — Refused",
         GlobalKeysCopy::declinedBody,
         {QStringLiteral("exclamationmark.triangle"), Tint::orange}},
        {"portal without a key",
         {Source::portal, Availability::unassigned, QStringLiteral("KDE")},
         "Desktop portal — Taken by the desktop without a key",
         GlobalKeysCopy::unassignedBody,
         {QStringLiteral("exclamationmark.triangle"), Tint::orange}},
        {"nothing offered on GNOME",
         {Source::portal, Availability::none, QStringLiteral("GNOME")},
         "Desktop portal — Not offered by this desktop",
         GlobalKeysCopy::noneBody + QStringLiteral(" ") + GlobalKeysCopy::gnomeLater,
         {QStringLiteral("exclamationmark.triangle"), Tint::orange}},
        {"served, but the dictation key is Super alone under KDE",
         {Source::portal,
          Availability::available,
          QStringLiteral("KDE"),
          {{QStringLiteral("Right Super"), HoldKeyReach::Why::superAloneOnKde}}},
         "Desktop portal — Right Super never fires here",
         GlobalKeysCopy::superAloneOnKdeBody.arg(QStringLiteral("Right Super")) + QStringLiteral(" ")
             + GlobalKeysCopy::pickAnother,
         {QStringLiteral("exclamationmark.triangle"), Tint::orange}},
    };
    for (const auto &expected : rows) {
        // One view goes through all rows, so setGlobalKeys must replace what an earlier row left
        // behind, not just fill an empty view.
        view.setGlobalKeys(expected.keys);
        ASSERT_NE(row(), nullptr) << expected.name;
        EXPECT_EQ(labelText("statusTitle"), QString::fromUtf8(expected.title)) << expected.name;
        EXPECT_EQ(labelText("statusDetail"), expected.detail) << expected.name;
        EXPECT_EQ(row()->findChild<GlyphIcon *>(QStringLiteral("statusSymbol"))->symbol(), expected.mark.symbol)
            << expected.name;
        // The widget check above covers the symbol; the tint is compared here, on the rule itself.
        EXPECT_EQ(DiagnosticsRules::globalKeysMark(expected.keys), expected.mark) << expected.name;
        view.findChild<QPushButton *>(QStringLiteral("copyDiagnostics"))->click();
        // Matching the end also shows that the detail sentence stays out of the copied report,
        // since nothing may follow the title.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\n\nGlobal keys: ")
                                                                  + QString::fromUtf8(expected.title)))
            << expected.name;
    }
}

} // namespace
} // namespace quillstead
