#include "app/Main/MainWindow.h"
#include "tests/support/TempFixtures.h"

#include <QEvent>
#include <QLabel>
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

} // namespace

// The services start from the showing: the first one is reported once its frame is drawn, so they
// do not hold the window back; later ones at once.
TEST(MainWindow, ReportsItsFirstShowingAfterItsFirstFrame)
{
    MainWindow window;
    auto *content = new QLabel(QStringLiteral("content"), &window);
    window.setCentralWidget(content);
    PaintSeen paint;
    content->installEventFilter(&paint);
    int shown = 0;
    bool paintedWhenFirstShown = false;
    QObject::connect(&window, &MainWindow::contentShown, &window, [&] {
        if (++shown == 1)
            paintedWhenFirstShown = paint.painted;
    });

    window.show();
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return shown == 1; }));
    EXPECT_TRUE(paintedWhenFirstShown);

    window.hide();
    window.show();
    EXPECT_EQ(shown, 2);
    test::processEventsUntil([] { return false; }, MainWindow::FirstFrameLimitMs + 100);
    EXPECT_EQ(shown, 2) << "the first showing's limit reports nothing more";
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
