/*
 * Checks the recognizer against a real X server: the tests map windows with known text and process
 * ids, ask for the text of a process's window and look for the phrases in the answer. They skip
 * themselves unless the server is a private virtual one and the English recognition data is
 * installed. Without X11 support the file compiles to no tests.
 */
#include "platform/ScreenText/TesseractEngine.h"
#include "platform/ScreenText/X11WindowTextRecognizer.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/ThreadWakeUps.h"
#include "tests/support/WaitForTask.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Last: X11's macros would clash with what comes before.
#include "tests/support/XTestKeyboard.h"

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace quillstead;

namespace {

// A top-level window of a made-up process whose background is a rendered text, so the server
// repaints it by itself whenever asked.
class TextWindow
{
public:
    TextWindow(Display *display, long pid, QRect frame, const QString &text, const char *title)
        : m_display(display)
    {
        const Window root = DefaultRootWindow(display);
        m_window = XCreateSimpleWindow(display, root, frame.x(), frame.y(), unsigned(frame.width()),
                                       unsigned(frame.height()), 0, 0, 0xffffff);
        // Xlib expects the data of a format-32 property as an array of long, even where long has
        // 64 bits, so passing a narrower integer would make it read past the value.
        const unsigned long value = static_cast<unsigned long>(pid);
        XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
        XStoreName(display, m_window, title);

        QImage image(frame.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image's bytes are handed to X.
            QPainter painter(&image);
            QFont font;
            font.setPixelSize(22);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(QPoint(12, 12), frame.size() - QSize(24, 24)), Qt::AlignLeft | Qt::AlignTop, text);
        }
        const int depth = DefaultDepth(display, DefaultScreen(display));
        m_pixmap = XCreatePixmap(display, m_window, unsigned(frame.width()), unsigned(frame.height()), unsigned(depth));
        // The XImage borrows the QImage's pixels without copying them. Format_RGB32 uses 32 bits a
        // pixel, and the line length is taken from the QImage so that both agree on where a row
        // starts.
        XImage *ximage = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), unsigned(depth), ZPixmap,
                                      0, reinterpret_cast<char *>(image.bits()), unsigned(frame.width()),
                                      unsigned(frame.height()), 32, int(image.bytesPerLine()));
        GC gc = XCreateGC(display, m_pixmap, 0, nullptr);
        XPutImage(display, m_pixmap, gc, ximage, 0, 0, 0, 0, unsigned(frame.width()), unsigned(frame.height()));
        XFreeGC(display, gc);
        // XDestroyImage frees the data it points to. Without this line it would free memory that
        // the QImage owns and frees itself.
        ximage->data = nullptr; // the QImage's
        XDestroyImage(ximage);
        XSetWindowBackgroundPixmap(display, m_window, m_pixmap);
        XMapWindow(display, m_window);
        // Clearing paints the window with its background, here the pixmap, so no handler for
        // expose events is needed.
        XClearWindow(display, m_window);
        // Waits until the server has carried out the requests, so the window is there with its
        // text when the constructor returns.
        XSync(display, False);
    }
    ~TextWindow()
    {
        XDestroyWindow(m_display, m_window);
        XFreePixmap(m_display, m_pixmap);
        XSync(m_display, False);
    }

private:
    Display *m_display;
    Window m_window = 0;
    Pixmap m_pixmap = 0;
};

// A missing result counts as not holding the text, so a check that a phrase is absent says
// something only beside one that finds another phrase. Lines are joined with a newline, so a
// phrase split over two lines does not match.
bool holds(const std::optional<QStringList> &lines, const QString &text)
{
    return lines && lines->join(QLatin1Char('\n')).contains(text, Qt::CaseInsensitive);
}

// The application makes its recognizer before the first frame: the display and the thread wait for
// the first question.
TEST(X11WindowTextRecognizerUnderX11, StartsOnlyWhenFirstAsked)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "draws windows: runs only on a private virtual X server (scripts/keys-xvfb)";
    if (!TesseractEngine::languageDataFolder(TesseractEngine::defaultLanguageDataFolders()))
        GTEST_SKIP() << "no English recognition data (tesseract-ocr-eng)";
    const QString thread = QStringLiteral("screen-text");
    const std::unique_ptr<WindowTextRecognizer> recognizer = WindowTextRecognizer::create();
    // -1 stands for no thread of that name: creating the recognizer has not started one.
    EXPECT_EQ(test::wakeUpsOf(thread), -1);
    // This question is what starts the thread. It appears a little later, hence the wait of up to
    // three seconds.
    EXPECT_TRUE(recognizer->isAvailable());
    EXPECT_TRUE(test::processEventsUntil([&] { return test::wakeUpsOf(thread) >= 0; }, 3000));
}

TEST(X11WindowTextRecognizerUnderX11, ReadsTheChosenWindowOfTheProcess)
{
    if (!test::XTestKeyboard::isPrivateDisplay())
        GTEST_SKIP() << "draws windows: runs only on a private virtual X server (scripts/keys-xvfb)";
    if (!TesseractEngine::languageDataFolder(TesseractEngine::defaultLanguageDataFolders()))
        GTEST_SKIP() << "no English recognition data (tesseract-ocr-eng)";
    // The test's own connection, used for making the windows. They and the recognizer live in the
    // inner block, so the windows are destroyed before this connection is closed.
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    {
        // Made first, so the two windows of the process stack above it.
        TextWindow other(display, 6160, QRect(0, 0, 900, 470), QStringLiteral("Another program"), "Other");
        // The larger window reaches off the 640-pixel screen: only its visible part is captured.
        TextWindow main(display, 5150, QRect(10, 10, 700, 220),
                        QStringLiteral("Quarterly planning notes\nBudget review"), "Main");
        // Starts at y = 260, below the main window's end at 230, so neither covers the other's
        // text. The main window spans x from 10 to 710, which leaves 630 of its 700 pixels on the
        // screen.
        TextWindow compose(display, 5150, QRect(10, 260, 420, 120), QStringLiteral("Lunch on Friday"), "Compose");
        X11WindowTextRecognizer recognizer;
        ASSERT_TRUE(recognizer.start());
        ASSERT_TRUE(recognizer.isAvailable());

        // Without a title the largest window of process 5150 is taken: 700 by 220 against 420 by
        // 120. The other program's window is larger than both, but belongs to process 6160.
        const auto largest = test::waitForTask(recognizer.recognizeWindow(5150, std::nullopt));
        EXPECT_TRUE(holds(largest, QStringLiteral("Quarterly planning notes")))
            << largest.value_or(QStringList()).join('|').toStdString();
        EXPECT_TRUE(holds(largest, QStringLiteral("Budget review")));
        EXPECT_FALSE(holds(largest, QStringLiteral("Another program")));

        // The title outweighs size here and picks the smaller window.
        const auto titled = test::waitForTask(recognizer.recognizeWindow(5150, QStringLiteral("Compose")));
        EXPECT_TRUE(holds(titled, QStringLiteral("Lunch on Friday")))
            << titled.value_or(QStringList()).join('|').toStdString();

        // No window to read gives nullopt, not an empty list of lines.
        EXPECT_EQ(test::waitForTask(recognizer.recognizeWindow(7777, std::nullopt)), std::nullopt)
            << "a process without windows";
    }
    XCloseDisplay(display);
}

} // namespace

#endif
