#include "app/Main/MainWindow.h"
#include "tests/support/TempFixtures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(MainWindow, OpensWithTitleAndSizes)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ondi"));
    EXPECT_EQ(window.minimumSize(), QSize(960, 600));
    EXPECT_EQ(window.size(), QSize(1280, 860));
}

namespace {

class PaintSeen final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

// A main window with a label for content, counting its showings and whether each first found the
// content painted.
struct WatchedWindow
{
    WatchedWindow()
    {
        auto *content = new QLabel(QStringLiteral("content"), &window);
        window.setCentralWidget(content);
        content->installEventFilter(&paint);
        QObject::connect(&window, &MainWindow::contentShown, &window, [this] {
            if (++shown == 1)
                paintedWhenFirstShown = paint.painted;
        });
    }

    MainWindow window;
    PaintSeen paint;
    int shown = 0;
    bool paintedWhenFirstShown = false;
};

} // namespace

// The services start from the showing: the first one is reported once its frame is drawn, so they
// do not hold the window back; later ones at once.
TEST(MainWindow, ReportsItsFirstShowingAfterItsFirstFrame)
{
    WatchedWindow w;
    w.window.show();
    EXPECT_EQ(w.shown, 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return w.shown == 1; }));
    EXPECT_TRUE(w.paintedWhenFirstShown);

    w.window.hide();
    w.window.show();
    EXPECT_EQ(w.shown, 2);
    test::processEventsUntil([] { return false; }, MainWindow::FirstFrameLimitMs + 100);
    EXPECT_EQ(w.shown, 2) << "the first showing's limit reports nothing more";
}

// The application draws the launch screen before it builds its services: the first showing returns
// with its frame drawn and reported; a later showing returns at once.
TEST(MainWindow, FirstShowingReturnsWithItsFrameDrawn)
{
    WatchedWindow w;
    EXPECT_FALSE(w.window.firstFrameDrawn());
    w.window.showFirstFrame();
    EXPECT_EQ(w.shown, 1);
    EXPECT_TRUE(w.paintedWhenFirstShown);
    EXPECT_TRUE(w.window.firstFrameDrawn());

    w.window.hide();
    w.window.showFirstFrame();
    EXPECT_EQ(w.shown, 2);
}

// The diagnostics window is rarely opened: its content is built at its first showing, once.
TEST(DiagnosticsWindow, BuildsItsContentWhenFirstShown)
{
    DiagnosticsWindow window;
    int built = 0;
    window.setContentFactory([&built](QWidget *parent) {
        ++built;
        auto *content = new QLabel(QStringLiteral("status"), parent);
        content->setObjectName(QStringLiteral("diagnosticsContent"));
        return content;
    });
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("diagnosticsContent")));

    window.show();
    window.hide();
    window.show();
    EXPECT_EQ(built, 1);
    const QLabel *content = window.findChild<QLabel *>(QStringLiteral("diagnosticsContent"));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isVisible());
}

// Opened from a main window near a screen corner, the diagnostics window lies whole on that screen;
// with room around the main window it is centred over it.
TEST(DiagnosticsWindow, OpensWholeOverTheMainWindowOnItsScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *name;
        QPoint mainAt;
        bool centred;
    } rows[] = {
        {"main window at the bottom right corner", area.bottomRight() - QPoint(120, 90), false},
        {"main window at the top left corner", area.topLeft(), false},
        {"main window in the middle", area.center() - QPoint(150, 100), true},
    };
    for (const auto &row : rows) {
        QWidget main;
        main.resize(300, 200);
        main.move(row.mainAt);
        main.show();
        DiagnosticsWindow diagnostics;
        diagnostics.setPlacementAnchor(&main);
        diagnostics.show();
        const QRect frame = diagnostics.frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << row.name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_EQ(diagnostics.screen(), main.screen()) << row.name;
        if (row.centred) {
            // Each axis may round its half the other way.
            EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2) << row.name;
        }
    }
}
