#include "platform/Input/X11SyntheticKeys.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>

using namespace quillstead;

namespace {

// A focused bare window that records every key press it receives, with the symbol its key had
// at that moment (read from the server as the press arrives, while a borrowed key is still mapped).
class KeyRecorder
{
public:
    KeyRecorder()
        : m_display(XOpenDisplay(nullptr))
    {
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 40, 40, 0, 0, 0);
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { run(); });
    }
    ~KeyRecorder()
    {
        m_stop = true;
        m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    // The text of the presses: Latin-1 and Unicode key symbols as characters.
    QString text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    int presses()
    {
        std::lock_guard lock(m_mutex);
        return m_presses;
    }

private:
    void run()
    {
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop) {
            if (XPending(m_display) == 0) {
                ::poll(&fd, 1, 10);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress)
                continue;
            int perCode = 0;
            KeySym *syms = XGetKeyboardMapping(m_display, KeyCode(event.xkey.keycode), 1, &perCode);
            const bool shifted = event.xkey.state & ShiftMask;
            KeySym sym = NoSymbol;
            if (syms && perCode > 0)
                sym = (shifted && perCode > 1 && syms[1] != NoSymbol) ? syms[1] : syms[0];
            if (syms)
                XFree(syms);
            std::lock_guard lock(m_mutex);
            ++m_presses;
            if (sym == XK_Shift_L || sym == XK_Control_L)
                continue;
            if (sym >= 0x01000000) {
                const char32_t point = char32_t(sym & 0xFFFFFF);
                m_text += QString::fromUcs4(&point, 1);
            } else if (sym < 0x100)
                m_text += QChar(char16_t(sym));
        }
    }

    Display *m_display;
    Window m_window = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QString m_text;
    int m_presses = 0;
};

class SyntheticKeysUnderX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::XTestKeyboard::isPrivateDisplay())
            GTEST_SKIP() << "types keys: runs only on a private virtual X server (scripts/keys-xvfb)";
        ASSERT_TRUE(keys.isOpen());
    }

    X11SyntheticKeys keys;
};

int openSockets()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:"))
            ++count;
    }
    return count;
}

// The application makes its keys before the first frame: the display connection waits for the first use.
TEST(SyntheticKeysUnderX11FirstUse, OpensItsDisplayOnlyWhenFirstAsked)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "types keys: runs only on a private virtual X server (scripts/keys-xvfb)";
    const int before = openSockets();
    {
        // What the start makes: its display opens at the first key, not at start-up.
        const std::unique_ptr<SyntheticKeys> made = SyntheticKeys::create();
        EXPECT_EQ(openSockets(), before);
        EXPECT_TRUE(made->canPost());
    }
    X11SyntheticKeys keys;
    EXPECT_EQ(openSockets(), before);
    EXPECT_TRUE(keys.canPost());
    EXPECT_EQ(openSockets(), before + 1);
    EXPECT_TRUE(keys.canPost());
    EXPECT_EQ(openSockets(), before + 1) << "one connection, opened once";
}

TEST_F(SyntheticKeysUnderX11, TypesTheLayoutsCharactersAndBorrowsKeysForTheRest)
{
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {
        {"letters, capitals and punctuation", QStringLiteral("Hello, World! 42?")},
        {"characters the layout lacks, an emoji among them", QStringLiteral("Gr\u00FC\u00DFe \U0001F44B done")},
        {"over one chunk of 20 units", QStringLiteral("the quick brown fox jumps over the lazy dog")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KeyRecorder recorder;
        EXPECT_TRUE(test::waitForTask(keys.type(row.text)));
        EXPECT_TRUE(test::processEventsUntil([&] { return recorder.text().size() >= row.text.size(); }, 3000));
        EXPECT_EQ(recorder.text(), row.text);
    }
}

TEST_F(SyntheticKeysUnderX11, BorrowedKeysAreGivenBack)
{
    Display *display = XOpenDisplay(nullptr);
    auto unmapped = [display] {
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        int empty = 0;
        for (int code = 0; code <= maxCode - minCode; ++code) {
            bool none = true;
            for (int i = 0; i < perCode; ++i)
                none = none && map[code * perCode + i] == NoSymbol;
            empty += none ? 1 : 0;
        }
        XFree(map);
        return empty;
    };
    const int before = unmapped();
    KeyRecorder recorder;
    EXPECT_TRUE(test::waitForTask(keys.type(QStringLiteral("\u00FC\u00DF\U0001F44B"))));
    EXPECT_EQ(unmapped(), before);
    XCloseDisplay(display);
}

TEST_F(SyntheticKeysUnderX11, ChordsReachTheFocusedWindow)
{
    KeyRecorder recorder;
    EXPECT_TRUE(test::waitForTask(keys.paste(PasteChord::controlShiftV)));
    EXPECT_TRUE(test::waitForTask(keys.paste(PasteChord::shiftInsert)));
    EXPECT_TRUE(test::waitForTask(keys.selectLeft(3)));
    EXPECT_FALSE(test::waitForTask(keys.selectLeft(0)));
    EXPECT_TRUE(test::waitForTask(keys.collapseRight()));
    // Ctrl, Shift, V; Shift, Insert; then Shift and Left three times; then Right.
    EXPECT_TRUE(test::processEventsUntil([&] { return recorder.presses() >= 3 + 2 + 6 + 1; }, 3000));
    EXPECT_EQ(recorder.presses(), 12);
}

TEST_F(SyntheticKeysUnderX11, NoPrimaryOwnerIsNoText)
{
    Display *display = XOpenDisplay(nullptr);
    XSetSelectionOwner(display, XA_PRIMARY, None, CurrentTime);
    XSync(display, False);
    EXPECT_EQ(test::waitForTask(keys.primarySelection()), std::nullopt);
    XCloseDisplay(display);
}

} // namespace

#endif
