#include "platform/Desktop/XEmbedTrayWatch.h"
#include "tests/support/TempFixtures.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

using namespace quillstead;

#ifdef QUILLSTEAD_HAVE_X11
namespace {

// A system-tray manager as a panel is one: it takes its screen's tray selection and says so to every
// client watching the root window. On a person's display this would push their own tray out.
class PlayedTrayManager
{
public:
    explicit PlayedTrayManager(Display *display)
        : m_display(display)
        , m_screen(DefaultScreen(display))
        , m_selection(XInternAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(m_screen)).c_str(), False))
    {
    }

    void start()
    {
        const Window root = RootWindow(m_display, m_screen);
        m_window = XCreateSimpleWindow(m_display, root, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
        XEvent announcement{};
        announcement.xclient.type = ClientMessage;
        announcement.xclient.window = root;
        announcement.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
        announcement.xclient.format = 32;
        announcement.xclient.data.l[0] = CurrentTime;
        announcement.xclient.data.l[1] = static_cast<long>(m_selection);
        announcement.xclient.data.l[2] = static_cast<long>(m_window);
        XSendEvent(m_display, root, False, StructureNotifyMask, &announcement);
        XSync(m_display, False);
    }

    void quit()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }

private:
    Display *m_display;
    int m_screen;
    Atom m_selection;
    Window m_window = None;
};

// What the GUI thread has armed to wake it up by itself: none for a watch that waits on the X server.
int runningTimersOf(QObject &object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(&object).size();
}

} // namespace

// A tray that starts after the application is learnt of from its own announcement, and one that quits
// from its window's end, with nothing asked on a timer in between.
TEST(XEmbedTrayWatchUnderX11, FollowsATrayManagerThatComesGoesAndComesBack)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "plays a tray manager: runs only on a private virtual X server (scripts/keys-xvfb)";
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::unique_ptr<XEmbedTrayWatch> watch = XEmbedTrayWatch::open();
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->isPresent());
    EXPECT_EQ(runningTimersOf(*watch), 0);

    PlayedTrayManager panel(display);
    panel.start();
    EXPECT_TRUE(test::processEventsUntil([&] { return watch->isPresent(); }));
    panel.quit();
    EXPECT_TRUE(test::processEventsUntil([&] { return !watch->isPresent(); }));
    PlayedTrayManager restarted(display);
    restarted.start();
    EXPECT_TRUE(test::processEventsUntil([&] { return watch->isPresent(); }));
    EXPECT_EQ(runningTimersOf(*watch), 0);

    // A manager already there when the watch starts is known at once.
    EXPECT_TRUE(XEmbedTrayWatch::open()->isPresent());
    restarted.quit();
    XCloseDisplay(display);
}
#endif
