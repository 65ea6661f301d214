#include "platform/Fonts/SystemFontConfig.h"

#include <QDir>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

namespace {

// The cores the process's threads may run on, one count a thread.
std::vector<int> coresAllowedByEachThread()
{
    std::vector<int> counts;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        cpu_set_t cores;
        if (sched_getaffinity(task.toInt(), sizeof cores, &cores) == 0)
            counts.push_back(CPU_COUNT(&cores));
    }
    return counts;
}

} // namespace

// Sharing the starting thread's core, the loader and the start would take turns of a time slice.
TEST(SystemFontConfig, TheLoadingThreadIsBornOffTheStartingThreadsCore)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one core: the loader shares it";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int core = 0, picked = 0; picked < 2; ++core) {
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &two);
            ++picked;
        }
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sched_setaffinity(0, sizeof two, &two);
            const std::size_t before = coresAllowedByEachThread().size();
            SystemFontConfig::startLoading();
            // The loader waits for the start's decision, so it is still there (a build without the
            // font configuration starts none). Threads started before the narrowing keep every
            // core; none but the loader may have one alone.
            const std::vector<int> counts = coresAllowedByEachThread();
            if (counts.size() == before)
                std::exit(0);
            std::exit(std::count(counts.begin(), counts.end(), 1) == 1 ? 0 : 1);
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
