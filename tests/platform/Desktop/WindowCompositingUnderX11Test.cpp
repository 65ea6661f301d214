#include "platform/Desktop/WindowCompositing.h"

#include <gtest/gtest.h>

#include <string>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

using namespace quillstead;

#ifdef QUILLSTEAD_HAVE_X11
// The virtual server runs no compositor; the test plays one by taking the screen's selection, which
// on a person's display would push their own compositor out.
TEST(WindowCompositingUnderX11, ACompositorCountsWhileItHoldsTheScreensSelection)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "takes the compositor's selection: runs only on a private virtual X server (scripts/keys-xvfb)";
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display);
    EXPECT_FALSE(WindowCompositing::x11CompositorRuns(display, screen));

    const Window owner = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, ("_NET_WM_CM_S" + std::to_string(screen)).c_str(), False);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(WindowCompositing::x11CompositorRuns(display, screen));
    // Another screen's compositor is not this one's.
    EXPECT_FALSE(WindowCompositing::x11CompositorRuns(display, screen + 1));

    // The compositor quits: its window goes, and the selection with it.
    XDestroyWindow(display, owner);
    XSync(display, False);
    EXPECT_FALSE(WindowCompositing::x11CompositorRuns(display, screen));
    XCloseDisplay(display);
}
#endif
