#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyService.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Input/X11GlobalKeySource.h"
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
    // Returns once the key thread has run everything posted to it before (its queue is in order):
    // the install's wait for it gives up after 2 s, which a loaded machine can pass.
    void settle()
    {
        bool answered = false;
        keys.sampleKey(53, [&](std::optional<bool>) { answered = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answered; }, 10000));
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
    service.onPress = [&](HotkeyMode mode, bool optionHeld) {
        calls.push_back(std::string("press ") + printed(mode) + (optionHeld ? " option" : ""));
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
    EXPECT_EQ(calls, (std::vector<std::string>{"press command option", "release command"}));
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
    ASSERT_TRUE(escape.registerKey());
    settle();
    keyboard.press("ESC");
    keyboard.release("ESC");
    ASSERT_TRUE(test::processEventsUntil([&] { return presses > 0; }, 3000));
    linger();
    EXPECT_EQ(presses, 1) << "grab and monitor both saw it; one cancel";

    escape.unregisterKey();
    // The ungrab is posted to the key thread, not waited for: another client may be refused until
    // the server has it.
    X11GlobalKeySource other;
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return other.registerHotKey(1, 1, EscapeHotkey::escapeKeyCode, 0) == GlobalKeySource::ok; }, 3000))
        << "Escape is free again for other applications";
    other.unregisterHotKey(1, 1);
    keyboard.press("ESC");
    keyboard.release("ESC");
    linger();
    EXPECT_EQ(presses, 1);
}

} // namespace

#endif
