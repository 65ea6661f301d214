/*
 * Drives the hotkey service with a scripted key source and a hand-advanced clock, and checks which
 * press and release callbacks come out. A test feeds modifier changes or grabbed-key events into
 * the source, the service turns them into holds, and the fixture records the callbacks, the hold
 * notifications and the log in order. Grabs are answered through the Qt event loop, so a changed
 * binding starts holds only after settle() has run. Time moves only when a test advances the
 * clock, which makes the held-key poll and the logged durations exact.
 */
#include "app/Services/Voice/HotkeyService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Config/NotificationHub.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedKeySource.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

constexpr Keysym rightSuper = XKB_KEY_Super_R, leftAlt = XKB_KEY_Alt_L, rightAlt = XKB_KEY_Alt_R;
constexpr Keysym capsLockKey = XKB_KEY_Caps_Lock, f5 = XKB_KEY_F5, f6 = XKB_KEY_F6, f7 = XKB_KEY_F7, f8 = XKB_KEY_F8;
constexpr Keysym keyD = XKB_KEY_d, keyK = XKB_KEY_k;
constexpr KeyModifiers alt{KeyModifiers::alt}, super{KeyModifiers::super}, capsLock{KeyModifiers::capsLock};
constexpr KeyModifiers superShift{KeyModifiers::super | KeyModifiers::shift};
// Registrations are told apart by this signature together with an id that counts up from 1.
constexpr quint32 sig = HotkeyService::grabSignature;

class HotkeyServiceTest : public ::testing::Test
{
protected:
    // Declaration order matters: settings is built from temp's store, and members are destroyed in
    // reverse, so the service goes before the binding, hub, clock and key source it was given.
    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    test::ScriptedKeySource keys;
    NotificationHub hub;
    UserSettingsStore settings{temp.store()};
    test::LogCapture log{"com.quillstead.hotkey"};
    std::unique_ptr<HotkeyBinding> binding;
    std::unique_ptr<HotkeyService> service;
    // One string for each callback in order of arrival: "press" or "release", the mode, and for a
    // press " alt" when Alt was held.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, bool>> grabHolds; // binding's label, down

    // The two keys as the defaults store them: Right Alt (61) and Right Super (54) unless told.
    void start(quint16 assistantKey = 61, quint16 dictation = 54)
    {
        // Both codes are stored before the binding is made, so that install() below already works
        // with the keys the test asked for.
        temp.store().set(HotkeyBinding::defaultsKey, assistantKey);
        temp.store().set(HotkeyBinding::dictationDefaultsKey, dictation);
        binding = std::make_unique<HotkeyBinding>(temp.store(), settings);
        service = std::make_unique<HotkeyService>(keys, *binding, clock, hub);
        // The callbacks and the hub connection are in place before install(), so no event from the
        // first grabs onwards can go unrecorded.
        service->onPress = [this](HotkeyMode mode, bool altHeld) {
            calls.push_back(std::string("press ") + printed(mode) + (altHeld ? " alt" : ""));
        };
        service->onRelease = [this](HotkeyMode mode) { calls.push_back(std::string("release ") + printed(mode)); };
        QObject::connect(&hub, &NotificationHub::posted, [this](const QString &name, const QVariantMap &info) {
            if (name == HotkeyService::grabHoldChanged)
                grabHolds.push_back(
                    {HotkeyKeySpec::label(info.value(QStringLiteral("binding")).value<KeyChord>()).toStdString(),
                     info.value(QStringLiteral("down")).toBool()});
        });
        // A failed ASSERT in a helper leaves only the helper; the calling test would carry on with
        // a service that is not installed.
        ASSERT_TRUE(service->install());
        settle(); // the grabs' answers
    }

    static void settle()
    {
        // Several rounds, because work done in one round may post more for the next.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void pass(std::chrono::milliseconds by)
    {
        // Advancing the clock only makes sleeps due; the event loop then has to run for the code
        // waiting on them to go on.
        clock.advance(by);
        settle();
    }
    std::vector<test::ScriptedKeySource::Registration> activeGrabs() const { return keys.active; }
    bool logged(const QString &text) const { return log.messages().contains(text); }
    int loggedStartingWith(const QString &prefix) const
    {
        // Each comparison adds 0 or 1. Matching by prefix serves lines that end in a varying
        // number, such as a duration or a count of grabs.
        int count = 0;
        for (const QString &line : log.messages())
            count += line.startsWith(prefix);
        return count;
    }
};

using Reg = test::ScriptedKeySource::Registration;

TEST_F(HotkeyServiceTest, DefaultBindingsGrabNothing)
{
    // Both default keys are modifiers alone. They are followed through the modifier feed, so
    // nothing is registered even though the install succeeds.
    start();
    EXPECT_TRUE(keys.registered.empty());
    EXPECT_EQ(loggedStartingWith(QStringLiteral("grabbed")), 0);
    // A second install() still answers true but leaves the source alone, which is why the count of
    // installs stays at 1.
    EXPECT_TRUE(service->install());
    EXPECT_TRUE(logged(QStringLiteral("install: monitors already exist, skipping")));
    EXPECT_EQ(keys.installs, 1);
}

TEST_F(HotkeyServiceTest, RightAltGivesOnePressAndOneReleaseAndLeftAltNothing)
{
    start();
    // Left Alt raises the same Alt flag as Right Alt, so the service has to go by the key and not
    // by the flag alone.
    keys.modifier(leftAlt, alt);
    keys.modifier(leftAlt, {});
    EXPECT_TRUE(calls.empty());

    keys.modifier(rightAlt, alt);
    pass(300ms);
    keys.modifier(rightAlt, {});
    // The press says " alt" because the held key is itself an Alt key. The 300 ms hold is logged
    // as 0.30s.
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt", "release assistant"}));
    EXPECT_TRUE(logged(QStringLiteral("Right Alt down (assistant)")));
    EXPECT_TRUE(logged(QStringLiteral("up after 0.30s")));
    EXPECT_TRUE(grabHolds.empty()) << "modifier-only holds post nothing";
}

TEST_F(HotkeyServiceTest, AReleaseHiddenByTheOtherSideIsSynthesizedByThePoll)
{
    start();
    // The poll samples this physical state, which is separate from the modifier events, so the two
    // can be made to disagree.
    keys.physicallyDown[rightAlt] = true;
    keys.modifier(rightAlt, alt);
    keys.modifier(leftAlt, alt);  // left Alt joins
    keys.modifier(rightAlt, alt); // right Alt up, but the family flag stays: taken for a press
    // The poll looks once a second. At 999 ms it has not looked yet, and the two later Alt events
    // have added neither a second press nor a release.
    pass(999ms);
    EXPECT_EQ(calls.size(), 1u);

    keys.physicallyDown[rightAlt] = false;
    // This completes 1000 ms: the poll samples Right Alt, finds it up and ends the hold. Such a
    // release logs its own line instead of "up after".
    pass(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt", "release assistant"}));
    EXPECT_TRUE(
        logged(QStringLiteral("Right Alt is no longer down but no key-up arrived — synthesizing the lost release")));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("up after")), 0);
    pass(3000ms);
    EXPECT_EQ(calls.size(), 2u) << "the poll ends with the hold";
}

TEST_F(HotkeyServiceTest, CapsLockTogglesAndIsNeverPolled)
{
    start(57, 54);
    // The lock turning on is the press and the lock turning off is the release. The key itself is
    // up in between, so sampling it would end the hold too early; no sleep is therefore left
    // pending on the clock.
    keys.modifier(capsLockKey, capsLock);
    EXPECT_TRUE(logged(QStringLiteral("held-key poll not armed — binding is not samplable")));
    EXPECT_EQ(clock.pendingSleeps(), 0);
    keys.modifier(capsLockKey, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant", "release assistant"}));
}

TEST_F(HotkeyServiceTest, ABareKeyIsGrabbedPlainAndWithAltAndTheNextBindingFollows)
{
    // Codes 96 and 97 are F5 and F6. Each bare key takes two ids, plain and then with Alt, so that
    // a press still arrives while Alt is down and can report it.
    start(96, 97);
    EXPECT_EQ(keys.registered,
              (std::vector<Reg>{{sig, 1, f5, {}}, {sig, 2, f5, alt}, {sig, 3, f6, {}}, {sig, 4, f6, alt}}));
    EXPECT_TRUE(logged(QStringLiteral("grabbed 4 key/combo registration(s)")));

    // grabbed() answers whether a registration for that key and those modifiers exists, so these
    // asserts also prove that the grab is in place.
    ASSERT_TRUE(keys.grabbed(f5, {}, true));
    ASSERT_TRUE(keys.grabbed(f5, {}, false));
    ASSERT_TRUE(keys.grabbed(f5, alt, true));
    // This hold began on the Alt variant, id 2, and ends on the plain one, id 1, as happens when
    // Alt is let go before F5.
    ASSERT_TRUE(keys.grabbed(f5, {}, false)); // either variant's release ends the hold
    EXPECT_EQ(
        calls,
        (std::vector<std::string>{"press assistant", "release assistant", "press assistant alt", "release assistant"}));
    EXPECT_EQ(grabHolds,
              (std::vector<std::pair<std::string, bool>>{{"F5", true}, {"F5", false}, {"F5", true}, {"F5", false}}));
    EXPECT_TRUE(logged(QStringLiteral("F5 down (assistant)")));
}

TEST_F(HotkeyServiceTest, AKeyTheUserReassignedInTheDesktopIsNamedAsTheDesktopNamesIt)
{
    keys.grabsModifiers = true;
    start(); // Right Alt and Right Super, one registration each
    // Triggers are keyed by signature and id: 1 is the assistant's Right Alt and 2 is dictation's
    // Right Super.
    keys.triggers[{sig, 1}] = QStringLiteral("F9");
    keys.triggers[{sig, 2}] = QStringLiteral("Meta"); // the dictation key, in the desktop's words
    keys.desktopRenamed();
    EXPECT_EQ(binding->label(HotkeyMode::assistant), QStringLiteral("F9"));
    // "Meta" is only another word for the Super key already bound, so the more exact label with
    // its side is kept.
    EXPECT_EQ(binding->label(HotkeyMode::dictation), QStringLiteral("Right Super"));

    ASSERT_TRUE(keys.grabbed(XKB_KEY_Alt_R, {}, true)); // the desktop fires our registration on its F9
    ASSERT_TRUE(keys.grabbed(XKB_KEY_Alt_R, {}, false));
    EXPECT_TRUE(logged(QStringLiteral("F9 down (assistant)")));
    EXPECT_TRUE(logged(QStringLiteral("F9 released")));

    // A key changed in Ondi is bound anew: the old name is the old key's.
    binding->update({XKB_KEY_F5});
    settle();
    EXPECT_EQ(binding->label(HotkeyMode::assistant), QStringLiteral("F5"));
}

TEST_F(HotkeyServiceTest, AComboHoldingTheHeldModifierTakesTheHoldOver)
{
    // In 0x302 the low byte 2 is the D key and the 3 above it is Super with Shift.
    start(54, 0x300 | 2); // stored: Right Super; Super+Shift+D
    keys.modifier(rightSuper, super);
    pass(200ms);
    ASSERT_TRUE(keys.grabbed(keyD, superShift, true));
    // The combo contains the Super key that is already held, so the assistant hold that Super
    // started was only the way into the combo. It is released first and dictation is pressed after
    // it, so the two modes never overlap.
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant", "release assistant", "press dictation"}));
    EXPECT_TRUE(logged(QStringLiteral("chord takes over the Right Super hold")));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("up after")), 0);
    // Only the grabbed combo posts a hold; the Right Super hold before it came from the modifier
    // feed and posted nothing.
    EXPECT_EQ(grabHolds, (std::vector<std::pair<std::string, bool>>{{"Shift+Super+D", true}}));

    keys.modifier(rightSuper, {}); // the modifier's own release no longer matters
    ASSERT_TRUE(keys.grabbed(keyD, superShift, false));
    EXPECT_EQ(calls.back(), "release dictation");
    // Four calls in all: letting go of Right Super added none between the dictation press and its
    // release.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(HotkeyServiceTest, PressesDuringAHoldAreIgnored)
{
    start(61, 96);
    keys.modifier(rightAlt, alt);
    // F5 arrives through its Alt variant, but its binding is the bare key and does not contain
    // Alt. It therefore takes nothing over, unlike a combo that includes the held modifier.
    ASSERT_TRUE(keys.grabbed(f5, alt, true)); // F5 while Right Alt is held
    ASSERT_TRUE(keys.grabbed(f5, alt, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt"}));
    EXPECT_EQ(service->heldMode(), HotkeyMode::assistant);
    keys.modifier(rightAlt, {});
    EXPECT_EQ(calls.back(), "release assistant");
}

TEST_F(HotkeyServiceTest, AVeryShortHoldStillReleases)
{
    start();
    keys.modifier(rightAlt, alt);
    pass(30ms);
    keys.modifier(rightAlt, {});
    EXPECT_EQ(calls.size(), 2u);
    const QStringList lines = log.messages();
    // The indexing below counts back from the end, so the list must hold two lines first; ASSERT
    // stops the test before an index out of range.
    ASSERT_GE(lines.size(), 2);
    // 30 ms is logged as 0.03s with a second line marking the hold as very short. The mark is only
    // a log entry: the release callback still came.
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("up after 0.03s"));
    EXPECT_EQ(lines.last(), QStringLiteral("(sub-min-hold)"));
}

TEST_F(HotkeyServiceTest, ChangingABindingRegrabsFromIdOne)
{
    start(96, 54);
    // The old registrations are dropped and the new ones asked for within this call, without
    // settle(). Ids start over, so F6 gets 1 and 2, the ids F5 had.
    binding->update({f6});
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 1, f6, {}}, {sig, 2, f6, alt}}));
    ASSERT_FALSE(keys.grabbed(f5, {}, true));
}

TEST_F(HotkeyServiceTest, AReleaseOfAnotherGrabbedKeyIsIgnored)
{
    start(96, 97);
    ASSERT_TRUE(keys.grabbed(f5, {}, true));
    // F6 belongs to dictation, ids 3 and 4. Its release must not end the hold that F5 started.
    ASSERT_TRUE(keys.grabbed(f6, {}, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant"}));
}

TEST_F(HotkeyServiceTest, AGrabbedKeyIsReleasedByThePollOnlyOnceSeenDown)
{
    start(96, 54);
    keys.physicallyDown[f5] = false; // a key-down the sampler never saw
    ASSERT_TRUE(keys.grabbed(f5, {}, true));
    // Two polls find F5 up. As no poll has yet seen it down, that proves nothing about a release,
    // and the hold goes on.
    pass(1000ms);
    pass(1000ms);
    EXPECT_EQ(calls.size(), 1u);

    // One poll now sees the key down. From then on a sample that finds it up counts as a lost
    // release, and the next poll ends the hold.
    keys.physicallyDown[f5] = true;
    pass(1000ms);
    keys.physicallyDown[f5] = false;
    pass(1000ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant", "release assistant"}));
    EXPECT_TRUE(logged(QStringLiteral("F5 is no longer down but no key-up arrived — synthesizing the lost release")));
    EXPECT_EQ(grabHolds.back(), (std::pair<std::string, bool>{"F5", false}));
}

TEST_F(HotkeyServiceTest, ARefusedGrabIsLoggedAndTheOthersKeepTheirIds)
{
    // Refusals are keyed by key and modifier bits, so 0 refuses plain F5 only and its Alt variant
    // is still granted.
    keys.refusals[{f5, 0}] = 10; // BadAccess: another application holds F5
    start(96, 97);
    EXPECT_TRUE(logged(QStringLiteral("grab F5 failed (status=10)")));
    // The refused registration uses up id 1 and the others keep 2, 3 and 4. The logged count is of
    // grants, hence 3 and not 4.
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 2, f5, alt}, {sig, 3, f6, {}}, {sig, 4, f6, alt}}));
    EXPECT_TRUE(logged(QStringLiteral("grabbed 3 key/combo registration(s)")));
}

TEST_F(HotkeyServiceTest, GrabsOfOtherOwnersPassBy)
{
    start(96, 54);
    // The id matches the service's first grab and only the signature differs, so the signature
    // alone must keep the event out.
    Q_EMIT keys.hotKey(sig + 1, 1, true);
    EXPECT_TRUE(calls.empty());
}

// Where no modifier feed exists (the portal's keys), a modifier key alone is grabbed like any key.
TEST_F(HotkeyServiceTest, OnASourceThatGrabsModifierKeysAModifierAloneIsOneGrabAndHoldsFromIt)
{
    keys.grabsModifiers = true;
    start(61, 97); // Right Alt; F6
    // A modifier alone takes one id with no Alt variant, while F6 still takes two.
    EXPECT_EQ(keys.registered, (std::vector<Reg>{{sig, 1, rightAlt, {}}, {sig, 2, f6, {}}, {sig, 3, f6, alt}}));
    using Description = GlobalKeySource::HotKeyDescription;
    const Description talk{QStringLiteral("talk"), QStringLiteral("Hold to talk to Ondi"), {}, QStringLiteral("Ondi")};
    const Description dictate{QStringLiteral("dictate"), QStringLiteral("Hold to dictate"), {}, QStringLiteral("Ondi")};
    EXPECT_EQ(keys.descriptions,
              (std::map<std::pair<quint32, quint32>, Description>{
                  {{sig, 1}, talk}, {{sig, 2}, dictate}, {{sig, 3}, dictate}}));

    // The same key reported by the modifier feed must be ignored here, or one press would start a
    // hold from both feeds.
    keys.modifier(rightAlt, alt);
    keys.modifier(rightAlt, {});
    EXPECT_TRUE(calls.empty()) << "the modifier feed starts no hold";

    ASSERT_TRUE(keys.grabbed(rightAlt, {}, true));
    pass(2500ms); // the key cannot be sampled: the hold goes on
    ASSERT_TRUE(keys.grabbed(rightAlt, {}, false));
    // The press carries no " alt" although the key is Right Alt, unlike a hold started by the
    // modifier feed.
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant", "release assistant"}));
    EXPECT_EQ(grabHolds, (std::vector<std::pair<std::string, bool>>{{"Right Alt", true}, {"Right Alt", false}}));
}

// A source that makes its grabs again when any changes (the portal) reports the release of a hold
// in progress for the registration it was pressed on, whatever that id names by then.
TEST_F(HotkeyServiceTest, AHoldWhoseGrabWasMadeAgainEndsWithTheReleaseOfItsRegistration)
{
    start(96, 97);
    // Both changes run on the same service, so the second round starts with F7 for dictation and
    // F5 still held by the assistant.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"the other key changes", [&] { binding->updateDictation({f7}); }},
        {"the held key itself changes", [&] { binding->update({f8}); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        calls.clear();
        // Read before the change, since in the second round the binding names F8 afterwards.
        const Keysym held = binding->keyCode().key;
        ASSERT_TRUE(keys.grabbed(held, {}, true));
        change();
        // Emitted directly by id, because after the change F5 may have no registration left for
        // grabbed() to find. In the second round id 1 already names F8, and the release must still
        // end the F5 hold.
        Q_EMIT keys.hotKey(sig, 1, false);
        EXPECT_EQ(calls, (std::vector<std::string>{"press assistant", "release assistant"}));
        // Lets the new grabs be answered, so that the next round's press can start a hold.
        settle();
    }
}

TEST(HotkeyServiceWithoutGlobalKeys, InstallAnswersFalseAndGrabsNothing)
{
    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    test::ScriptedKeySource keys;
    keys.installAnswer = false;
    NotificationHub hub;
    UserSettingsStore settings{temp.store()};
    HotkeyBinding binding(temp.store(), settings);
    // F5 would be grabbed by a working install, so the empty list below shows that the failed
    // install stopped it.
    binding.update({f5});
    HotkeyService service(keys, binding, clock, hub);
    test::LogCapture log("com.quillstead.hotkey");
    EXPECT_FALSE(service.install());
    EXPECT_TRUE(keys.registered.empty());
    EXPECT_EQ(log.lines().size(), 1);
}

} // namespace

// A capture open: the grabs are released and the feeds start no hold; closing grabs again, and a
// key stored meanwhile is grabbed only then.
TEST_F(HotkeyServiceTest, CaptureReleasesTheKeysUntilItCloses)
{
    // Right Alt comes through the modifier feed and F5 through a grab, so the capture is tested
    // against both ways in.
    start(61, 96);
    ASSERT_TRUE(keys.grabOf(f5));
    service->beginCapture();
    // Captures are counted: two begins need two ends before keys are grabbed again.
    service->beginCapture(); // nested: the settings panel and the onboarding panel
    EXPECT_TRUE(activeGrabs().empty());
    keys.modifier(rightAlt, alt);
    keys.modifier(rightAlt, {});
    binding->updateDictation({f6});
    EXPECT_TRUE(activeGrabs().empty());
    service->endCapture();
    EXPECT_TRUE(activeGrabs().empty()) << "one capture is still open";
    service->endCapture();
    // The binding stored during the capture is the one grabbed: F6 is there and F5 does not come
    // back.
    EXPECT_TRUE(keys.grabOf(f6));
    EXPECT_FALSE(keys.grabOf(f5));
    EXPECT_TRUE(calls.empty());
    keys.modifier(rightAlt, alt);
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt"}));
}

TEST_F(HotkeyServiceTest, CaptureEndsAHoldInProgress)
{
    start();
    keys.modifier(rightAlt, alt);
    service->beginCapture();
    // Opening the capture releases the hold itself, so the caller is not left with a press that
    // has no end. The real key-up that follows then finds no hold and adds nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt", "release assistant"}));
    keys.modifier(rightAlt, {});
    EXPECT_EQ(calls.size(), 2u);
}

// The trial grab: the display's refusal (a positive status) means another client holds the key;
// an unknown key or no global keys does not; a modifier key alone is never tried.
TEST_F(HotkeyServiceTest, TrialGrabTellsAKeyAnotherClientHolds)
{
    keys.refusals[{f5, 0}] = 10; // BadAccess
    keys.refusals[{f6, 0}] = GlobalKeySource::unknownKey;
    keys.refusals[{keyK, superShift.bits}] = 10;
    start();
    // Trial grabs go through the same registration list, so the growth from here counts the
    // trials: F5, F6, Shift+Super+K and F7.
    const std::size_t before = keys.registered.size();
    std::map<std::string, bool> taken;
    // The callback copies its chord, because most answers arrive in settle(), after this list and
    // loop variable are gone.
    for (const KeyChord &binding :
         {KeyChord{f5}, KeyChord{f6}, KeyChord{keyK, superShift}, KeyChord{f7}, KeyChord{leftAlt}})
        service->heldByAnotherApp(
            binding, [&taken, binding](bool answer) { taken[HotkeyKeySpec::label(binding).toStdString()] = answer; });
    EXPECT_EQ(taken, (std::map<std::string, bool>{{"Left Alt", false}})) << "only a modifier alone is answered at once";
    settle();
    EXPECT_EQ(taken,
              (std::map<std::string, bool>{
                  {"F5", true}, {"F6", false}, {"Shift+Super+K", true}, {"F7", false}, {"Left Alt", false}}));
    EXPECT_EQ(keys.registered.size(), before + 4) << "Left Alt alone is never grabbed";
    EXPECT_FALSE(keys.grabOf(f7)) << "a granted trial grab is let go";
}

// A grab serves once answered, and only the newest wish: keys changed before the answers came
// leave the first key unused and released, and a press on it starts nothing.
TEST_F(HotkeyServiceTest, OnlyAnsweredGrabsOfTheNewestBindingServe)
{
    start(96, 54);
    // There is no settle() after this on purpose: F6 is registered with the source, but its
    // answers are still waiting in the event loop.
    binding->update({f6});
    ASSERT_TRUE(keys.grabbed(f6, {}, true)) << "the display made it";
    ASSERT_TRUE(keys.grabbed(f6, {}, false));
    EXPECT_TRUE(calls.empty()) << "not yet answered";
    // This overtakes F6 before its answers are handled, so settling has to drop F6's grabs and
    // leave only F7 on ids 1 and 2.
    binding->update({f7});
    settle();
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 1, f7, {}}, {sig, 2, f7, alt}}));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("grabbed")), 2) << "F5's answers, then F7's; none for F6";
    ASSERT_TRUE(keys.grabbed(f7, {}, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant"}));
}
