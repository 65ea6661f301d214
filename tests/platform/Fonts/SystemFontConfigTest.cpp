#include "platform/Fonts/SystemFontConfig.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillstead;

TEST(SystemFontConfig, AStartNobodyWaitsForStillEndsWithTheProcess)
{
    // A second instance returns before its fonts are needed: the loading thread must not outlive exit.
    // Re-run in a new process: where earlier tests left threads, a fork copies only this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SystemFontConfig::startLoading();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SystemFontConfig, WaitingWithoutAStartOrTwiceReturnsAndTheFontsAreThere)
{
    SystemFontConfig::waitUntilLoaded();
    SystemFontConfig::startLoading();
    SystemFontConfig::startLoading();
    SystemFontConfig::waitUntilLoaded();
    SystemFontConfig::waitUntilLoaded();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

// Asked to fill Qt's database as well, the wait returns with it filled; asking after the wait, or
// again, changes nothing.
TEST(SystemFontConfig, FillingQtsDatabaseOnTheLoadingThreadEndsWithTheWait)
{
    SystemFontConfig::startLoading();
    SystemFontConfig::fillQtFontDatabase();
    SystemFontConfig::fillQtFontDatabase();
    SystemFontConfig::waitUntilLoaded();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    SystemFontConfig::fillQtFontDatabase();
    SystemFontConfig::waitUntilLoaded();
}
