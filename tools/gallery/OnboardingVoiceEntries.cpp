#include "app/Onboarding/GestureKeyboardMap.h"
#include "app/Onboarding/GesturePracticeHost.h"
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/HoldKeycap.h"
#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Onboarding/LevelMeter.h"
#include "app/Onboarding/MicCheckStrip.h"
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/Microphone.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Input/NativeKeyMap.h"
#include "tools/gallery/GalleryRegistry.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <tuple>

namespace quillstead::gallery {

namespace {

// The practice step's flow and coordinator as fixture values: nothing is armed or advanced. The account
// has the entry's phase saved, so the screen opens in it as it does after a relaunch.
class FixturePracticeHost final : public GesturePracticeHost
{
public:
    // transcript is what practiceTranscript() will report; std::nullopt stands for a turn that has
    // produced nothing yet.
    FixturePracticeHost(bool verbatim, std::optional<QString> transcript, int phase, QObject *parent)
        : GesturePracticeHost(parent)
        , m_store(Defaults::shared())
        , m_verbatim(verbatim)
        , m_transcript(std::move(transcript))
    {
        // Saved under the id that accountId() reports, so a reader asking for that account finds
        // it. The virtual call is resolved to this class's override, which uses no members, so it
        // works inside the constructor. The host must be built before the screen that reads the
        // phase.
        m_store.recordGesturePhase(phase, accountId());
    }
    bool verbatimOnly() const override { return m_verbatim; }
    // Empty, as are the other void overrides here, so a screen that calls them causes no change in
    // the host.
    void advance() override { }
    bool isSignedIn() const override { return true; }
    std::optional<QString> accountId() const override { return QStringLiteral("gallery"); }
    // Hands out the member itself, so the reference is good only while this host lives.
    OnboardingProgressStore &progress() override { return m_store; }
    void setPracticeArmed(bool) override { }
    std::optional<QString> practiceTranscript() const override { return m_transcript; }
    void wireHotkey() override { }
    void prepareForPracticeTurn() override { }

private:
    OnboardingProgressStore m_store;
    bool m_verbatim;
    std::optional<QString> m_transcript;
};

// Both objects are made on the first call and kept for the life of the process. The input comes
// first because the store is built on a reference to it.
MicrophoneStore &fixtureMicrophones()
{
    static NullAudioInput *input = new NullAudioInput;
    static MicrophoneStore *store = new MicrophoneStore(*input, Defaults::shared());
    return *store;
}

// Built once; later calls return another shared pointer to the same map.
std::shared_ptr<const NativeKeyMap> usKeyboard()
{
    static const auto keys = std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard());
    return keys;
}

// A widget holding its own live level in a given state, and the strip over it.
std::unique_ptr<QWidget> strip(const std::function<void(MicLiveLevel &)> &state)
{
    auto host = std::make_unique<QWidget>();
    // The level is a child of host, so it lives as long as the strip that refers to it.
    auto *live = new MicLiveLevel(Clock::shared(), host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MicCheckStrip(fixtureMicrophones(), *live, host.get()));
    // Runs after the strip exists, so the strip is already attached when the level changes, as it
    // would be in use.
    state(*live);
    // release gives up ownership to the frame; without it host would be deleted on return.
    return framed(host.release());
}

// Puts the practice screen together around a fixture host. phase is 1 in the ask entries and 2 in
// the dictation ones. An empty note leaves the text field as the screen made it, and keys left out
// means default key facts.
std::unique_ptr<QWidget> practice(bool verbatim, std::optional<QString> transcript, int phase, QString note = {},
                                  const GlobalKeysState &keys = {})
{
    // Created without a parent because the screen, which will own it, needs it first.
    auto *host = new FixturePracticeHost(verbatim, std::move(transcript), phase, nullptr);
    AskOndiScreen::Services services;
    services.host = host;
    services.binding = &HotkeyBinding::shared();
    services.hub = &NotificationHub::shared();
    services.clock = &Clock::shared();
    services.microphones = &fixtureMicrophones();
    // Owned by the host, and so in the end by the screen: screen, then host, then level.
    services.live = new MicLiveLevel(Clock::shared(), host);
    services.keys = usKeyboard();
    auto *screen = new AskOndiScreen(services);
    screen->setGlobalKeys(keys);
    // From here the screen frees the host. Qt deletes children after the derived destructor has
    // run, so the host is still there while the screen's own destructor works.
    host->setParent(screen);
    // A note can be given only where the screen has a plain text edit named practiceNote. The
    // dictation-done entry is the one that passes it.
    if (!note.isEmpty())
        screen->findChild<QPlainTextEdit *>(QStringLiteral("practiceNote"))->setPlainText(note);
    return framed(screen);
}

} // namespace

void registerOnboardingVoiceViews(GalleryRegistry &registry)
{
    for (const auto &[state, code] :
         std::initializer_list<std::pair<const char *, KeyChord>>{{"option", {XKB_KEY_Alt_R}},
                                                                  {"caps-lock", {XKB_KEY_Caps_Lock}},
                                                                  {"combo", {XKB_KEY_k, {KeyModifiers::super}}},
                                                                  {"f5", {XKB_KEY_F5}}}) {
        // The list being looped over is gone when the factory runs, so the lambda keeps its own
        // copy of the chord. The loops below do the same with their values.
        const KeyChord keyCode = code;
        registry.add(QStringLiteral("hotkey-keycap"), QString::fromLatin1(state), 160,
                     [keyCode] { return framed(new HotkeyKeycap(keyCode, 96)); });
    }
    // The chord callback answers std::nullopt whatever is pressed and the last one does nothing,
    // so the widget has no effect outside itself through them. The next entry differs only in
    // passing a title.
    registry.add(QStringLiteral("hotkey-capture"), QStringLiteral("idle"), 480, [] {
        return framed(new HotkeyCapture(
            HotkeyBinding::shared(), [](const KeyChord &) { return std::nullopt; }, [] {}));
    });
    registry.add(QStringLiteral("hotkey-capture"), QStringLiteral("done-title"), 480, [] {
        return framed(new HotkeyCapture(
            HotkeyBinding::shared(), [](const KeyChord &) { return std::nullopt; }, [] {}, QStringLiteral("Done")));
    });
    for (const auto &[state, target] : std::initializer_list<std::pair<const char *, KeyChangeTarget>>{
             {"ask", KeyChangeTarget::ask}, {"dictation", KeyChangeTarget::dictation}}) {
        const KeyChangeTarget t = target;
        registry.add(QStringLiteral("key-change-panel"), QString::fromLatin1(state), 560,
                     [t] { return framed(new KeyChangePanel(HotkeyBinding::shared(), t, [] {})); });
    }
    const struct
    {
        const char *state;
        // The first value is 1 for the ask maps and 2 for the dictation maps. Two chords follow,
        // then their two labels in the same order, so a changed chord needs its label changed too:
        // f5-dictation replaces the second pair, caps-ask the first.
        GestureKeyboardMap::Inputs inputs;
    } maps[] = {
        {"ask", {1, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")}},
        {"dictation", {2, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")}},
        {"f5-dictation", {2, {XKB_KEY_Alt_R}, {XKB_KEY_F5}, QStringLiteral("Alt"), QStringLiteral("F5")}},
        {"caps-ask", {1, {XKB_KEY_Caps_Lock}, {XKB_KEY_Super_R}, QStringLiteral("Caps"), QStringLiteral("Super")}},
    };
    for (const auto &m : maps) {
        const GestureKeyboardMap::Inputs inputs = m.inputs;
        registry.add(QStringLiteral("gesture-keyboard-map"), QString::fromLatin1(m.state), 600,
                     [inputs] { return framed(new GestureKeyboardMap(inputs)); });
    }
    // The two flags are independent, so the four entries cover every combination, including a key
    // held again after it is done.
    for (const auto &[state, holding, done] : std::initializer_list<std::tuple<const char *, bool, bool>>{
             {"idle", false, false}, {"holding", true, false}, {"done", false, true}, {"holding-done", true, true}}) {
        const bool h = holding, d = done;
        registry.add(QStringLiteral("hold-keycap"), QString::fromLatin1(state), 140,
                     [h, d] { return framed(new HoldKeycap(QStringLiteral("Alt"), h, d)); });
    }
    // The last level, 1.4, lies above 1 to show what the meter does with a value that high.
    for (const auto &[state, level] :
         std::initializer_list<std::pair<const char *, float>>{{"quiet", 0.1f}, {"heard", 0.25f}, {"over", 1.4f}}) {
        const float l = level;
        registry.add(QStringLiteral("level-meter"), QString::fromLatin1(state), 180,
                     [l] { return framed(new LevelMeter(l)); });
    }
    // Nothing is called on the level, so the strip is drawn as it starts out.
    registry.add(QStringLiteral("mic-check-strip"), QStringLiteral("idle"), 560,
                 [] { return strip([](MicLiveLevel &) {}); });
    registry.add(QStringLiteral("mic-check-strip"), QStringLiteral("capturing"), 560, [] {
        return strip([](MicLiveLevel &live) {
            // begin comes before the level is fed. This entry and the next differ only in the
            // value, 0.12 against 0.6.
            live.begin();
            live.ingest(0.12f);
        });
    });
    registry.add(QStringLiteral("mic-check-strip"), QStringLiteral("hearing"), 560, [] {
        return strip([](MicLiveLevel &live) {
            live.begin();
            live.ingest(0.6f);
        });
    });
    registry.add(QStringLiteral("mic-check-strip"), QStringLiteral("ended"), 560, [] {
        return strip([](MicLiveLevel &live) {
            live.begin();
            live.ingest(0.6f);
            // Ends after a level of 0.6 was fed, so the strip is drawn after a real run and not as
            // if it had never started, which is the idle entry.
            live.end();
        });
    });
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("ask-waiting"), 720,
                 [] { return practice(false, std::nullopt, 1); });
    // Where the desktop does not pass the hot keys on, the note under the subtitle says why.
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("ask-keys-none-gnome"), 720, [] {
        return practice(
            false, std::nullopt, 1, {},
            {GlobalKeysState::Source::portal, GlobalKeysState::Availability::none, QStringLiteral("ubuntu:GNOME")});
    });
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("ask-keys-declined"), 720, [] {
        return practice(
            false, std::nullopt, 1, {},
            {GlobalKeysState::Source::portal, GlobalKeysState::Availability::declined, QStringLiteral("KDE")});
    });
    // A bound key this desktop never delivers: the line above the note says so too, not "Hold".
    for (const auto &[state, phase, mode, why] :
         std::initializer_list<std::tuple<const char *, int, HotkeyMode, HoldKeyReach::Why>>{
             {"ask-key-is-altgr", 1, HotkeyMode::assistant, HoldKeyReach::Why::rightAltIsAltGr},
             {"dictation-key-super-on-kde", 2, HotkeyMode::dictation, HoldKeyReach::Why::superAloneOnKde}}) {
        const int p = phase;
        const HotkeyMode m = mode;
        const HoldKeyReach::Why w = why;
        registry.add(QStringLiteral("gesture-practice"), QString::fromLatin1(state), 720, [p, m, w] {
            // The label is read from the shared binding when the factory runs, so the listed key
            // carries the name of the key bound at that time. A fixed text could differ from the
            // binding the screen is given.
            return practice(false, std::nullopt, p, {},
                            {GlobalKeysState::Source::portal,
                             GlobalKeysState::Availability::available,
                             QStringLiteral("KDE"),
                             {{HotkeyBinding::shared().label(m), w}}});
        });
    }
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("ask-done"), 720,
                 [] { return practice(false, QStringLiteral("Ask Renko for the Q2 deck by Friday."), 1); });
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("dictation-done"), 720, [] {
        // Uses the same transcript as ask-done but in phase 2, and fills the note with a reworded
        // sentence, so the spoken and the written text can be told apart.
        return practice(false, QStringLiteral("Ask Renko for the Q2 deck by Friday."), 2,
                        QStringLiteral("Renko owns the Q2 deck, due Friday."));
    });
    // The one entry with verbatim set; it opens in phase 2 with no transcript.
    registry.add(QStringLiteral("gesture-practice"), QStringLiteral("dictation-only"), 720,
                 [] { return practice(true, std::nullopt, 2); });
}

} // namespace quillstead::gallery
