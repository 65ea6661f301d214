/*
 * Checks the timing of code sites, the totals kept for them, and the flush that appends those
 * totals to a daily file. measure(), mark() and tick() feed an aggregator, and snapshotAndReset()
 * hands out its contents and starts a new window. The shared() aggregator outlives a test, so both
 * fixtures empty it in SetUp. Time is faked in two ways: an uptime source for measured durations
 * and a manual clock for windows and dates. Only the Flusher test waits in real time.
 */
#include "app/Services/Diagnostics/PerfTrace.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace quillstead;
using namespace quillstead::PerfTrace;
using namespace std::chrono_literals;

namespace {

// Nanoseconds. It is global so that the lambda without captures can read it, and it is not set
// back between tests because only differences matter.
std::atomic<qint64> g_fakeNs{0};

// Bodies advance a fake uptime clock, so a measurement takes exactly the time a test chooses.
class PerfTraceMeasure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PerfTrace::detail::uptimeNs = [] { return g_fakeNs.load(); };
        // Drops what earlier tests left in the shared aggregator, since the tests compare exact
        // counts.
        shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    }
    // Without this, later code in the same process would go on reading the fake clock, which moves
    // only in spend().
    void TearDown() override { PerfTrace::detail::uptimeNs = m_real; }

    static void spend(double ms) { g_fakeNs += qint64(ms * 1'000'000); }

private:
    // Initialised when the fixture is constructed, before SetUp replaces the source, so it holds
    // the real one.
    PerfTrace::detail::UptimeSource m_real = PerfTrace::detail::uptimeNs;
};

TEST_F(PerfTraceMeasure, CountsOverBudgetAndLogsOnlyPastFourTimesTheBudget)
{
    test::LogCapture log("com.quillstead.perf");
    // With a budget of 5 ms a log line needs more than 20 ms: 12 ms is counted as over budget but
    // stays silent, while 21 ms below is logged.
    EXPECT_EQ(measure("Test.site", 5,
                      [] {
                          spend(12);
                          return 42;
                      }),
              42);
    EXPECT_TRUE(log.messages().isEmpty());

    measure("Test.site", 5, [] { spend(21); });
    EXPECT_EQ(log.messages(), QStringList{"slow Test.site 21.0ms (budget 5ms)"});

    measure("Test.site", 5, [] { spend(5); }); // equal to the budget is within it

    const auto [stats, seconds] = shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    // Count, total, maximum and times over budget: 12 + 21 + 5 = 38 ms, with two of the three
    // calls over.
    EXPECT_EQ(stats.value("Test.site"), (SiteStats{3, 38, 21, 2}));
}

TEST_F(PerfTraceMeasure, RecordsAThrowingBodyAndRethrows)
{
    // The duration must be recorded even when the body leaves by an exception, and the caller must
    // still get that exception.
    EXPECT_THROW(measure("Test.throws", 1,
                         []() -> int {
                             spend(3);
                             throw std::runtime_error("boom");
                         }),
                 std::runtime_error);
    const auto snapshot = shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(snapshot.stats.value("Test.throws"), (SiteStats{1, 3, 3, 1}));
}

TEST_F(PerfTraceMeasure, MarkLogsAndCountsUnderItsOwnSite)
{
    test::LogCapture log("com.quillstead.perf");
    mark("scroll.begin");
    mark("scroll.begin");
    EXPECT_EQ(log.messages(), (QStringList{"mark scroll.begin", "mark scroll.begin"}));
    const auto snapshot = shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    // Compares the whole map, so a mark may create no other site. It carries no time, and only the
    // site name has the "mark." prefix, not the log text.
    EXPECT_EQ(snapshot.stats, (SiteMap{{"mark.scroll.begin", {2, 0, 0, 0}}}));
}

TEST(PerfTraceAggregator, MarksAndTicksAreCounts)
{
    const QDateTime start(QDate(2025, 1, 31), QTime(14, 4, 9), Qt::UTC);
    Aggregator aggregator(start);
    // 300 ticks in the 60-second window below give 5.0/s, while a single one gives 0.02 and prints
    // as 0.0/s.
    for (int i = 0; i < 300; ++i)
        aggregator.tick(QLatin1String("MessageRow.body"));
    aggregator.tick(QStringLiteral("mark.scroll.begin"));
    // 80 ms against a budget of 60 ms, hence over=1.
    aggregator.record(QLatin1String("main.microhang"), 80, 60);

    const auto [stats, seconds] = aggregator.snapshotAndReset(start.addSecs(60));
    EXPECT_EQ(seconds, 60);
    // Sites without time sort after the timed one and print only count and rate.
    EXPECT_EQ(Aggregator::formatLines(stats, seconds),
              (QStringList{"main.microhang n=1 (0.0/s) total=80ms avg=80.00ms max=80.0ms over=1",
                           "MessageRow.body n=300 (5.0/s)", "mark.scroll.begin n=1 (0.0/s)"}));
    EXPECT_TRUE(aggregator.snapshotAndReset(start.addSecs(120)).stats.isEmpty());
}

TEST(PerfTraceAggregator, RanksByTotalThenCountThenName)
{
    // Three sites share a total of 10, so the count puts "busier" ahead, and the name settles the
    // remaining two.
    const SiteMap stats = {
        {"b.equal", {2, 10, 6, 0}},
        {"a.equal", {2, 10, 6, 0}},
        {"busier", {5, 10, 2, 0}},
        {"costliest", {1, 50, 50, 1}},
    };
    QStringList order;
    for (const auto &[site, s] : Aggregator::ranked(stats))
        order.append(site);
    EXPECT_EQ(order, (QStringList{"costliest", "busier", "a.equal", "b.equal"}));
    // A zero-length window computes rates over 0.001 s.
    EXPECT_EQ(Aggregator::formatLines({{"t", {1, 0, 0, 0}}}, 0), QStringList{"t n=1 (1000.0/s)"});
    EXPECT_TRUE(Aggregator::formatLines({}, 60).isEmpty());
}

class PerfTraceFlush : public ::testing::Test
{
protected:
    void SetUp() override { shared().snapshotAndReset(clock.clock.now()); }

    QStringList logFiles() const { return QDir(AppPaths::logs()).entryList(QDir::Files, QDir::Name); }
    QString read(const QString &name) const
    {
        QFile file(QDir(AppPaths::logs()).filePath(name));
        // A missing file reads as empty text, so a comparison with the expected block fails
        // plainly.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::ScopedAppPaths paths;
    test::ScopedManualClock clock;
};

TEST_F(PerfTraceFlush, EmptyWindowWritesAndLogsNothing)
{
    test::LogCapture log("com.quillstead.perf");
    // The window has a length but neither sites nor provider lines, so no heading may be written
    // either.
    clock.clock.advance(60s);
    flush([] { return QStringList(); });
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(PerfTraceFlush, AppendsDailyBlocksWithUtcStampsAndProviderLines)
{
    clock.clock.setNow(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 0), Qt::UTC));
    // Starts the window again at 23:59:00, because SetUp started it at the clock's earlier time.
    shared().snapshotAndReset(clock.clock.now());
    test::LogCapture log("com.quillstead.perf");

    clock.clock.setNow(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 30), Qt::UTC));
    // Provider lines alone are enough for a block, even with sites=0. Each is indented by two more
    // spaces, so the second, which already has two, ends up with four.
    flush([] { return QStringList{"microhangs>60ms n=1 total=80ms", "  sig n=1 total=80ms max=80ms"}; });
    EXPECT_EQ(read("perf-2025-01-31.txt"),
              "[2025-01-31T23:59:30Z] summary window=30s sites=0\n"
              "  microhangs>60ms n=1 total=80ms\n"
              "    sig n=1 total=80ms max=80ms\n");
    // The log gets the same lines, but its heading has no time stamp.
    EXPECT_EQ(log.messages(),
              (QStringList{"summary window=30s sites=0", "  microhangs>60ms n=1 total=80ms",
                           "    sig n=1 total=80ms max=80ms"}));

    shared().tick(QLatin1String("ThreadView.body"));
    // The window runs from 23:59:30 to 00:00:30, 60 seconds across midnight. The file is chosen by
    // the time of the flush, so the whole block goes to the new day.
    clock.clock.setNow(QDateTime(QDate(2025, 2, 1), QTime(0, 0, 30), Qt::UTC));
    // An empty provider is allowed and adds no lines.
    flush({});
    EXPECT_EQ(logFiles(), (QStringList{"perf-2025-01-31.txt", "perf-2025-02-01.txt"}));
    EXPECT_EQ(read("perf-2025-02-01.txt"),
              "[2025-02-01T00:00:30Z] summary window=60s sites=1\n  ThreadView.body n=1 (0.0/s)\n");

    // The clock has not moved since the last flush, so the window is 0 s and one tick shows as
    // 1000.0/s. The block is appended to the same file, which is why only its end is compared.
    shared().tick(QLatin1String("ThreadView.body"));
    flush({});
    EXPECT_TRUE(read("perf-2025-02-01.txt").endsWith("summary window=0s sites=1\n  ThreadView.body n=1 (1000.0/s)\n"));
}

TEST(PerfTraceFlusher, IgnoresARepeatedStartAndReschedulesItself)
{
    test::ScopedAppPaths paths;
    // Atomic because the callbacks run while this thread sleeps, and declared outside the block so
    // that they outlive the flusher using them.
    std::atomic<int> firstCalls{0};
    std::atomic<int> secondCalls{0};
    {
        Flusher flusher(2ms);
        flusher.start([&] {
            ++firstCalls;
            return QStringList();
        });
        flusher.start([&] {
            ++secondCalls;
            return QStringList();
        });
        // Ends at the third call, which shows that the flusher schedules itself again; the 2000
        // sleeps only bound the wait.
        for (int waited = 0; firstCalls < 3 && waited < 2000; ++waited)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(firstCalls.load(), 3);
    // The second start must not replace the running callback.
    EXPECT_EQ(secondCalls.load(), 0);
}

} // namespace
