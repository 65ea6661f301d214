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

constexpr quint32 option = GlobalKeySource::option;
constexpr quint32 command = GlobalKeySource::command;
constexpr quint32 capsLock = GlobalKeySource::capsLock;
constexpr quint16 optionMask = GlobalKeySource::optionMask;
constexpr quint16 commandShiftMask = GlobalKeySource::commandMask | GlobalKeySource::shiftMask;
constexpr quint32 sig = HotkeyService::grabSignature;

class HotkeyServiceTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    test::ManualClock clock;
    test::ScriptedKeySource keys;
    NotificationHub hub;
    UserSettingsStore settings{temp.store()};
    test::LogCapture log{"com.quillstead.hotkey"};
    std::unique_ptr<HotkeyBinding> binding;
    std::unique_ptr<HotkeyService> service;
    std::vector<std::string> calls;
    std::vector<std::pair<int, bool>> grabHolds; // binding, down

    void start(quint16 hero = 61, quint16 dictation = 54)
    {
        temp.store().set(HotkeyBinding::defaultsKey, hero);
        temp.store().set(HotkeyBinding::dictationDefaultsKey, dictation);
        binding = std::make_unique<HotkeyBinding>(temp.store(), settings);
        service = std::make_unique<HotkeyService>(keys, *binding, clock, hub);
        service->onPress = [this](HotkeyMode mode, bool optionHeld) {
            calls.push_back(std::string("press ") + printed(mode) + (optionHeld ? " option" : ""));
        };
        service->onRelease = [this](HotkeyMode mode) { calls.push_back(std::string("release ") + printed(mode)); };
        QObject::connect(&hub, &NotificationHub::posted, [this](const QString &name, const QVariantMap &info) {
            if (name == HotkeyService::grabHoldChanged)
                grabHolds.push_back(
                    {info.value(QStringLiteral("binding")).toInt(), info.value(QStringLiteral("down")).toBool()});
        });
        ASSERT_TRUE(service->install());
        settle(); // the grabs' answers
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void pass(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }
    std::vector<test::ScriptedKeySource::Registration> activeGrabs() const { return keys.active; }
    bool logged(const QString &text) const { return log.messages().contains(text); }
    int loggedStartingWith(const QString &prefix) const
    {
        int count = 0;
        for (const QString &line : log.messages())
            count += line.startsWith(prefix);
        return count;
    }
};

using Reg = test::ScriptedKeySource::Registration;

TEST_F(HotkeyServiceTest, DefaultBindingsGrabNothing)
{
    start();
    EXPECT_TRUE(keys.registered.empty());
    EXPECT_EQ(loggedStartingWith(QStringLiteral("grabbed")), 0);
    EXPECT_TRUE(service->install());
    EXPECT_TRUE(logged(QStringLiteral("install: monitors already exist, skipping")));
    EXPECT_EQ(keys.installs, 1);
}

TEST_F(HotkeyServiceTest, RightOptionGivesOnePressAndOneReleaseAndLeftOptionNothing)
{
    start();
    keys.modifier(58, option);
    keys.modifier(58, 0);
    EXPECT_TRUE(calls.empty());

    keys.modifier(61, option);
    pass(300ms);
    keys.modifier(61, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option", "release command"}));
    EXPECT_TRUE(logged(QStringLiteral("Right Alt down (command)")));
    EXPECT_TRUE(logged(QStringLiteral("up after 0.30s")));
    EXPECT_TRUE(grabHolds.empty()) << "modifier-only holds post nothing";
}

TEST_F(HotkeyServiceTest, AReleaseHiddenByTheOtherSideIsSynthesizedByThePoll)
{
    start();
    keys.physicallyDown[61] = true;
    keys.modifier(61, option);
    keys.modifier(58, option); // left option joins
    keys.modifier(61, option); // right option up, but the family flag stays: taken for a press
    pass(999ms);
    EXPECT_EQ(calls.size(), 1u);

    keys.physicallyDown[61] = false;
    pass(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option", "release command"}));
    EXPECT_TRUE(
        logged(QStringLiteral("Right Alt is no longer down but no key-up arrived — synthesizing the lost release")));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("up after")), 0);
    pass(3000ms);
    EXPECT_EQ(calls.size(), 2u) << "the poll ends with the hold";
}

TEST_F(HotkeyServiceTest, CapsLockTogglesAndIsNeverPolled)
{
    start(57, 54);
    keys.modifier(57, capsLock);
    EXPECT_TRUE(logged(QStringLiteral("held-key poll not armed — binding is not samplable")));
    EXPECT_EQ(clock.pendingSleeps(), 0);
    keys.modifier(57, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"press command", "release command"}));
}

TEST_F(HotkeyServiceTest, ABareKeyIsGrabbedPlainAndWithOptionAndTheNextBindingFollows)
{
    start(96, 97);
    EXPECT_EQ(keys.registered,
              (std::vector<Reg>{{sig, 1, 96, 0}, {sig, 2, 96, optionMask}, {sig, 3, 97, 0}, {sig, 4, 97, optionMask}}));
    EXPECT_TRUE(logged(QStringLiteral("grabbed 4 key/combo registration(s)")));

    ASSERT_TRUE(keys.grabbed(96, 0, true));
    ASSERT_TRUE(keys.grabbed(96, 0, false));
    ASSERT_TRUE(keys.grabbed(96, optionMask, true));
    ASSERT_TRUE(keys.grabbed(96, 0, false)); // either variant's release ends the hold
    EXPECT_EQ(
        calls,
        (std::vector<std::string>{"press command", "release command", "press command option", "release command"}));
    EXPECT_EQ(grabHolds, (std::vector<std::pair<int, bool>>{{96, true}, {96, false}, {96, true}, {96, false}}));
    EXPECT_TRUE(logged(QStringLiteral("F5 down (command)")));
}

TEST_F(HotkeyServiceTest, AComboHoldingTheHeldModifierTakesTheHoldOver)
{
    start(54, 0x300 | 2); // Right Command; Command+Shift+D
    keys.modifier(54, command);
    pass(200ms);
    ASSERT_TRUE(keys.grabbed(2, commandShiftMask, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"press command", "release command", "press dictation"}));
    EXPECT_TRUE(logged(QStringLiteral("chord takes over the Right Super hold")));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("up after")), 0);
    EXPECT_EQ(grabHolds, (std::vector<std::pair<int, bool>>{{0x302, true}}));

    keys.modifier(54, 0); // the modifier's own release no longer matters
    ASSERT_TRUE(keys.grabbed(2, commandShiftMask, false));
    EXPECT_EQ(calls.back(), "release dictation");
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(HotkeyServiceTest, PressesDuringAHoldAreIgnored)
{
    start(61, 96);
    keys.modifier(61, option);
    ASSERT_TRUE(keys.grabbed(96, optionMask, true)); // F5 while Right Option is held
    ASSERT_TRUE(keys.grabbed(96, optionMask, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option"}));
    EXPECT_EQ(service->heldMode(), HotkeyMode::command);
    keys.modifier(61, 0);
    EXPECT_EQ(calls.back(), "release command");
}

TEST_F(HotkeyServiceTest, AVeryShortHoldStillReleases)
{
    start();
    keys.modifier(61, option);
    pass(30ms);
    keys.modifier(61, 0);
    EXPECT_EQ(calls.size(), 2u);
    const QStringList lines = log.messages();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("up after 0.03s"));
    EXPECT_EQ(lines.last(), QStringLiteral("(sub-min-hold)"));
}

TEST_F(HotkeyServiceTest, ChangingABindingRegrabsFromIdOne)
{
    start(96, 54);
    binding->update(97);
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 1, 97, 0}, {sig, 2, 97, optionMask}}));
    ASSERT_FALSE(keys.grabbed(96, 0, true));
}

TEST_F(HotkeyServiceTest, AReleaseOfAnotherGrabbedKeyIsIgnored)
{
    start(96, 97);
    ASSERT_TRUE(keys.grabbed(96, 0, true));
    ASSERT_TRUE(keys.grabbed(97, 0, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"press command"}));
}

TEST_F(HotkeyServiceTest, AGrabbedKeyIsReleasedByThePollOnlyOnceSeenDown)
{
    start(96, 54);
    keys.physicallyDown[96] = false; // a key-down the sampler never saw
    ASSERT_TRUE(keys.grabbed(96, 0, true));
    pass(1000ms);
    pass(1000ms);
    EXPECT_EQ(calls.size(), 1u);

    keys.physicallyDown[96] = true;
    pass(1000ms);
    keys.physicallyDown[96] = false;
    pass(1000ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"press command", "release command"}));
    EXPECT_TRUE(logged(QStringLiteral("F5 is no longer down but no key-up arrived — synthesizing the lost release")));
    EXPECT_EQ(grabHolds.back(), (std::pair<int, bool>{96, false}));
}

TEST_F(HotkeyServiceTest, ARefusedGrabIsLoggedAndTheOthersKeepTheirIds)
{
    keys.refusals[{96, 0}] = 10; // BadAccess: another application holds F5
    start(96, 97);
    EXPECT_TRUE(logged(QStringLiteral("grab F5 mask=0 failed (status=10)")));
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 2, 96, optionMask}, {sig, 3, 97, 0}, {sig, 4, 97, optionMask}}));
    EXPECT_TRUE(logged(QStringLiteral("grabbed 3 key/combo registration(s)")));
}

TEST_F(HotkeyServiceTest, GrabsOfOtherOwnersPassBy)
{
    start(96, 54);
    Q_EMIT keys.hotKey(sig + 1, 1, true);
    EXPECT_TRUE(calls.empty());
}

// Where no modifier feed exists (the portal's keys), a modifier key alone is grabbed like any key.
TEST_F(HotkeyServiceTest, OnASourceThatGrabsModifierKeysAModifierAloneIsOneGrabAndHoldsFromIt)
{
    keys.grabsModifiers = true;
    start(61, 97); // Right Alt; F6
    EXPECT_EQ(keys.registered, (std::vector<Reg>{{sig, 1, 61, 0}, {sig, 2, 97, 0}, {sig, 3, 97, optionMask}}));
    using Description = GlobalKeySource::HotKeyDescription;
    const Description talk{QStringLiteral("talk"), QStringLiteral("Hold to talk to Ondi"), {}};
    const Description dictate{QStringLiteral("dictate"), QStringLiteral("Hold to dictate"), {}};
    EXPECT_EQ(keys.descriptions,
              (std::map<std::pair<quint32, quint32>, Description>{
                  {{sig, 1}, talk}, {{sig, 2}, dictate}, {{sig, 3}, dictate}}));

    keys.modifier(61, option);
    keys.modifier(61, 0);
    EXPECT_TRUE(calls.empty()) << "the modifier feed starts no hold";

    ASSERT_TRUE(keys.grabbed(61, 0, true));
    pass(2500ms); // the key cannot be sampled: the hold goes on
    ASSERT_TRUE(keys.grabbed(61, 0, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"press command", "release command"}));
    EXPECT_EQ(grabHolds, (std::vector<std::pair<int, bool>>{{61, true}, {61, false}}));
}

// A source that makes its grabs again when any changes (the portal) reports the release of a hold
// in progress for the registration it was pressed on, whatever that id names by then.
TEST_F(HotkeyServiceTest, AHoldWhoseGrabWasMadeAgainEndsWithTheReleaseOfItsRegistration)
{
    start(96, 97);
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"the other key changes", [&] { binding->updateDictation(98); }},
        {"the held key itself changes", [&] { binding->update(100); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        calls.clear();
        const quint16 held = HotkeyKeySpec::keyCodeOf(binding->keyCode());
        ASSERT_TRUE(keys.grabbed(held, 0, true));
        change();
        Q_EMIT keys.hotKey(sig, 1, false);
        EXPECT_EQ(calls, (std::vector<std::string>{"press command", "release command"}));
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
    binding.update(96);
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
    start(61, 96);
    ASSERT_TRUE(keys.grabOf(96, 0));
    service->beginCapture();
    service->beginCapture(); // nested: the settings panel and the onboarding panel
    EXPECT_TRUE(activeGrabs().empty());
    keys.modifier(61, option);
    keys.modifier(61, 0);
    binding->updateDictation(97);
    EXPECT_TRUE(activeGrabs().empty());
    service->endCapture();
    EXPECT_TRUE(activeGrabs().empty()) << "one capture is still open";
    service->endCapture();
    EXPECT_TRUE(keys.grabOf(97, 0));
    EXPECT_FALSE(keys.grabOf(96, 0));
    EXPECT_TRUE(calls.empty());
    keys.modifier(61, option);
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option"}));
}

TEST_F(HotkeyServiceTest, CaptureEndsAHoldInProgress)
{
    start();
    keys.modifier(61, option);
    service->beginCapture();
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option", "release command"}));
    keys.modifier(61, 0);
    EXPECT_EQ(calls.size(), 2u);
}

// The trial grab: the display's refusal (a positive status) means another client holds the key;
// an unknown key or no global keys does not; a modifier key alone is never tried.
TEST_F(HotkeyServiceTest, TrialGrabTellsAKeyAnotherClientHolds)
{
    keys.refusals[{96, 0}] = 10; // BadAccess
    keys.refusals[{97, 0}] = GlobalKeySource::unknownKey;
    keys.refusals[{40, commandShiftMask}] = 10;
    start();
    const std::size_t before = keys.registered.size();
    std::map<quint16, bool> taken;
    for (const quint16 binding : {96, 97, 0x300 | 40 /* Shift+Super+K */, 98, 58})
        service->heldByAnotherApp(binding, [&taken, binding](bool answer) { taken[binding] = answer; });
    EXPECT_EQ(taken, (std::map<quint16, bool>{{58, false}})) << "only a modifier alone is answered at once";
    settle();
    EXPECT_EQ(taken, (std::map<quint16, bool>{{96, true}, {97, false}, {0x328, true}, {98, false}, {58, false}}));
    EXPECT_EQ(keys.registered.size(), before + 4) << "Left Alt alone is never grabbed";
    EXPECT_FALSE(keys.grabOf(98, 0)) << "a granted trial grab is let go";
}

// A grab serves once answered, and only the newest wish: keys changed before the answers came
// leave the first key unused and released, and a press on it starts nothing.
TEST_F(HotkeyServiceTest, OnlyAnsweredGrabsOfTheNewestBindingServe)
{
    start(96, 54);
    binding->update(97);
    ASSERT_TRUE(keys.grabbed(97, 0, true)) << "the display made it";
    ASSERT_TRUE(keys.grabbed(97, 0, false));
    EXPECT_TRUE(calls.empty()) << "not yet answered";
    binding->update(98);
    settle();
    EXPECT_EQ(activeGrabs(), (std::vector<Reg>{{sig, 1, 98, 0}, {sig, 2, 98, optionMask}}));
    EXPECT_EQ(loggedStartingWith(QStringLiteral("grabbed")), 2) << "F5's answers, then F7's; none for F6";
    ASSERT_TRUE(keys.grabbed(98, 0, true));
    EXPECT_EQ(calls, (std::vector<std::string>{"press command"}));
}
