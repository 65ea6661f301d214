/*
 * Exercises the gesture practice screen through its two phases, asking first and then dictating,
 * with fakes for its host, clock, keys and desktop. The fixture owns every service the screen is
 * given, and each test builds a screen, shows it, sends it key events, hub posts or a finished
 * transcript, and then reads its texts, buttons and trackers. What the screen asks of its host
 * comes back as counters and flags on the fake. Time moves only when a test advances the manual
 * clock, so the delays are exact. State must be set on the host or the fixture before the screen
 * is made or shown if it is to decide how the screen opens.
 */
#include "app/Onboarding/GesturePracticeScreen.h"
#include "app/Onboarding/GestureHoldTracker.h"
#include "app/Onboarding/GesturePracticeHost.h"
#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/OnbCallout.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Dictation/FocusedWidgetInput.h"
#include "app/Services/Dictation/TextInserter.h"
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyService.h"
#include "app/Services/Voice/Microphone.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Audio/AudioInput.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Input/NativeKeyMap.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/CutTexts.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedDesktop.h"
#include "tests/support/TempFixtures.h"
#include "ui/Announcer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// Answers the screen's questions from plain fields and counts its requests, so a test can set the
// first and read the second. The account id stays the same even when signedIn is false, so
// signed-out cases differ in that flag alone.
class FakePracticeHost final : public GesturePracticeHost
{
public:
    explicit FakePracticeHost(Defaults &defaults)
        : store(defaults)
    {
    }
    bool verbatimOnly() const override { return verbatim; }
    void advance() override { ++advances; }
    bool isSignedIn() const override { return signedIn; }
    std::optional<QString> accountId() const override { return QStringLiteral("acct-1"); }
    OnboardingProgressStore &progress() override { return store; }
    void setPracticeArmed(bool on) override { armed = on; }
    std::optional<QString> practiceTranscript() const override { return transcript; }
    void wireHotkey() override { ++wirings; }
    void prepareForPracticeTurn() override { ++preparations; }

    // The transcript is stored before the signal goes out, because a listener reads it back
    // through practiceTranscript().
    void finishTurn(const QString &text)
    {
        transcript = text;
        Q_EMIT practiceTranscriptChanged();
    }

    OnboardingProgressStore store;
    bool verbatim = false;
    bool signedIn = true;
    bool armed = false;
    int advances = 0, wirings = 0, preparations = 0;
    std::optional<QString> transcript;
};

// Looks the keyboard table up backwards, from key symbol to scan code, and returns the first
// match. A key that is not in the table gives 0, so a test pressing it would send an event with no
// usable scan code.
quint32 scanOf(Keysym keyCode)
{
    for (const auto &[scan, key] : FixedNativeKeyMap::usPcKeyboard()) {
        if (key.key == keyCode)
            return scan;
    }
    return 0;
}

// The declaration order matters: the store, the bindings, the microphones and the host all refer
// to the defaults in temp, and the live level to the clock. Screens made by the tests hold
// pointers to these members and are destroyed within the test body, before the fixture goes.
class GesturePracticeScreenTest : public ::testing::Test
{
protected:
    // Each call builds a new screen over the same services, so what an earlier screen saved or
    // counted is still there for the next one.
    std::unique_ptr<AskOndiScreen> make()
    {
        AskOndiScreen::Services services;
        services.host = &host;
        services.binding = &binding;
        services.hub = &hub;
        services.clock = &clock;
        services.microphones = &microphones;
        services.live = &live;
        services.keys = std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard());
        // Read once, here: a test that wants a permissions service has to set the field before it
        // calls make().
        services.permissions = permissions;
        auto screen = std::make_unique<AskOndiScreen>(services);
        screen->resize(720, 900);
        return screen;
    }
    void press(AskOndiScreen &screen, Keysym keyCode, bool down)
    {
        // The Qt key is Key_Alt whichever key is meant, so the scan code is the one thing in the
        // event that tells the keys apart; the screen has to go through its native key map to
        // follow the right one.
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, scanOf(keyCode), 0,
                        0);
        QApplication::sendEvent(&screen, &event);
    }
    void seconds(int n)
    {
        // Moves in steps of one second and lets events run after each, so work that is queued
        // again every second gets its turn before the clock moves on. One jump of n seconds would
        // not give it n turns.
        for (int i = 0; i < n; ++i) {
            clock.advance(1s);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }
    QPushButton *button(AskOndiScreen &screen, const char *name)
    {
        return screen.findChild<QPushButton *>(QLatin1String(name));
    }
    // Asks for the button's own hidden flag, not isVisible(), so the answer does not depend on
    // whether the window around it is on screen. A button that was not found counts as not shown.
    static bool shown(QPushButton *b) { return b && !b->isHidden(); }

    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    NotificationHub hub;
    UserSettingsStore settings{temp.store()};
    HotkeyBinding binding{temp.store(), settings};
    NullAudioInput input;
    MicrophoneStore microphones{input, temp.store()};
    MicLiveLevel live{clock};
    FakePracticeHost host{temp.store()};
    const PermissionsService *permissions = nullptr;
};

TEST_F(GesturePracticeScreenTest, FirstPhaseBySavedPhaseSignInAndAccount)
{
    // The saved phase counts only when signed in, and a dictation-only account opens in phase 2
    // whatever was saved: signed in with phase 1 saved it still opens in 2, while a signed-out
    // full account with phase 2 saved opens in 1.
    const struct
    {
        const char *name;
        bool signedIn, verbatim;
        std::optional<int> saved;
        int phase;
    } cases[] = {
        {"saved 2", true, false, 2, 2},        {"saved 1", true, false, 1, 1},
        {"nothing saved", true, false, {}, 1}, {"signed out, saved 2", false, false, 2, 1},
        {"dictation only", true, true, 1, 2},  {"dictation only, signed out", false, true, {}, 2},
    };
    for (const auto &c : cases) {
        host.signedIn = c.signedIn;
        host.verbatim = c.verbatim;
        // The defaults outlive each row, so the phase left by the row before must go first, or
        // "nothing saved" would start with one.
        temp.store().remove(QStringLiteral("onboarding.gesturePhase.acct-1"));
        if (c.saved)
            host.store.recordGesturePhase(*c.saved, QStringLiteral("acct-1"));
        auto screen = make();
        screen->show();
        EXPECT_EQ(screen->phase(), c.phase) << c.name;
        // Practice is armed for the ask phase only; phase 2 opens without it.
        EXPECT_EQ(host.armed, c.phase == 1) << c.name;
        if (c.signedIn) {
            // The screen writes back the phase it opened in, so the dictation-only row that starts
            // with 1 saved ends with 2.
            EXPECT_EQ(host.store.gesturePhase(QStringLiteral("acct-1")), c.phase) << c.name;
        }
        screen->hide();
        EXPECT_FALSE(host.armed) << c.name;
    }
}

// Both phases' headline and subtitle wrap in full, at a narrow window and a wide one.
TEST_F(GesturePracticeScreenTest, TheHeadlineAndSubtitleShowTheirWholeText)
{
    // The flag chooses the phase: false opens the ask phase and true the dictation phase, so both
    // sets of texts are measured at all three widths.
    for (const bool verbatim : {false, true}) {
        host.verbatim = verbatim;
        for (const int width : {560, 720, 1200}) {
            auto screen = make();
            screen->resize(width, 900);
            screen->show();
            QApplication::processEvents();
            EXPECT_EQ(test::cutTexts(*screen), QStringList()) << "phase " << screen->phase() << " at " << width;
            screen->hide();
        }
    }
}

// Where the desktop does not pass the hot keys on, the practice says why the hold may not answer,
// in both phases and in full, and its line says no key to hold; the note goes once the keys serve.
TEST_F(GesturePracticeScreenTest, ANoteUnderTheSubtitleFollowsTheKeySourcesState)
{
    using Availability = GlobalKeysState::Availability;
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    permissions = &service;
    // Not the notice's title again: what it means for this step, with the way past it shown at once.
    const char *skipLine
        = "No hotkey reaches Ondi on this desktop yet, so this practice can't hear one. Skip it for now.";
    const struct
    {
        const char *name;
        Availability availability;
        std::optional<QString> note;
        const char *line; // none: the line tells the person to hold the key
    } rows[] = {
        {"not offered on GNOME", Availability::none,
         GlobalKeysCopy::noneBody + QStringLiteral(" ") + GlobalKeysCopy::gnomeLater, skipLine},
        {"refused", Availability::declined, GlobalKeysCopy::declinedBody, skipLine},
        {"taken without a key", Availability::unassigned, GlobalKeysCopy::unassignedBody, skipLine},
        {"serving", Availability::available, {}, nullptr},
    };
    // The service lives outside this loop, so the second screen starts with the serving state the
    // last row left behind. The note is hidden at that point as well.
    for (const bool verbatim : {false, true}) {
        host.verbatim = verbatim;
        auto screen = make();
        EXPECT_TRUE(screen->keysNote()->isHidden()); // still asking the desktop
        screen->resize(560, 900);
        screen->show();
        for (const auto &row : rows) {
            // One screen goes through all the rows while shown, so every text has to follow the
            // change of state and not just the state it opened with. The last row checks the way
            // back, from a note to none.
            service.setGlobalKeys({GlobalKeysState::Source::portal, row.availability, QStringLiteral("GNOME")});
            QApplication::processEvents();
            EXPECT_EQ(screen->keysNote()->isVisible(), row.note.has_value())
                << row.name << " phase " << screen->phase();
            if (row.note) {
                EXPECT_EQ(screen->keysNote()->body()->text(), *row.note) << row.name;
                EXPECT_FALSE(screen->keysNote()->title()->text().isEmpty()) << row.name << ": a notice, titled";
            }
            if (row.line)
                EXPECT_EQ(screen->subtitleText(), QString::fromUtf8(row.line)) << row.name;
            else
                EXPECT_TRUE(screen->subtitleText().startsWith(QStringLiteral("Hold "))) << row.name;
            const auto *skip = screen->findChild<QWidget *>(QStringLiteral("practiceSkip"));
            ASSERT_TRUE(skip);
            // The skip is there at once, without the clock having moved, since waiting would not
            // make the key answer.
            EXPECT_EQ(skip->isVisible(), row.line != nullptr) << row.name << " phase " << screen->phase();
            // Nor does the card ask for a key to be held.
            EXPECT_EQ(screen->cardLabel().startsWith(QStringLiteral("HOLD")), row.line == nullptr) << row.name;
            EXPECT_EQ(screen->statusText().contains(QStringLiteral("hold the key")), row.line == nullptr) << row.name;
            EXPECT_EQ(test::cutTexts(*screen), QStringList()) << row.name << " phase " << screen->phase();
        }
        screen->hide();
    }
}

// Covers a desktop that serves global keys in general but holds back a single one. The screen has
// to judge the key of the current phase, not just the overall availability.
TEST_F(GesturePracticeScreenTest, TheLineAboveTheNoteDoesNotSayToHoldAKeyThatNeverReachesOndi)
{
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    permissions = &service;
    auto screen = make();
    screen->resize(560, 900);
    screen->show();
    // These labels do two jobs: they name the blocked key in the state given to the service, and
    // they start the line the screen is expected to show.
    const QString ask = HotkeyBinding::shared().label(HotkeyMode::assistant);
    const QString dictation = HotkeyBinding::shared().label(HotkeyMode::dictation);
    const QString cannot
        = QStringLiteral(" can't reach Ondi here. Choose another under "
                         "“Use a different key” below, then try it — this practice run sends nothing.");
    // Availability is the same value that hid the note in the test above; the entry for the ask
    // key alone brings it back.
    service.setGlobalKeys({GlobalKeysState::Source::portal,
                           GlobalKeysState::Availability::available,
                           QStringLiteral("KDE"),
                           {{ask, HoldKeyReach::Why::rightAltIsAltGr}}});
    QApplication::processEvents();
    EXPECT_EQ(screen->subtitleText(), ask + cannot);
    EXPECT_TRUE(screen->keysNote()->isVisible());
    EXPECT_EQ(test::cutTexts(*screen), QStringList());

    // The state has not changed, but the dictation key is not in its list, so the ordinary "Hold"
    // line returns with the change of phase.
    screen->enterPhase2();
    EXPECT_TRUE(screen->subtitleText().startsWith(QStringLiteral("Hold ") + dictation)) << "its own key reaches";
    // The new state replaces the list as a whole: now the dictation key is the blocked one, and
    // the line changes while phase 2 is already showing.
    service.setGlobalKeys({GlobalKeysState::Source::portal,
                           GlobalKeysState::Availability::available,
                           QStringLiteral("KDE"),
                           {{dictation, HoldKeyReach::Why::superAloneOnKde}}});
    QApplication::processEvents();
    EXPECT_EQ(screen->subtitleText(), dictation + cannot);
    screen->hide();
}

TEST_F(GesturePracticeScreenTest, DictationOnlyAccount)
{
    host.verbatim = true;
    auto screen = make();
    screen->show();
    EXPECT_EQ(screen->title(), QStringLiteral("Dictation"));
    // One step fewer than the five a full account sees, and no way back to an ask phase that this
    // account does not have.
    EXPECT_EQ(screen->stepCount(), 4);
    EXPECT_FALSE(shown(button(*screen, "practiceBackToAsk")));
    EXPECT_TRUE(shown(button(*screen, "practiceContinue")));
    screen->toggleKeyPanel();
    // Looked up after the toggle, and its prompt must speak of the dictation key, the one key this
    // account practises.
    auto *panel = screen->findChild<KeyChangePanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<HotkeyCapturePrompt *>()->text(),
              KeyChangePanel::promptText(KeyChangeTarget::dictation));
    screen->hide();
}

// Walks the whole ask phase in order: waiting, held, released, transcript, on to dictation, back,
// and finally leaving with the key down. Each part relies on the state the one before it left.
TEST_F(GesturePracticeScreenTest, AskPhaseFollowsTheKeyAndTheTranscript)
{
    auto screen = make();
    screen->show();
    EXPECT_EQ(screen->title(), QStringLiteral("Ask Ondi"));
    EXPECT_EQ(screen->stepCount(), 5);
    // Showing the screen wires the hotkey and prepares a turn once each.
    EXPECT_EQ(host.wirings, 1);
    EXPECT_EQ(host.preparations, 1);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Waiting — hold the key"));
    EXPECT_TRUE(screen->subtitleText().startsWith(QStringLiteral("Hold Right Alt, say what you need")));
    press(*screen, XKB_KEY_Alt_R, true);
    EXPECT_TRUE(screen->askTracker().held());
    EXPECT_EQ(screen->statusText(), QStringLiteral("Listening — release when you're done"));
    press(*screen, XKB_KEY_Alt_R, false);
    EXPECT_FALSE(screen->askTracker().held());
    // Holding and releasing the key is not success by itself; Next stays disabled until a
    // transcript arrives.
    EXPECT_FALSE(button(*screen, "practiceNext")->isEnabled());

    host.finishTurn(QStringLiteral("Ask Renko for the deck"));
    EXPECT_EQ(screen->cardLabel(), QStringLiteral("THAT'S ALL IT TAKES"));
    EXPECT_EQ(screen->statusText(), QStringLiteral("That's exactly what Ondi would get — nothing was sent"));
    button(*screen, "practiceNext")->click();
    EXPECT_EQ(screen->phase(), 2);
    EXPECT_EQ(screen->title(), QStringLiteral("Dictation")) << "the dictation phase, headed as such";
    // Going on to dictation disarms the practice without the screen being hidden.
    EXPECT_FALSE(host.armed);

    // Back to the ask phase: the earlier success shows at once.
    button(*screen, "practiceBackToAsk")->click();
    EXPECT_EQ(screen->phase(), 1);
    EXPECT_EQ(screen->title(), QStringLiteral("Ask Ondi"));
    EXPECT_EQ(screen->cardLabel(), QStringLiteral("THAT'S ALL IT TAKES"));
    EXPECT_TRUE(button(*screen, "practiceNext")->isEnabled());

    // Leaving while the key is held: not held, disarmed.
    press(*screen, XKB_KEY_Alt_R, true);
    // No release event follows the press, so hiding the screen itself has to let go of the key;
    // otherwise the tracker would still count it as held on the next visit.
    screen->hide();
    EXPECT_FALSE(screen->askTracker().held());
    EXPECT_FALSE(host.armed);
}

// A combo or a non-modifier key is followed through the grab posts for exactly its binding.
TEST_F(GesturePracticeScreenTest, GrabbedKeysFollowTheirPostsOnly)
{
    binding.update({XKB_KEY_k, {KeyModifiers::super}}); // Super+K
    auto screen = make();
    screen->show();
    const auto post = [&](QVariantMap info) { hub.post(HotkeyService::grabHoldChanged, info); };
    // A post for another binding is ignored, even though it says the key is down.
    post({{QStringLiteral("binding"), QVariant::fromValue(KeyChord{XKB_KEY_Super_R})}, {QStringLiteral("down"), true}});
    EXPECT_FALSE(screen->askTracker().held());
    // The binding matches but "down" is missing, and that must not be read as a press.
    post({{QStringLiteral("binding"), QVariant::fromValue(KeyChord{XKB_KEY_k, {KeyModifiers::super}})}});
    EXPECT_FALSE(screen->askTracker().held());
    post({{QStringLiteral("binding"), QVariant::fromValue(KeyChord{XKB_KEY_k, {KeyModifiers::super}})},
          {QStringLiteral("down"), true}});
    EXPECT_TRUE(screen->askTracker().held());
    // Super is part of the combo, so its release as a plain key event could be mistaken for the
    // end of the hold. Only the matching post with "down" set to false, sent next, ends it.
    press(*screen, XKB_KEY_Super_L, false);
    EXPECT_TRUE(screen->askTracker().held()) << "key events do not drive a grabbed key";
    post({{QStringLiteral("binding"), QVariant::fromValue(KeyChord{XKB_KEY_k, {KeyModifiers::super}})},
          {QStringLiteral("down"), false}});
    EXPECT_FALSE(screen->askTracker().held());
    screen->hide();
}

// The ask tracker takes a new assistant key straight away because its phase is showing. The
// dictation tracker stays idle through its own key change and picks up the latest binding when
// phase 2 begins.
TEST_F(GesturePracticeScreenTest, KeyChangesRetargetOnlyTheCurrentPhase)
{
    auto screen = make();
    screen->show();
    binding.update({XKB_KEY_Alt_L});
    EXPECT_EQ(screen->askTracker().keyCode(), KeyChord{XKB_KEY_Alt_L});
    binding.updateDictation({XKB_KEY_Super_L});
    EXPECT_FALSE(screen->dictTracker().tracking());
    screen->enterPhase2();
    EXPECT_EQ(screen->dictTracker().keyCode(), KeyChord{XKB_KEY_Super_L});
    press(*screen, XKB_KEY_Super_L, true);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Holding Super · typing by voice"));
    screen->hide();
}

TEST_F(GesturePracticeScreenTest, ContinueNeedsVisibleText)
{
    // With phase 2 saved for this signed-in account, the screen opens directly on the dictation
    // note.
    host.store.recordGesturePhase(2, QStringLiteral("acct-1"));
    auto screen = make();
    screen->show();
    auto *note = screen->findChild<QPlainTextEdit *>(QStringLiteral("practiceNote"));
    auto *go = button(*screen, "practiceContinue");
    // Spaces, a newline and a tab are text to the editor but nothing a person can see, so they do
    // not count as success.
    note->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(go->isEnabled());
    // Clicking a disabled button does nothing in Qt, so the count also shows that there is no
    // other way on from here.
    go->click();
    EXPECT_EQ(host.advances, 0);
    // One visible character is enough, and the space before it does no harm.
    note->setPlainText(QStringLiteral(" x"));
    EXPECT_TRUE(go->isEnabled());
    EXPECT_EQ(screen->cardLabel(), QStringLiteral("PERFECT — RELEASED, AND IT'S JUST TEXT"));
    go->click();
    EXPECT_EQ(host.advances, 1);
    screen->hide();
}

// The desktop's accessibility refused (or switched on after start): dictation still types into the
// note, which is in our own window, and the step can go on.
TEST_F(GesturePracticeScreenTest, DictationReachesTheNoteWithoutAccessibility)
{
    host.store.recordGesturePhase(2, QStringLiteral("acct-1"));
    auto screen = make();
    screen->show();
    // The inserter is given our own focused widget as a target, so the window must really be
    // active and the note must hold the focus before anything is typed.
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto *note = screen->findChild<QPlainTextEdit *>(QStringLiteral("practiceNote"));
    ASSERT_TRUE(note->hasFocus());

    test::SimulatedDesktop desktop;
    // The focus probe reports failure, so the text can reach the note only by the path through our
    // own widget.
    desktop.probe = FocusProbe::failed;
    desktop.clipboard = QStringLiteral("before");
    FixedFrontApplicationWatcher front;
    front.set(FrontApplication{0x400001, QStringLiteral("Quillstead"), QStringLiteral("quillstead"), 123, true});
    FocusedWidgetInput ownInput;
    // The one simulated desktop fills three of the inserter's roles, which is why the clipboard
    // and the probe can be set and read on the same object.
    TextInserter inserter{desktop, desktop, desktop, front, clock, &ownInput};
    // The insertion waits on the manual clock, so it has to be run by a helper that moves that
    // clock along.
    EXPECT_EQ(test::runOnClock(clock, inserter.insert(QStringLiteral("Meet Renko at noon"))), TextInsertOutcome::typed);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Meet Renko at noon"));
    // The earlier clipboard content is still there afterwards, so dictating costs the person
    // nothing they had copied.
    EXPECT_EQ(desktop.clipboard, QStringLiteral("before"));
    EXPECT_TRUE(button(*screen, "practiceContinue")->isEnabled());
    screen->hide();
}

TEST_F(GesturePracticeScreenTest, SkipAppearsAfterFifteenSecondsWithoutSuccess)
{
    auto screen = make();
    screen->show();
    // Stops one second short of the limit, so the next step shows that the skip appears at 15 and
    // not before.
    seconds(14);
    EXPECT_FALSE(shown(button(*screen, "practiceSkip")));
    seconds(1);
    EXPECT_EQ(screen->stuckSeconds(), 15);
    EXPECT_TRUE(shown(button(*screen, "practiceSkip")));
    button(*screen, "practiceSkip")->click();
    // Skipping moves the flow on although no practice turn has succeeded.
    EXPECT_EQ(host.advances, 1);

    // A new phase starts the clock again; success stops it for good.
    screen->enterPhase2();
    // The count belongs to a phase: the 15 seconds spent in the first one do not carry over, so
    // the skip is gone again.
    EXPECT_FALSE(shown(button(*screen, "practiceSkip")));
    screen->findChild<QPlainTextEdit *>(QStringLiteral("practiceNote"))->setPlainText(QStringLiteral("done"));
    // Twice the limit passes after the note was filled, so a counter that was still running would
    // have shown the button.
    seconds(30);
    EXPECT_FALSE(shown(button(*screen, "practiceSkip")));
    screen->hide();
}

TEST_F(GesturePracticeScreenTest, TheSkipIsSaidOnceAsItAppearsAndTheFocusStaysWhereItIs)
{
    // The screen inside the onboarding window, whose announcer says what appears.
    QWidget window;
    auto *announcer = new Announcer(&window);
    QSignalSpy said(announcer, &Announcer::announced);
    std::unique_ptr<AskOndiScreen> screen = make();
    // The window is now the parent while the unique_ptr still owns the screen. That works because
    // the screen is declared after the window and is destroyed first, which takes it off the
    // window's list of children.
    screen->setParent(&window);
    window.resize(720, 900);
    ASSERT_TRUE(test::showActive(window));
    QWidget *before = button(*screen, "practiceChangeKey");
    ASSERT_TRUE(before);
    // Focus sits on a known button first, so the last checks can tell whether the skip took it
    // when it appeared.
    before->setFocus(Qt::TabFocusReason);
    seconds(14);
    // Waits until the announcer has finished gathering, so an empty spy means that nothing was
    // said and not that something is still on its way.
    ASSERT_TRUE(test::processEventsUntil([&] { return !announcer->isGathering(); }));
    EXPECT_TRUE(said.isEmpty()) << said.value(0).value(0).toString().toStdString();
    seconds(1);
    ASSERT_TRUE(shown(button(*screen, "practiceSkip")));
    ASSERT_TRUE(test::processEventsUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said.takeFirst().value(0).toString(), QStringLiteral("Having trouble? Skip for now"));
    EXPECT_EQ(QApplication::focusWidget(), before);
    // Five more ticks with the skip on show: an announcement tied to the tick and not to the
    // moment of appearing would turn up here.
    seconds(5);
    ASSERT_TRUE(test::processEventsUntil([&] { return !announcer->isGathering(); }));
    EXPECT_TRUE(said.isEmpty()) << "said again while it stays";
}

} // namespace

// Minimising the onboarding window and bringing it back is no new visit: the user stays in the phase
// they reached and keeps its result.
TEST_F(GesturePracticeScreenTest, ARestoredWindowKeepsThePhaseReached)
{
    // Signed out, a fresh visit opens in phase 1, so still being in phase 2 after the restore
    // cannot come from a saved phase.
    host.signedIn = false;
    QWidget window;
    // Ownership passes to the window through setParent, and the window deletes the screen when it
    // goes out of scope.
    auto *screen = make().release();
    screen->setParent(&window);
    window.show();
    ASSERT_EQ(screen->phase(), 1);
    host.finishTurn(QStringLiteral("Ask Renko for the Q2 deck by Friday."));
    button(*screen, "practiceNext")->click();
    ASSERT_EQ(screen->phase(), 2);
    // Taken after phase 2 was reached, so the comparison at the end counts only what minimising
    // and restoring add.
    const int preparations = host.preparations;

    window.showMinimized();
    // Lets the change of window state reach the screen before it is undone; without this the two
    // could pass as no change at all.
    QCoreApplication::processEvents();
    window.showNormal();
    QCoreApplication::processEvents();

    EXPECT_EQ(screen->phase(), 2);
    EXPECT_EQ(screen->headlineText(), QStringLiteral("Dictation. Type with your voice."));
    // An unchanged count shows that no new practice turn was set up, as a first showing would have
    // done.
    EXPECT_EQ(host.preparations, preparations);
}
