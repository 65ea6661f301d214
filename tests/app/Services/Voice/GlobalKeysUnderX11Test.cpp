#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyService.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Input/X11GlobalKeySource.h"
#include "tests/support/GrabAnswers.h"
#include "tests/support/StoppedXServer.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

#ifdef QUILLSTEAD_HAVE_X11

using namespace quillstead;

namespace {

// The hot-key service and the Escape key on a real X server, keys pressed with XTest.
class GlobalKeysUnderX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::XTestKeyboard::isPrivateDisplay())
            GTEST_SKIP() << "presses keys: runs only on a private virtual X server (scripts/keys-xvfb)";
        ASSERT_TRUE(keyboard.isOpen());
        ASSERT_TRUE(keys.isOpen());
    }
    static void linger()
    {
        test::processEventsUntil([] { return false; }, 100);
    }
    // Returns once the key thread has run everything posted to it before (its queue is in order).
    void settle()
    {
        bool answered = false;
        keys.sampleKey(XKB_KEY_Escape, [&](std::optional<bool>) { answered = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answered; }, 10000));
    }
    // Whether another client can grab the key within a few seconds (an ungrab posted to the key
    // thread reaches the server a little later); the trial grab is let go.
    static bool freeForOthers(Keysym keyCode)
    {
        X11GlobalKeySource other;
        const bool free = test::processEventsUntil(
            [&] { return test::grabAnswer(other, 1, 1, keyCode, {}, 500) == GlobalKeySource::ok; }, 3000);
        other.unregisterHotKey(1, 1);
        return free;
    }

    test::XTestKeyboard keyboard;
    test::ScopedTempDefaults temp;
    UserSettingsStore settings{temp.store()};
    HotkeyBinding binding{temp.store(), settings};
    NotificationHub hub;
    X11GlobalKeySource keys;
};

TEST_F(GlobalKeysUnderX11, RightAltHeldGivesOnePressAndOneRelease)
{
    HotkeyService service(keys, binding, Clock::shared(), hub);
    std::vector<std::string> calls;
    service.onPress = [&](HotkeyMode mode, bool altHeld) {
        calls.push_back(std::string("press ") + printed(mode) + (altHeld ? " alt" : ""));
    };
    service.onRelease = [&](HotkeyMode mode) { calls.push_back(std::string("release ") + printed(mode)); };
    ASSERT_TRUE(service.install());
    settle();

    keyboard.press("LALT"); // the other side does nothing
    keyboard.release("LALT");
    keyboard.press("RALT");
    ASSERT_TRUE(test::processEventsUntil([&] { return !calls.empty(); }, 3000));
    keyboard.release("RALT");
    ASSERT_TRUE(test::processEventsUntil([&] { return calls.size() >= 2; }, 3000));
    linger();
    EXPECT_EQ(calls, (std::vector<std::string>{"press assistant alt", "release assistant"}));
}

TEST_F(GlobalKeysUnderX11, EscapeCancelsOnceAndOnlyWhileArmed)
{
    EscapeHotkey escape(keys, Clock::shared());
    int presses = 0;
    escape.onPress = [&] {
        ++presses;
        return true;
    };
    ASSERT_TRUE(keys.install());
    escape.registerKey();
    settle();
    keyboard.press("ESC");
    keyboard.release("ESC");
    ASSERT_TRUE(test::processEventsUntil([&] { return presses > 0; }, 3000));
    linger();
    EXPECT_EQ(presses, 1) << "grab and monitor both saw it; one cancel";

    escape.unregisterKey();
    EXPECT_TRUE(freeForOthers(EscapeHotkey::escapeKeyCode)) << "Escape is free again for other applications";
    keyboard.press("ESC");
    keyboard.release("ESC");
    linger();
    EXPECT_EQ(presses, 1);
}

// The assistant key changed and the panel shown and hidden while the display is stalled: nothing
// waits for it, and once it answers the new key starts a turn and Escape is free again.
TEST_F(GlobalKeysUnderX11, AStalledServerFreezesNothingAndLeavesNoGrabUnused)
{
    binding.update({XKB_KEY_F5});
    HotkeyService service(keys, binding, Clock::shared(), hub);
    std::vector<std::string> calls;
    service.onPress = [&](HotkeyMode mode, bool) { calls.push_back(std::string("press ") + printed(mode)); };
    ASSERT_TRUE(service.install());
    EscapeHotkey escape(keys, Clock::shared());
    settle();
    {
        test::StoppedXServer stopped;
        ASSERT_TRUE(stopped.isStopped());
        stopped.letGoAfter(std::chrono::seconds(10));
        binding.update({XKB_KEY_F6});
        escape.registerKey();
        escape.unregisterKey();
        EXPECT_FALSE(stopped.waitedOn()) << "the main thread never waits on the display";
    }
    settle();
    keyboard.press("FK06");
    keyboard.release("FK06");
    EXPECT_TRUE(test::processEventsUntil([&] { return !calls.empty(); }, 3000)) << "F6 is grabbed and answered";

    EXPECT_TRUE(freeForOthers(EscapeHotkey::escapeKeyCode)) << "Escape is not left grabbed";
    EXPECT_TRUE(freeForOthers(XKB_KEY_F5)) << "F5 is let go";
}

} // namespace

#endif
