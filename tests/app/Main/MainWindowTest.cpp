#include "app/Main/MainWindow.h"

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
