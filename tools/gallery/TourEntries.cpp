#include "app/Main/AboutDialog.h"
#include "app/Main/Diagnostics/DiagnosticsView.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "app/Main/Tour/TourAnchors.h"
#include "core/Services/Config/Defaults.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/DefaultKeys.h"
#include "tools/gallery/fixtures/SupportAddress.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// A window-like host with a dark sidebar and a composer bar, its own tour controller on a throw-away
// defaults file, and the overlay over it at one step (or -1 for no step at all).
class TourHost : public QWidget
{
public:
    TourHost(int step, bool anchored, HeldKeysReach reach = {})
        : m_defaults(m_dir.filePath(QStringLiteral("gallery.conf")))
        , m_controller(&m_defaults, {})
    {
        setFixedSize(900, 560);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *sidebar = new QWidget(this);
        sidebar->setFixedWidth(220);
        setGround(sidebar, AppColor::sideBg());
        auto *nav = new QVBoxLayout(sidebar);
        nav->setContentsMargins(10, 16, 10, 16);
        nav->setSpacing(4);
        const std::pair<const char *, TourAnchor> rows[] = {{"Ondi", TourAnchor::navOndi},
                                                            {"Catchup", TourAnchor::navCatchup},
                                                            {"Tasks", TourAnchor::navTasks},
                                                            {"Reminders", TourAnchor::navReminders},
                                                            {"Helpers", TourAnchor::navHelpers}};
        for (const auto &[title, anchor] : rows) {
            QLabel *label = textLabel(QString::fromLatin1(title), AppFont::geist(13), AppColor::sideFg(),
                                      QStringLiteral("navRow"), sidebar);
            label->setFixedHeight(32);
            label->setContentsMargins(10, 0, 0, 0);
            nav->addWidget(label);
            if (anchored)
                m_anchors.mark(anchor, label);
        }
        nav->addStretch(1);
        row->addWidget(sidebar);
        // Rows that cannot be pointed at are out of sight, as in a window too narrow for its sidebar.
        sidebar->setVisible(anchored);
        auto *main = new QWidget(this);
        setGround(main, AppColor::bgElev());
        auto *column = new QVBoxLayout(main);
        column->addStretch(1);
        QLabel *composer = textLabel(QStringLiteral("Ask Ondi anything"), AppFont::geist(14), AppColor::muted2(),
                                     QStringLiteral("composer"), main);
        composer->setFixedHeight(52);
        column->addWidget(composer);
        if (anchored)
            m_anchors.mark(TourAnchor::composer, composer);
        row->addWidget(main, 1);

        auto *overlay = MainTourOverlay::install(this, m_controller, m_anchors);
        overlay->setHotkeyLabels(defaultAssistantKey(), defaultDictationKey(), reach);
        if (step >= 0) {
            m_controller.begin(QStringLiteral("gallery"));
            for (int i = 0; i < step; ++i)
                m_controller.advance();
        }
    }

private:
    QTemporaryDir m_dir;
    Defaults m_defaults;
    MainTourController m_controller;
    TourAnchors m_anchors;
};

// The view with the source it reads, which lives as long as the view.
std::unique_ptr<QWidget> diagnostics(std::unique_ptr<FixedSpeechStatus> source, const GlobalKeysState &keys = {},
                                     const std::optional<QString> &support = supportAddress)
{
    auto view = std::make_unique<DiagnosticsView>(*source, support);
    view->setGlobalKeys(keys);
    view->resize(560, 820);
    source.release()->setParent(view.get());
    return view;
}

// PocketSphinx serving on the CPU, as on this build, with the fallback's reason if any.
SpeechStatus::Transcription thisComputersModel(std::optional<QString> fallback)
{
    TranscriptionModelState state;
    state.neuralEngine = TranscriptionPathState::unsupported;
    state.apply({TranscriptionLoadEvent::Kind::fastReady, {}});
    return {.fast = state.fast,
            .neuralEngine = state.neuralEngine,
            .activePath = state.activePath,
            .fastFallbackReason = std::move(fallback),
            .recogniser = SpeechRecogniser::pocketSphinx,
            .detail = state.detail()};
}

// The rail on the sidebar's dark ground.
std::unique_ptr<QWidget> railOnSidebar(SetupTasksState state, bool hovering)
{
    auto ground = std::make_unique<QWidget>();
    setGround(ground.get(), AppColor::sideBg());
    auto *layout = new QVBoxLayout(ground.get());
    layout->setContentsMargins(8, 8, 8, 8);
    auto *rail = new FinishSetupRail(state, ground.get());
    rail->setHovering(hovering);
    layout->addWidget(rail);
    return ground;
}

} // namespace

void registerTourViews(GalleryRegistry &registry)
{
    const struct
    {
        const char *state;
        int step;
        bool anchored;
        HeldKeysReach reach;
    } tours[] = {{"welcome", 0, true, {}},
                 {"sidebar-spotlight", 2, true, {}},
                 {"composer-spotlight", 7, true, {}},
                 {"anchor-off-screen", 3, false, {}},
                 // Keys this desktop never delivers: the texts say so instead of "Hold".
                 {"welcome-assistant-key-unreachable", 0, true, {KeyReach::keyTaken, KeyReach::reaches}},
                 {"welcome-dictation-key-unreachable", 0, true, {KeyReach::reaches, KeyReach::keyTaken}},
                 {"welcome-no-key-reaches", 0, true, {KeyReach::keyTaken, KeyReach::keyTaken}},
                 {"composer-spotlight-key-unreachable", 7, true, {KeyReach::keyTaken, KeyReach::reaches}},
                 // The desktop serves no hotkey at all.
                 {"welcome-hotkeys-refused", 0, true, {KeyReach::refused, KeyReach::refused}},
                 {"welcome-hotkeys-unassigned", 0, true, {KeyReach::unassigned, KeyReach::unassigned}},
                 {"welcome-no-hotkeys", 0, true, {KeyReach::noHotkeys, KeyReach::noHotkeys}}};
    for (const auto &tour : tours)
        registry.add(QStringLiteral("tour-overlay"), QString::fromLatin1(tour.state), 900,
                     [tour] { return std::make_unique<TourHost>(tour.step, tour.anchored, tour.reach); });

    const std::pair<const char *, SetupTasksState> states[] = {{"none-done", {false, false, false}},
                                                               {"integrations-done", {true, false, false}},
                                                               {"two-done", {true, true, false}},
                                                               {"tour-and-task-done", {false, true, true}}};
    // The rail shows only how many tasks are done: one state per count.
    QSet<int> railCounts;
    for (const auto &[name, state] : states) {
        registry.add(QStringLiteral("setup-strip"), QString::fromLatin1(name), 720,
                     [state] { return framed(new SetupStrip(state, QStringLiteral("Right Alt"))); });
        registry.add(QStringLiteral("setup-tasks-card"), QString::fromLatin1(name), 480,
                     [state] { return framed(new SetupTasksCard(state, QStringLiteral("Right Alt"), true)); });
        if (!railCounts.contains(state.doneCount())) {
            railCounts.insert(state.doneCount());
            registry.add(QStringLiteral("finish-setup-rail"), QString::fromLatin1(name), 240,
                         [state] { return railOnSidebar(state, false); });
        }
    }
    registry.add(QStringLiteral("setup-tasks-card"), QStringLiteral("without-replay"), 480, [] {
        return framed(new SetupTasksCard({true, false, false}, QStringLiteral("Right Alt"), false));
    });
    // The first task's hint on a desktop that never delivers the assistant key, or serves no hotkey.
    const struct
    {
        const char *strip;
        const char *card;
        KeyReach reach;
    } unreachable[] = {{"two-done-key-unreachable", "key-unreachable", KeyReach::keyTaken},
                       {"two-done-hotkeys-refused", "hotkeys-refused", KeyReach::refused},
                       {"two-done-hotkeys-unassigned", "hotkeys-unassigned", KeyReach::unassigned},
                       {"two-done-no-hotkeys", "no-hotkeys", KeyReach::noHotkeys}};
    for (const auto &state : unreachable) {
        const KeyReach reach = state.reach;
        registry.add(QStringLiteral("setup-strip"), QString::fromLatin1(state.strip), 720, [reach] {
            auto *strip = new SetupStrip({true, true, false}, QStringLiteral("Right Alt"));
            strip->setAssistantKeyReaches(reach);
            return framed(strip);
        });
        registry.add(QStringLiteral("setup-tasks-card"), QString::fromLatin1(state.card), 480, [reach] {
            auto *card = new SetupTasksCard({true, true, false}, QStringLiteral("Right Super"), true);
            card->setAssistantKeyReaches(reach);
            return framed(card);
        });
    }
    registry.add(QStringLiteral("finish-setup-rail"), QStringLiteral("hovering"), 240, [] {
        return railOnSidebar({true, false, false}, true);
    });

    registry.add(QStringLiteral("diagnostics"), QStringLiteral("loading"), 560,
                 [] { return diagnostics(std::make_unique<FixedSpeechStatus>()); });
    registry.add(QStringLiteral("diagnostics"), QStringLiteral("pocketsphinx-on-the-cpu"), 560, [] {
        auto source = std::make_unique<FixedSpeechStatus>();
        source->model = thisComputersModel(std::nullopt);
        source->detector = {.bridge = SpeechStatus::DetectionPath::ready,
                            .neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported};
        return diagnostics(std::move(source));
    });
    registry.add(QStringLiteral("diagnostics"), QStringLiteral("no-support-address"), 560, [] {
        auto source = std::make_unique<FixedSpeechStatus>();
        source->model = thisComputersModel(std::nullopt);
        source->detector = {.bridge = SpeechStatus::DetectionPath::ready,
                            .neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported};
        std::unique_ptr<QWidget> view = diagnostics(std::move(source), {}, std::nullopt);
        view->setMinimumHeight(880); // down to the button row
        return view;
    });
    registry.add(QStringLiteral("diagnostics"), QStringLiteral("cpu-with-failures"), 560, [] {
        auto source = std::make_unique<FixedSpeechStatus>();
        source->model = thisComputersModel(
            QStringLiteral("full model unavailable (its files are damaged or incomplete); the light model serves"));
        source->detector = {.bridge = SpeechStatus::DetectionPath::failed,
                            .bridgeFailureReason = QStringLiteral("model file missing"),
                            .neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported,
                            .detail = QStringLiteral("Voice turns are transcribed without a speech check.")};
        return diagnostics(std::move(source));
    });
    // The global keys' line as each source can answer, on the speech states of this build.
    using Keys = GlobalKeysState;
    const struct
    {
        const char *name;
        GlobalKeysState keys;
    } keyStates[] = {
        {"keys-x11", {Keys::Source::x11, Keys::Availability::available, {}}},
        {"keys-portal-asking", {Keys::Source::portal, Keys::Availability::unknown, QStringLiteral("KDE")}},
        {"keys-portal-declined", {Keys::Source::portal, Keys::Availability::declined, QStringLiteral("KDE")}},
        {"keys-portal-unassigned", {Keys::Source::portal, Keys::Availability::unassigned, QStringLiteral("KDE")}},
        {"keys-none-gnome", {Keys::Source::portal, Keys::Availability::none, QStringLiteral("ubuntu:GNOME")}},
        {"keys-altgr-and-super",
         {Keys::Source::portal,
          Keys::Availability::available,
          QStringLiteral("KDE"),
          {{QStringLiteral("Right Alt"), HoldKeyReach::Why::rightAltIsAltGr},
           {QStringLiteral("Right Super"), HoldKeyReach::Why::superAloneOnKde}}}},
    };
    for (const auto &state : keyStates) {
        registry.add(QStringLiteral("diagnostics"), QString::fromLatin1(state.name), 560, [keys = state.keys] {
            auto source = std::make_unique<FixedSpeechStatus>();
            source->model = thisComputersModel(std::nullopt);
            source->detector = {.bridge = SpeechStatus::DetectionPath::ready,
                                .neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported};
            std::unique_ptr<QWidget> view = diagnostics(std::move(source), keys);
            view->setMinimumHeight(880); // down to the keys' line, below the speech sections
            return view;
        });
    }
    registry.add(QStringLiteral("diagnostics"), QStringLiteral("no-wl-clipboard"), 560, [] {
        auto source = std::make_unique<FixedSpeechStatus>();
        source->model = thisComputersModel(std::nullopt);
        source->detector = {.bridge = SpeechStatus::DetectionPath::ready,
                            .neuralEngineUpgrade = SpeechStatus::DetectionUpgrade::unsupported};
        std::unique_ptr<QWidget> view = diagnostics(
            std::move(source),
            {GlobalKeysState::Source::portal, GlobalKeysState::Availability::available, QStringLiteral("KDE")});
        static_cast<DiagnosticsView *>(view.get())->setClipboardReachable(false);
        view->setMinimumHeight(1040); // down to the clipboard's line, below the keys'
        return view;
    });
    registry.add(QStringLiteral("about"), QStringLiteral("dialog"), 360,
                 [] { return std::make_unique<AboutDialog>(supportAddress); });
    registry.add(QStringLiteral("about"), QStringLiteral("no-support-address"), 360,
                 [] { return std::make_unique<AboutDialog>(std::nullopt); });
}

} // namespace quillstead::gallery
