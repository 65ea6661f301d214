/*
 * Sends a key through a real X server, then checks that the idle time starts near zero and grows
 * with real time.
 */
#include "platform/Desktop/UserIdleSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

using namespace quillstead;
using namespace std::chrono_literals;

#ifdef QUILLSTEAD_HAVE_X11
TEST(X11ScreenSaverIdleSourceUnderX11, CountsFromTheLastInputTheServerSaw)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "presses keys: runs only on a private virtual X server (scripts/keys-xvfb)";
    X11ScreenSaverIdleSource source;
    ASSERT_TRUE(source.isOpen());
    EXPECT_TRUE(source.isSystemWide());
    test::XTestKeyboard keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    keyboard.press("LFSH");
    keyboard.release("LFSH");
    const std::optional<double> justAfter = source.secondsSinceUserInput();
    std::this_thread::sleep_for(300ms);
    const std::optional<double> later = source.secondsSinceUserInput();
    ASSERT_TRUE(justAfter && later);
    // Both bounds leave slack for scheduling: the first reading may lag the key by up to 0.25 s,
    // and the 300 ms sleep must show as at least 0.25 s of growth.
    EXPECT_LT(*justAfter, 0.25);
    EXPECT_GE(*later - *justAfter, 0.25);
}
#endif
