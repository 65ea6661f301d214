/*
 * Drives X11FrontApplicationWatcher on a private virtual X server and checks which application it
 * reports as being in front. The test holds its own connection, through which it makes windows,
 * moves the input focus or writes the root's _NET_ACTIVE_WINDOW property as a window manager
 * would. It then runs the Qt event loop until watcher.current() shows the expected class or a time
 * limit passes. The helpers that change something on the server end with XSync, so a change has
 * been carried out before the test waits for its effect. Focus and root properties are shared by
 * the whole server, so the tests must not run side by side on one display.
 */
#include "platform/Desktop/FrontApplication.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/ThreadWakeUps.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace quillstead;

namespace {

// A bare top-level window with a class and a process id, made and focused by hand: the virtual
// server runs no window manager, so the test plays one where the case needs it.
class BareWindow
{
public:
    // Class and process id are set before the window is mapped, and focus() comes later still, so
    // whoever reacts to the focus change finds both properties in place.
    BareWindow(Display *display, const char *instance, const char *appClass, long pid)
        : m_display(display)
    {
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
        // XClassHint has non-const char pointers although XSetClassHint only reads them, hence the
        // casts.
        XClassHint hint{const_cast<char *>(instance), const_cast<char *>(appClass)};
        XSetClassHint(display, m_window, &hint);
        // Xlib takes property data of format 32 as an array of long, even where long has 64 bits.
        // A 32-bit variable here would make it read past the end.
        const unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
        XMapWindow(display, m_window);
        // Flushes the request buffer and waits until the server has handled it. Without this the
        // window might not exist yet for the watcher, which does not share this connection.
        XSync(display, False);
    }
    // Needs the connection still open. Windows that live in a test's body meet this, as the body
    // ends before TearDown closes the display.
    ~BareWindow()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }
    Window id() const { return m_window; }
    // Mapped inside this window, gone with it.
    Window addChild()
    {
        // The child gets neither class nor process id. When it has the focus, the watcher can name
        // the application only by going up to the top-level window.
        const Window child = XCreateSimpleWindow(m_display, m_window, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(m_display, child);
        XSync(m_display, False);
        return child;
    }
    // Format 8 counts in bytes, so the length passed is that of the UTF-8 text and not the number
    // of characters.
    void setTitle(const QString &title)
    {
        const QByteArray utf8 = title.toUtf8();
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                        XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
        XSync(m_display, False);
    }
    // XStoreName sets WM_NAME with type STRING and sends the bytes as they are, so the caller has
    // to supply Latin-1.
    void setLegacyName(const char *latin1)
    {
        XStoreName(m_display, m_window, latin1);
        XSync(m_display, False);
    }
    void focus()
    {
        // The server refuses the focus with a BadMatch error for a window that is not viewable;
        // the constructor's XMapWindow and XSync have seen to that. With RevertToParent the focus
        // goes to the root when a focused top-level window is destroyed.
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

private:
    // Borrowed from the fixture, which opens and closes it.
    Display *m_display;
    Window m_window = 0;
};

class FrontApplicationUnderX11 : public ::testing::Test
{
protected:
    // GTEST_SKIP leaves SetUp early and gtest still calls TearDown, which is why TearDown checks
    // display for null.
    void SetUp() override
    {
        if (!test::XTestKeyboard::isPrivateDisplay())
            GTEST_SKIP() << "moves the focus: runs only on a private virtual X server (scripts/keys-xvfb)";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // A property on the root outlives the client that set it, so a leftover from elsewhere
        // could otherwise decide what is in front.
        clearActive();
    }
    void TearDown() override
    {
        if (display) {
            clearActive();
            XCloseDisplay(display);
        }
    }
    // Plays the window manager by naming the active window on the root. The input focus is left
    // where it is, so the two can be made to disagree.
    void setActive(Window window)
    {
        const unsigned long value = window;
        XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&value), 1);
        XSync(display, False);
    }
    // Deletes the property instead of setting it to None, which leaves the root as it is when no
    // window manager runs and the focus decides.
    void clearActive()
    {
        XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
        XSync(display, False);
    }
    // Nothing in front when appClass is null.
    bool frontIs(const FrontApplicationWatcher &watcher, const char *appClass)
    {
        if (!appClass)
            return test::processEventsUntil([&] { return !watcher.current(); }, 5000);
        // Checks that there is a front application before reading its class, as current() may be
        // empty between two changes.
        return test::processEventsUntil(
            [&] { return watcher.current() && watcher.current()->appClass == QLatin1StringView(appClass); }, 5000);
    }
    // Besides a window, it accepts the special values None and PointerRoot, which
    // BareWindow::focus() cannot express.
    void setFocus(Window window, int revertTo = RevertToParent)
    {
        XSetInputFocus(display, window, revertTo, CurrentTime);
        XSync(display, False);
    }

    Display *display = nullptr;
};

// The application makes its watcher before the first frame and starts it after.
TEST_F(FrontApplicationUnderX11, TheApplicationsWatcherOpensNothingBeforeItIsStarted)
{
    const QString thread = QStringLiteral("front-app");
    // Creating the watcher must not start its thread yet: the count for that thread name is
    // expected to be -1 here and to reach 0 or more only after start(). The second check waits,
    // since a thread needs a moment to appear.
    const std::unique_ptr<FrontApplicationWatcher> watcher = FrontApplicationWatcher::create();
    EXPECT_EQ(test::wakeUpsOf(thread), -1);
    ASSERT_TRUE(watcher->start());
    EXPECT_TRUE(test::processEventsUntil([&] { return test::wakeUpsOf(thread) >= 0; }, 3000));
}

TEST_F(FrontApplicationUnderX11, WithoutAWindowManagerTheFocusedTopLevelIsInFront)
{
    // Started before the window exists, so the editor has to be noticed through the focus change
    // and not through a first reading.
    X11FrontApplicationWatcher watcher;
    ASSERT_TRUE(watcher.start());
    BareWindow editor(display, "gedit", "Gedit", 4242);
    editor.focus();
    ASSERT_TRUE(frontIs(watcher, "Gedit"));
    EXPECT_EQ(watcher.current()->instanceName, QStringLiteral("gedit"));
    EXPECT_EQ(watcher.current()->pid, 4242);
    EXPECT_EQ(watcher.current()->window, editor.id());
    EXPECT_FALSE(watcher.current()->isOwnProcess);

    // Carries the test process's own id in _NET_WM_PID, which is expected to turn isOwnProcess on;
    // the made-up 4242 above leaves it off.
    BareWindow ours(display, "quillstead", "Quillstead", QCoreApplication::applicationPid());
    ours.focus();
    ASSERT_TRUE(frontIs(watcher, "Quillstead"));
    EXPECT_TRUE(watcher.current()->isOwnProcess);
}

TEST_F(FrontApplicationUnderX11, TheActiveWindowPropertyWinsOverTheFocus)
{
    BareWindow terminal(display, "kitty", "kitty", 77);
    BareWindow chat(display, "slack", "Slack", 78);
    terminal.focus();
    setActive(chat.id());
    X11FrontApplicationWatcher watcher;
    std::vector<QString> seen;
    // Connected before start() so that the first report is recorded too. An empty front would be
    // noted as "-".
    QObject::connect(&watcher, &FrontApplicationWatcher::changed, [&](const std::optional<FrontApplication> &front) {
        seen.push_back(front ? front->appClass : "-");
    });
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(frontIs(watcher, "Slack"));

    setActive(terminal.id());
    ASSERT_TRUE(frontIs(watcher, "kitty"));
    // The exact list shows that each change is reported once, and that neither the focused
    // terminal nor an empty front was reported on the way.
    EXPECT_EQ(seen, (std::vector<QString>{"Slack", "kitty"}));

    // A window manager naming a window that is already gone: nothing in front, no crash.
    setActive(0x3fffff0);
    // Asking for the properties of a window that does not exist raises an X error, and Xlib's
    // default handler ends the process on one, so the watcher has to cope with it.
    ASSERT_TRUE(test::processEventsUntil([&] { return !watcher.current(); }, 5000));
}

TEST_F(FrontApplicationUnderX11, TheFrontWindowsTitleIsReadAndFollowed)
{
    BareWindow chat(display, "slack", "Slack", 78);
    chat.setTitle(QStringLiteral("Grüße 👋 — Ana (DM) - Acme - Slack"));
    chat.setLegacyName("legacy name");
    BareWindow old(display, "xterm", "XTerm", 79);
    old.setLegacyName("caf\xe9 shell"); // ICCCM STRING: Latin-1
    BareWindow untitled(display, "xclock", "XClock", 80);
    setActive(chat.id());
    X11FrontApplicationWatcher watcher;
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(frontIs(watcher, "Slack"));
    EXPECT_EQ(watcher.current()->title, QStringLiteral("Grüße 👋 — Ana (DM) - Acme - Slack"))
        << "the UTF-8 name wins over WM_NAME";

    // Only the title changes; the window, its class and the active window property stay, so the
    // watcher has to react to the property of the window itself.
    chat.setTitle(QStringLiteral("Ben (DM) - Acme - Slack"));
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return watcher.current() && watcher.current()->title == QStringLiteral("Ben (DM) - Acme - Slack"); },
        5000))
        << "a title change of the front window is not seen";

    // This window has WM_NAME alone, so the title has to come from there, with byte e9 decoded as
    // é.
    setActive(old.id());
    ASSERT_TRUE(frontIs(watcher, "XTerm"));
    EXPECT_EQ(watcher.current()->title, QStringLiteral("café shell"));

    // The window left behind is no longer followed: its changes keep the front as it is.
    chat.setTitle(QStringLiteral("Cleo (DM) - Acme - Slack"));
    setActive(untitled.id());
    ASSERT_TRUE(frontIs(watcher, "XClock"));
    // A window with neither name has no title at all, which differs from an empty one.
    EXPECT_EQ(watcher.current()->title, std::nullopt);
}

// Focus moves without a window manager reach the watcher as events: the front window's when the focus
// leaves it, the root's when it comes from None, PointerRoot or the root itself.
TEST_F(FrontApplicationUnderX11, WithoutAWindowManagerEveryKindOfFocusMoveIsSeen)
{
    enum class Target { editor, terminal, terminalChild, none, pointerRoot, root, editorDestroyed };
    struct Row
    {
        const char *name;
        Target from;
        Target to;
    };
    const Row rows[] = {
        {"top-level to another top-level", Target::editor, Target::terminal},
        {"top-level to another's child", Target::editor, Target::terminalChild},
        {"child to another top-level", Target::terminalChild, Target::editor},
        {"None to a window", Target::none, Target::editor},
        {"PointerRoot to a window", Target::pointerRoot, Target::editor},
        {"the root to a window", Target::root, Target::editor},
        {"a window to None", Target::editor, Target::none},
        {"a window to PointerRoot", Target::editor, Target::pointerRoot},
        {"a child to the root", Target::terminalChild, Target::root},
        {"the focused window destroyed, the focus back to the root", Target::editor, Target::editorDestroyed},
    };
    // One watcher serves all rows, so state left by one row could show up in the next; the marker
    // window gives each row the same start.
    X11FrontApplicationWatcher watcher;
    ASSERT_TRUE(watcher.start());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BareWindow marker(display, "xclock", "XClock", 80);
        // An optional, so that a row can destroy the window halfway through with reset(). It is
        // built in place because a copy of BareWindow would destroy the same window a second time.
        std::optional<BareWindow> editor(std::in_place, display, "gedit", "Gedit", 4242);
        BareWindow terminal(display, "kitty", "kitty", 77);
        const Window terminalChild = terminal.addChild();
        // Makes the move and returns the class that must then be in front, or null for nothing.
        // The child returns "kitty", the class of its top-level window.
        const auto move = [&](Target target) -> const char * {
            switch (target) {
            case Target::editor:
                setFocus(editor->id());
                return "Gedit";
            case Target::terminal:
                setFocus(terminal.id());
                return "kitty";
            case Target::terminalChild:
                setFocus(terminalChild);
                return "kitty";
            case Target::none:
                setFocus(None, RevertToNone);
                return nullptr;
            case Target::pointerRoot:
                setFocus(PointerRoot, RevertToPointerRoot);
                return nullptr;
            case Target::root:
                setFocus(DefaultRootWindow(display));
                return nullptr;
            case Target::editorDestroyed:
                // Destroying the focused window sends the focus back to its parent, the root, so
                // nothing is in front afterwards.
                editor.reset();
                return nullptr;
            }
            return nullptr;
        };
        // From a window the watcher is known to have read, so both moves are seen by their events.
        marker.focus();
        // Without a known starting point the row proves nothing, so it is given up while the
        // remaining rows still run.
        if (!frontIs(watcher, "XClock")) {
            ADD_FAILURE() << "the move to the starting window is not seen";
            continue;
        }
        const char *from = move(row.from);
        EXPECT_TRUE(frontIs(watcher, from)) << "the move to the first place is not seen";
        const char *to = move(row.to);
        EXPECT_TRUE(frontIs(watcher, to)) << "the move to the second place is not seen";
    }
}

// No timer: the watcher's thread sleeps until a focus change arrives.
TEST_F(FrontApplicationUnderX11, WithoutAWindowManagerTheWatcherSleepsUntilTheFocusMoves)
{
    BareWindow editor(display, "gedit", "Gedit", 4242);
    BareWindow terminal(display, "kitty", "kitty", 77);
    // The focus is set before the watcher starts, so start() has to lead to a first reading
    // without any focus event.
    editor.focus();
    X11FrontApplicationWatcher watcher;
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(frontIs(watcher, "Gedit"));

    const qint64 before = test::wakeUpsOf(QStringLiteral("front-app"));
    // A count of -1 would mean that the thread was not found, and the difference taken below would
    // say nothing.
    ASSERT_GE(before, 0);
    // A plain sleep in which the test sends no X request, so what is counted is what the watcher
    // does on its own.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Sampling the focus four times a second takes more than a dozen (a few round trips each); the sleep
    // the thread was heading into when its reading arrived may fall inside.
    EXPECT_LE(test::wakeUpsOf(QStringLiteral("front-app")) - before, 1);

    // Shows that the quiet thread was waiting and had not ended: it still wakes for a real focus
    // change.
    terminal.focus();
    EXPECT_TRUE(frontIs(watcher, "kitty"));
}

} // namespace

#endif
