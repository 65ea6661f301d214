/*
 * Measures two costs of onboarding: what a keystroke in a text field costs while a key listener is
 * running, and how long each screen takes from construction to a rendered picture. Both groups
 * have a floor, a keystroke with no listener and a window with an empty widget, to subtract or
 * compare against. Most screens go through one shared helper, which builds, sizes, grabs and
 * destroys them. Services and coordinators are set up before the timed loop and outlive the
 * screens built on them.
 */
#include "app/Onboarding/AboutYouScreen.h"
#include "app/Onboarding/ConnectionsScreen.h"
#include "app/Onboarding/GestureHoldTracker.h"
#include "app/Onboarding/GestureKeyboardMap.h"
#include "app/Onboarding/GesturePracticeHost.h"
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/HotkeyCaptureMonitor.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Onboarding/PermissionsScreen.h"
#include "app/Onboarding/ProvisioningView.h"
#include "app/Onboarding/WaitlistView.h"
#include "app/Onboarding/WelcomeSignInView.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/Microphone.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Input/NativeKeyMap.h"
#include "platform/Messages/MessagesAutomation.h"
#include "platform/Permissions/PermissionProbes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

std::shared_ptr<const NativeKeyMap> usKeyboard()
{
    // Built on first use and then shared by the hold tracker, the capture monitor and the practice
    // screen, so the table is constructed once per process.
    static const auto keys = std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard());
    return keys;
}

// A focused text field in a window; each iteration sends one press and release of a letter to it
// through the application, as a keystroke arrives.
struct Typing
{
    QWidget window;
    // Owned by the window through Qt's parent link and destroyed with it; it must not be deleted
    // separately.
    QLineEdit *field;
    Typing()
    {
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        field->setFocus();
    }
    void keystroke()
    {
        // The numbers after the modifiers are the native scan code, virtual key and native
        // modifiers. sendEvent delivers synchronously and does not take ownership, so both events
        // can live on the stack.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, 45, 0, 0, QStringLiteral("k"));
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, 45, 0, 0, QStringLiteral("k"));
        QApplication::sendEvent(field, &up);
        // Keeps the text short so that later iterations do not pay for an ever longer line: a
        // field that takes each letter is emptied on reaching 257 characters.
        if (field->text().size() > 256)
            field->clear();
    }
};

// The floor: the same keystroke with neither the hold tracker nor a capture listening.
void BM_Keystroke_Floor(benchmark::State &state)
{
    Typing typing;
    for (auto _ : state)
        typing.keystroke();
}
BENCHMARK(BM_Keystroke_Floor);

void BM_Keystroke_HoldTracker(benchmark::State &state)
{
    Typing typing;
    NotificationHub hub;
    ModifierHoldTracker tracker(hub, usKeyboard());
    // The typed letter is not the tracked key, so this row shows what ordinary typing pays while
    // the tracker is running.
    tracker.start({XKB_KEY_Alt_R});
    for (auto _ : state)
        typing.keystroke();
}
BENCHMARK(BM_Keystroke_HoldTracker);

void BM_Keystroke_CaptureOpen(benchmark::State &state)
{
    Typing typing;
    HotkeyCaptureMonitor monitor(usKeyboard(), nullptr);
    int outcomes = 0;
    // Started once before the loop. The callback only counts, so no reaction to an outcome enters
    // the timing.
    monitor.start([&outcomes](const HotkeyCaptureOutcome &) { ++outcomes; });
    for (auto _ : state)
        typing.keystroke();
    benchmark::DoNotOptimize(outcomes);
}
BENCHMARK(BM_Keystroke_CaptureOpen);

// Answers the practice screen with fixed values: not signed in, no account, no transcript, and
// actions that do nothing. Only the progress store is a real object, and it sits on the shared
// defaults.
class InertPracticeHost final : public GesturePracticeHost
{
public:
    InertPracticeHost()
        : m_store(Defaults::shared())
    {
    }
    bool verbatimOnly() const override { return false; }
    void advance() override { }
    bool isSignedIn() const override { return false; }
    std::optional<QString> accountId() const override { return std::nullopt; }
    OnboardingProgressStore &progress() override { return m_store; }
    void setPracticeArmed(bool) override { }
    std::optional<QString> practiceTranscript() const override { return std::nullopt; }
    void wireHotkey() override { }
    void prepareForPracticeTurn() override { }

private:
    OnboardingProgressStore m_store;
};

// The floor of a screen's first frame: the onboarding window with nothing in it.
void BM_EmptyOnbWindow_FirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        OnbWindow window(4, 5, QStringLiteral("Ask Ondi"), new QWidget);
        window.resize(720, 900);
        // grab() lays out and paints the widget into a pixmap without showing it, so this covers
        // construction, layout and painting.
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_EmptyOnbWindow_FirstFrame)->Unit(benchmark::kMillisecond);

// The practice screen from construction to its first frame, offscreen.
void BM_PracticeScreen_FirstFrame(benchmark::State &state)
{
    // These are built once and must outlive every screen, since the services below carry bare
    // pointers to the host, microphones and level. Only the screen and its services bundle are
    // rebuilt per iteration.
    InertPracticeHost host;
    NullAudioInput input;
    MicrophoneStore microphones(input, Defaults::shared());
    MicLiveLevel live(Clock::shared());
    for (auto _ : state) {
        AskOndiScreen::Services services{
            &host,       &HotkeyBinding::shared(), &NotificationHub::shared(), &Clock::shared(), &microphones, &live,
            usKeyboard()};
        AskOndiScreen screen(services);
        screen.resize(720, 900);
        benchmark::DoNotOptimize(screen.grab());
    }
}
BENCHMARK(BM_PracticeScreen_FirstFrame)->Unit(benchmark::kMillisecond);

// A screen from construction to its first frame, offscreen, at the onboarding window's size; never
// shown, so nothing it starts on appearing (polls, loads) runs.
template <typename Make>
void firstFrame(benchmark::State &state, Make make)
{
    for (auto _ : state) {
        // Takes ownership of what make() returns. The screen is destroyed at the end of each
        // iteration, so its teardown is timed along with its first frame.
        std::unique_ptr<QWidget> screen(make());
        screen->resize(720, 900);
        benchmark::DoNotOptimize(screen->grab());
    }
}

void BM_SignInScreen_FirstFrame(benchmark::State &state)
{
    firstFrame(state, [] { return new WelcomeSignInView(TestimonialPhotoCache::offline()); });
}
BENCHMARK(BM_SignInScreen_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_AboutYouScreen_FirstFrame(benchmark::State &state)
{
    OnboardingCoordinator onboarding([] { return true; });
    // Puts the coordinator on this screen's step before any screen is built from it.
    onboarding.jump(OnboardingCoordinator::Step::aboutYou);
    // Canned replies stand in for the account: submitting yields 200, the second callback says
    // false and the third gives the name "Robin". The coroutine lambda captures nothing, so a
    // suspended task could not be left with a dangling capture.
    const AboutYouServices services{[](QJsonObject) -> QCoro::Task<std::optional<int>> { co_return 200; },
                                    [] { return false; }, [] { return QStringLiteral("Robin"); }};
    firstFrame(state, [&] { return new AboutYouScreen(onboarding, services); });
}
BENCHMARK(BM_AboutYouScreen_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_PermissionsScreen_FirstFrame(benchmark::State &state)
{
    OnboardingCoordinator onboarding([] { return true; });
    onboarding.jump(OnboardingCoordinator::Step::permissions);
    InMemoryPermissionProbes probes;
    // Set before the service is built over the probes, so it cannot read the microphone's earlier
    // state.
    probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
    PermissionsService permissions(probes);
    // The lambda holds references to locals, which is sound because firstFrame finishes before
    // they go out of scope.
    firstFrame(state, [&] { return new PermissionsScreen(onboarding, permissions, Clock::shared(), [] {}); });
}
BENCHMARK(BM_PermissionsScreen_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_ConnectionsScreen_FirstFrame(benchmark::State &state)
{
    OnboardingCoordinator onboarding([] { return true; });
    onboarding.jump(OnboardingCoordinator::Step::connections);
    IntegrationsClient client;
    // Built from inert parts and a path not expected to exist, so the row does not depend on a
    // message database on the machine.
    IMessagePermissions imessage({std::make_shared<UnavailableMessagesAutomation>(),
                                  std::make_unique<LoggingSystemSettingsOpener>(),
                                  QStringLiteral("/nonexistent/chat.db")},
                                 Defaults::shared());
    firstFrame(state, [&] {
        // The callbacks taking a string and a URL do nothing.
        return new ConnectionsScreen(
            onboarding, {client, Clock::shared(), Defaults::shared(), [](const QString &) {}, [](const QUrl &) {}, {}},
            imessage);
    });
}
BENCHMARK(BM_ConnectionsScreen_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_ProvisioningScreen_FirstFrame(benchmark::State &state)
{
    firstFrame(state, [] { return new ProvisioningView; });
}
BENCHMARK(BM_ProvisioningScreen_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_WaitlistScreen_FirstFrame(benchmark::State &state)
{
    firstFrame(state, [] { return new WaitlistView(true); });
}
BENCHMARK(BM_WaitlistScreen_FirstFrame)->Unit(benchmark::kMillisecond);

// The keyboard drawing alone, the screen's largest picture.
void BM_KeyboardMap_Frame(benchmark::State &state)
{
    // Built and sized once, so unlike the screen rows this times repeated drawing without
    // construction. The height comes from the map's own size hint, while the width is fixed at
    // 600.
    GestureKeyboardMap map({1, {XKB_KEY_Alt_R}, {XKB_KEY_Super_R}, QStringLiteral("Alt"), QStringLiteral("Super")});
    map.resize(600, map.sizeHint().height());
    for (auto _ : state)
        benchmark::DoNotOptimize(map.grab());
}
BENCHMARK(BM_KeyboardMap_Frame)->Unit(benchmark::kMicrosecond);

} // namespace
