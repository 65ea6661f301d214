#include "app/Main/MainWindow.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(MainWindow, OpensWithTitleAndSizes)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ondi"));
    EXPECT_EQ(window.minimumSize(), QSize(960, 600));
    EXPECT_EQ(window.size(), QSize(1280, 860));
}
