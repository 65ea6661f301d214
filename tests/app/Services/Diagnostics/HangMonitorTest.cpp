#include "app/Services/Diagnostics/HangMonitor.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Services/Config/AppPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/ThreadWakeUps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <map>

using namespace quillstead;

namespace quillstead::test {

// Named from the test program's own symbol table, as the application's functions are.
// Calls nothing of this program's own, so every sample lands in it or in the C library below it.
__attribute__((noinline)) void blockGuiThreadFor(int ms)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long until = now.tv_sec * 1'000'000'000LL + now.tv_nsec + ms * 1'000'000LL;
    do {
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec * 1'000'000'000LL + now.tv_nsec < until);
}

} // namespace quillstead::test

namespace {

TEST(HangMonitorSymbols, ResolvesDemanglesAndFormats)
{
    const auto own = reinterpret_cast<std::uint64_t>(&quillstead::test::blockGuiThreadFor);
    const HangMonitor::Stack stack{own + 4, 0x10};

    const auto frames = HangMonitor::resolve(stack);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0],
              (MicroHangAggregator::Frame{"quillstead_app_tests", "quillstead::test::blockGuiThreadFor(int)"}));
    EXPECT_EQ(frames[1], (MicroHangAggregator::Frame{"?", "?"}));

    const QStringList lines = HangMonitor::symbolicate(stack);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
              QString::asprintf(" 0  %-26s  0x%016lx  _ZN10quillstead4test17blockGuiThreadForEi + 4",
                                "quillstead_app_tests", static_cast<unsigned long>(own + 4)));
    EXPECT_EQ(lines[1], " 1  ???                         0x0000000000000010  ?");
}

TEST(HangMonitorFiles, ReportAndMicroStackTexts)
{
    EXPECT_EQ(HangMonitor::reportText({}, "2025-01-31T14-05-09", 2.0),
              "Quillstead — main-thread hang\n"
              "when:       2025-01-31T14-05-09\n"
              "threshold:  2.0s\n"
              "frames:     0\n\n\n");
    EXPECT_EQ(HangMonitor::reportText({" 0  a", " 1  b"}, "2025-01-31T14-05-09", 0.25),
              "Quillstead — main-thread hang\n"
              "when:       2025-01-31T14-05-09\n"
              "threshold:  0.25s\n"
              "frames:     2\n\n 0  a\n 1  b\n");
    EXPECT_EQ(HangMonitor::microStackBlock("2025-01-31T14-05-09", "Foo.bar",
                                           {{"quillstead", "Foo.bar(int)"}, {"?", "?"}}, 104.9),
              "[2025-01-31T14-05-09] Foo.bar  stall=104ms\n"
              " 0  quillstead                  Foo.bar(int)\n"
              " 1  ?                           ?\n");
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$").match(HangMonitor::timestamp()).hasMatch());
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The day's micro-hang stacks file holds a block. The watchdog's thread creates the file before it
// writes to it, so a test waits for the block rather than the file.
bool microStackWritten()
{
    const QStringList written = filesIn(AppPaths::logs(), "microhang-stacks-*");
    return !written.isEmpty() && readAll(QDir(AppPaths::logs()).filePath(written[0])).contains("  stall=");
}

// A GUI thread blocked past the threshold yields one hang report naming the blocking function, the
// log lines around it, and one micro-hang of about the whole stall.
TEST(HangMonitorWatchdog, BlockedGuiThreadProducesASymbolisedHangReport)
{
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());

    HangMonitor monitor(0.3, 0.06);
    monitor.start();
    monitor.start();
    test::processEventsUntil([] { return false; }, 50);

    QElapsedTimer sinceTheBlock;
    sinceTheBlock.start();
    test::blockGuiThreadFor(700);
    // Time boxes only: a loaded machine may take long, and the wait ends when the line is there.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return log.messages().join('\n').contains("main thread recovered after"); }, 30'000));
    // No stall the monitor reports can be longer than the time from the block to its report.
    const double sinceTheBlockSeconds = double(sinceTheBlock.elapsed()) / 1000.0;
    // The micro watchdog records after the same answer; give it its moment.
    test::processEventsUntil(microStackWritten, 1000);

    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count("hang monitor armed (threshold 0.3s, micro 60ms)"), 1);
    QString hungLine;
    for (const QString &message : messages) {
        if (message.startsWith("MAIN THREAD HUNG > 0.3s — "))
            hungLine = message;
    }
    EXPECT_TRUE(hungLine.endsWith(" frames captured")) << hungLine.toStdString();

    const QStringList reports = filesIn(AppPaths::logs(), "hang-*.txt");
    ASSERT_EQ(reports.size(), 1) << messages.join('\n').toStdString();
    const QString report = readAll(QDir(AppPaths::logs()).filePath(reports[0]));
    EXPECT_TRUE(report.startsWith("Quillstead — main-thread hang\nwhen:       ")) << report.toStdString();
    EXPECT_TRUE(report.contains("threshold:  0.3s\n"));
    EXPECT_TRUE(report.contains("quillstead_app_tests")) << report.toStdString();
    EXPECT_TRUE(report.contains("blockGuiThreadFor")) << report.toStdString();
    EXPECT_TRUE(messages.contains("hang report written: " + QDir(AppPaths::logs()).filePath(reports[0])));

    // From the probe's sending to its answer: the probe may have been sent while the thread was blocked.
    double recovered = 0;
    const QRegularExpression recoveredLine("^main thread recovered after (\\d+\\.\\d)s stall$");
    for (const QString &message : messages) {
        if (const auto match = recoveredLine.match(message); match.hasMatch())
            recovered = match.captured(1).toDouble();
    }
    EXPECT_GE(recovered, 0.3);
    EXPECT_LE(recovered, sinceTheBlockSeconds + 0.05); // the line rounds to a tenth

    {
        const MicroHangAggregator micro = monitor.microHangs();
        EXPECT_GE(micro.totalCount, 1);
        ASSERT_TRUE(micro.entries.contains("quillstead::test::blockGuiThreadFor"))
            << micro.entries.keys().join(", ").toStdString();
        EXPECT_GE(micro.entries.value("quillstead::test::blockGuiThreadFor").maxMs, 500);
    }
    const QStringList window = monitor.takeMicroHangWindow();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(window[0].startsWith("microhangs>60ms n=")) << window[0].toStdString();
    EXPECT_TRUE(monitor.takeMicroHangWindow().isEmpty());
    EXPECT_TRUE(monitor.microHangs().seenSignatures.contains("quillstead::test::blockGuiThreadFor"))
        << "a new window keeps the signatures whose stacks were written";

    const auto [stats, seconds] = PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    EXPECT_GE(stats.value("main.microhang").count, 1);
    EXPECT_GE(stats.value("main.microhang").maxMs, 500);

    const QStringList stacks = filesIn(AppPaths::logs(), "microhang-stacks-*.txt");
    ASSERT_EQ(stacks.size(), 1);
    EXPECT_TRUE(
        readAll(QDir(AppPaths::logs()).filePath(stacks[0])).contains("] quillstead::test::blockGuiThreadFor  stall="));
}

// A GUI thread asleep in its event loop cannot stall, so the watchdogs sleep with it; a 300 ms stall in
// the work that wakes it is still caught and written as before: a micro-hang, no hang.
TEST(HangMonitorWatchdog, SleepsWithTheGuiThreadAndCatchesTheStallThatWakesIt)
{
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    HangMonitor monitor(2.0, 0.06);
    monitor.start();
    ASSERT_TRUE(test::processEventsUntil([] { return test::wakeUpsOf("qs-hangmicro") >= 0; }, 2000));

    QEventLoop loop;
    const qint64 before = test::wakeUpsOf("qs-hangmicro");
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    // Probing all along would take about 20 (a probe and a rest every 30 ms); the rest under way when
    // the loop fell asleep and the quitting timer's wake-up take a few.
    EXPECT_LE(test::wakeUpsOf("qs-hangmicro") - before, 5);

    QElapsedTimer sinceTheLoop;
    sinceTheLoop.start();
    QTimer::singleShot(50, &loop, [&loop] {
        test::blockGuiThreadFor(300);
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(test::processEventsUntil(microStackWritten, 30'000));
    // No stall can be longer than the time from the loop's start to its record, however loaded the machine.
    const qint64 sinceTheLoopMs = sinceTheLoop.elapsed();

    const MicroHangAggregator micro = monitor.microHangs();
    ASSERT_TRUE(micro.entries.contains("quillstead::test::blockGuiThreadFor"))
        << micro.entries.keys().join(", ").toStdString();
    // Counted from the probe, sent once the stall's first event woke the watchdog.
    EXPECT_GE(micro.entries.value("quillstead::test::blockGuiThreadFor").maxMs, 200);
    EXPECT_LE(micro.entries.value("quillstead::test::blockGuiThreadFor").maxMs, double(sinceTheLoopMs));
    const auto [stats, seconds] = PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    EXPECT_GE(stats.value("main.microhang").maxMs, 200);
    EXPECT_TRUE(filesIn(AppPaths::logs(), "hang-*.txt").isEmpty()) << log.messages().join('\n').toStdString();
}

// A popup menu open in its own event loop keeps the GUI thread serving events, however long the
// person takes to choose: no hang. (Drawing the menu the first time may still be a micro-hang.)
TEST(HangMonitorWatchdog, AnOpenPopupMenuIsNoHang)
{
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    HangMonitor monitor(0.3, 0.06);
    monitor.start();
    test::processEventsUntil([] { return false; }, 50);

    QMenu menu;
    menu.addAction("Rename");
    menu.addAction("Delete");
    // Events keep coming while the menu is open, as a pointer moving over it would bring them.
    QTimer ticks;
    int served = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&served] { ++served; });
    ticks.start(20);
    QTimer::singleShot(900, &menu, &QMenu::close);
    QTimer::singleShot(0, &menu, [&menu] { menu.exec({100, 100}); });
    test::processEventsUntil([] { return false; }, 1100);

    EXPECT_GT(served, 20);
    EXPECT_TRUE(filesIn(AppPaths::logs(), "hang-*.txt").isEmpty()) << log.messages().join('\n').toStdString();
    for (const QString &message : log.messages())
        EXPECT_FALSE(message.startsWith("MAIN THREAD HUNG")) << message.toStdString();
}

// Both watchdogs show under their own names in `top -H` and in a debugger.
TEST(HangMonitorWatchdog, BothWatchdogThreadsCarryTheirNames)
{
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    const auto threadNames = [] {
        QStringList names;
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            names.append(readAll(QStringLiteral("/proc/self/task/%1/comm").arg(task)).trimmed());
        return names;
    };
    HangMonitor monitor(5, 0.5);
    monitor.start();
    const bool named = test::processEventsUntil(
        [&] { return threadNames().contains("qs-hangmonitor") && threadNames().contains("qs-hangmicro"); }, 2000);
    EXPECT_TRUE(named) << threadNames().join(", ").toStdString();
    for (const QString &message : log.messages())
        EXPECT_FALSE(message.contains("refused")) << message.toStdString();
}

} // namespace
