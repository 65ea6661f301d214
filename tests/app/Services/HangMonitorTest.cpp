/*
 * Checks the hang monitor from its pure parts up to its running threads. The frame-pointer walk is
 * run over a map that stands in for memory, then symbol lookup and the report texts are compared
 * with exact strings. The watchdog tests start a real monitor, block the calling thread in a busy
 * loop, and then turn the event loop so that the monitor can see the thread answer again. Their
 * results are read from captured log lines, from files in the logs folder, from the monitor's own
 * micro-hang table and from the process-wide PerfTrace, which is why that trace is reset before
 * the stall.
 */
#include "app/Services/HangMonitor.h"
#include "app/Services/PerfTrace.h"
#include "core/Services/AppPaths.h"
#include "tests/app/Services/LogCapture.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <ctime>
#include <map>

using namespace quillstead;

namespace quillstead::test {

// Exported (the test program links with -rdynamic) so the loader can name it in a sampled stack.
// Calls nothing of this program's own, so every sample lands in it or in the C library below it.
__attribute__((noinline)) void blockGuiThreadFor(int ms)
{
    // The deadline is kept in whole nanoseconds. The LL factors make the sums 64-bit, so 700 ms
    // adds 700,000,000 without passing through int.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long until = now.tv_sec * 1'000'000'000LL + now.tv_nsec + ms * 1'000'000LL;
    // Spins instead of sleeping, so the thread stays busy in this function for the whole stall.
    // The clock is read at least once, even for 0 ms.
    do {
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec * 1'000'000'000LL + now.tv_nsec < until);
}

} // namespace quillstead::test

namespace {

// A fake address space for the frame-pointer walk: frame address -> (caller's frame, return address).
std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> g_memory;

// Serves as the memory reader that walkFramePointers calls. The pair comes back in the order a
// frame record has in memory: the caller's frame first, then the return address. An address
// missing from g_memory counts as unreadable, and out is then left untouched.
bool readFake(std::uint64_t address, std::uint64_t out[2])
{
    const auto it = g_memory.find(address);
    if (it == g_memory.end())
        return false;
    out[0] = it->second.first;
    out[1] = it->second.second;
    return true;
}

// One walk: the starting registers, the fake memory, the limit and the exact addresses that must
// come back. The limit counts the instruction pointer too, so 2 leaves room for one return
// address.
struct WalkCase
{
    const char *name;
    std::uint64_t ip;
    std::uint64_t fp;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> memory;
    int maxFrames;
    std::vector<std::uint64_t> expected;
};

TEST(HangMonitorSampling, FramePointerWalkStopsAtEveryBrokenLink)
{
    // A return address is kept before the link beside it is judged: with 0x7000 leading down to
    // 0x6000, 0xA1 is still reported and 0xA2 is not. A link must go upwards, by less than 16 MiB
    // (0xFFFFF8 passes, 0x1000000 does not), and to a multiple of 8, which 0x7104 is not. A bad
    // first frame pointer leaves just the instruction pointer, and a zero instruction pointer is
    // left out of the result.
    const std::vector<WalkCase> cases = {
        {"whole chain to a zero return address", 0x1000, 0x7000,
         {{0x7000, {0x7100, 0xA1}}, {0x7100, {0x7200, 0xA2}}, {0x7200, {0x7300, 0}}}, 96, {0x1000, 0xA1, 0xA2}},
        {"next frame lower", 0x1000, 0x7000, {{0x7000, {0x6000, 0xA1}}, {0x6000, {0x8000, 0xA2}}}, 96, {0x1000, 0xA1}},
        {"next frame equal", 0x1000, 0x7000, {{0x7000, {0x7000, 0xA1}}}, 96, {0x1000, 0xA1}},
        {"next frame 16 MiB above", 0x1000, 0x7000,
         {{0x7000, {0x7000 + 0x1000000, 0xA1}}, {0x7000 + 0x1000000, {0x7000 + 0x1000100, 0xA2}}}, 96,
         {0x1000, 0xA1}},
        {"next frame just under 16 MiB above", 0x1000, 0x7000,
         {{0x7000, {0x7000 + 0xFFFFF8, 0xA1}}, {0x7000 + 0xFFFFF8, {0, 0xA2}}}, 96, {0x1000, 0xA1, 0xA2}},
        {"misaligned next frame", 0x1000, 0x7000, {{0x7000, {0x7104, 0xA1}}, {0x7104, {0x7200, 0xA2}}}, 96,
         {0x1000, 0xA1}},
        {"unreadable frame", 0x1000, 0x7000, {{0x7000, {0x7100, 0xA1}}}, 96, {0x1000, 0xA1}},
        {"misaligned first frame pointer", 0x1000, 0x7004, {{0x7004, {0x7100, 0xA1}}}, 96, {0x1000}},
        {"no instruction pointer", 0, 0x7000, {{0x7000, {0x7100, 0xA1}}}, 96, {0xA1}},
        {"the instruction pointer counts as the first address", 0x1000, 0x7000,
         {{0x7000, {0x7100, 0xA1}}, {0x7100, {0x7200, 0xA2}}, {0x7200, {0x7300, 0xA3}}}, 2, {0x1000, 0xA1}},
        {"addresses are masked to 48 bits", 0xFFFF000000001000ull, 0x7000, {{0x7000, {0, 0xFF00000000000A1ull}}}, 96,
         {0x1000, 0xA1}},
    };
    for (const WalkCase &c : cases) {
        // Each case replaces the whole map, so no frame of an earlier case can be reached by a
        // stray link.
        g_memory = c.memory;
        std::vector<std::uint64_t> out(std::size_t(c.maxFrames) + 2);
        const int count = HangMonitor::walkFramePointers(c.ip, c.fp, c.maxFrames, readFake, out.data());
        // Cut to the returned count, so that the comparison covers the number of addresses as well
        // as their values.
        out.resize(std::size_t(count));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(HangMonitorSampling, AStackOf96StopsTheWalk)
{
    g_memory.clear();
    // 200 sound links, each 0x100 above the last, so nothing but the limit can end this walk.
    for (std::uint64_t i = 0; i < 200; ++i)
        g_memory[0x10000 + i * 0x100] = {0x10000 + (i + 1) * 0x100, 0xB000 + i};
    std::vector<std::uint64_t> out(98);
    EXPECT_EQ(HangMonitor::walkFramePointers(0x1000, 0x10000, 96, readFake, out.data()), 96);
    // Slot 0 holds the instruction pointer, so slot i holds the return address of frame i - 1:
    // slot 95 has 0xB000 + 94.
    EXPECT_EQ(out[95], 0xB000u + 94);
}

TEST(HangMonitorSymbols, ResolvesDemanglesAndFormats)
{
    // The address lies 4 bytes into the function, so the lookup has to find the symbol that
    // encloses it, and the offset shows as "+ 4" below. The second address, 0x10, belongs to no
    // module and must still give a row, made of question marks, so that the frame count stays
    // true.
    const auto own = reinterpret_cast<std::uint64_t>(&quillstead::test::blockGuiThreadFor);
    const HangMonitor::Stack stack{own + 4, 0x10};

    const auto frames = HangMonitor::resolve(stack);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], (MicroHangAggregator::Frame{"quillstead_app_tests", "quillstead::test::blockGuiThreadFor(int)"}));
    EXPECT_EQ(frames[1], (MicroHangAggregator::Frame{"?", "?"}));

    // Unlike resolve, symbolicate keeps the mangled name and adds the offset from the symbol's
    // start.
    const QStringList lines = HangMonitor::symbolicate(stack);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::asprintf(" 0  %-26s  0x%016lx  _ZN10quillstead4test17blockGuiThreadForEi + 4",
                                          "quillstead_app_tests", static_cast<unsigned long>(own + 4)));
    EXPECT_EQ(lines[1], " 1  ???                         0x0000000000000010  ?");

    EXPECT_EQ(HangMonitor::demangle("_ZN10quillstead11HangMonitor5startEv"), "quillstead::HangMonitor::start()");
    // A name that cannot be demangled comes back unchanged, even when it begins with the _Z
    // prefix.
    EXPECT_EQ(HangMonitor::demangle("_Znot a symbol"), "_Znot a symbol");
    EXPECT_EQ(HangMonitor::demangle("main"), "main");
}

TEST(HangMonitorFiles, ReportAndMicroStackTexts)
{
    // With no frames the joined list is empty, but the blank line before it and the newline after
    // it remain, hence three newlines at the end.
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
    // The stall is cut to whole milliseconds, not rounded: 104.9 becomes 104.
    EXPECT_EQ(HangMonitor::microStackBlock("2025-01-31T14-05-09", "Foo.bar", {{"quillstead", "Foo.bar(int)"}, {"?", "?"}},
                                           104.9),
              "[2025-01-31T14-05-09] Foo.bar  stall=104ms\n"
              " 0  quillstead                  Foo.bar(int)\n"
              " 1  ?                           ?\n");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$").match(HangMonitor::timestamp()).hasMatch());
}

// Returns bare names sorted by name; callers join them to the folder before reading.
QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty. The thread listing below relies on this, since a
// thread may end between being listed and being read.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A GUI thread blocked past the threshold yields one hang report naming the blocking function, the
// log lines around it, and one micro-hang of about the whole stall.
TEST(HangMonitorWatchdog, BlockedGuiThreadProducesASymbolisedHangReport)
{
    // Declared before the monitor, so the monitor is destroyed first, while the paths and the log
    // capture still exist.
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    // PerfTrace is shared by the whole process. Emptying it here means that the figures read at
    // the end come from this test's stall.
    PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());

    HangMonitor monitor(0.3, 0.06);
    monitor.start();
    // A second start must change nothing: the "armed" line is counted below and has to appear
    // once.
    monitor.start();
    // The condition is never true, so this just turns the event loop for 50 ms, letting the
    // monitor meet a responsive thread before the stall.
    test::processEventsUntil([] { return false; }, 50);

    // 700 ms is past both limits, 300 ms for a hang and 60 ms for a micro-hang.
    test::blockGuiThreadFor(700);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return log.messages().join('\n').contains("main thread recovered after"); }, 3000));
    // The micro watchdog records after the same answer; give it its moment.
    test::processEventsUntil([&] { return !filesIn(AppPaths::logs(), "microhang-stacks-*").isEmpty(); }, 1000);

    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count("hang monitor armed (threshold 0.3s, micro 60ms)"), 1);
    // Stays empty when no such line was logged, so the endsWith check below fails for a missing
    // line as well as for a wrong one.
    QString hungLine;
    for (const QString &message : messages) {
        if (message.startsWith("MAIN THREAD HUNG > 0.3s — "))
            hungLine = message;
    }
    EXPECT_TRUE(hungLine.endsWith(" frames captured")) << hungLine.toStdString();

    const QStringList reports = filesIn(AppPaths::logs(), "hang-*.txt");
    // The stall lasts more than twice the threshold, yet it must give a single report.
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
    // The lower bound also catches a missing recovery line, since recovered would still be 0. The
    // upper one leaves room for a slow machine.
    EXPECT_GE(recovered, 0.3);
    EXPECT_LE(recovered, 1.5);

    {
        // The micro watchdog works on its own thread, so its table is read under its lock. The
        // inner braces release the lock before takeMicroHangWindow is called.
        std::lock_guard guard(monitor.microLock);
        EXPECT_GE(monitor.micro.totalCount, 1);
        // The table's key is the function name without its parameter list, while a resolved frame
        // keeps "(int)".
        ASSERT_TRUE(monitor.micro.entries.contains("quillstead::test::blockGuiThreadFor"))
            << monitor.micro.entries.keys().join(", ").toStdString();
        // 500 and not 700, because a probe sent after the block began measures just the rest of
        // it.
        EXPECT_GE(monitor.micro.entries.value("quillstead::test::blockGuiThreadFor").maxMs, 500);
    }
    const QStringList window = monitor.takeMicroHangWindow();
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(window[0].startsWith("microhangs>60ms n=")) << window[0].toStdString();
    // Taking the window empties it, so a second call at once has nothing to give.
    EXPECT_TRUE(monitor.takeMicroHangWindow().isEmpty());
    EXPECT_TRUE(monitor.micro.seenSignatures.contains("quillstead::test::blockGuiThreadFor"))
        << "a new window keeps the signatures whose stacks were written";

    const auto [stats, seconds] = PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    EXPECT_GE(stats.value("main.microhang").count, 1);
    EXPECT_GE(stats.value("main.microhang").maxMs, 500);

    const QStringList stacks = filesIn(AppPaths::logs(), "microhang-stacks-*.txt");
    ASSERT_EQ(stacks.size(), 1);
    EXPECT_TRUE(readAll(QDir(AppPaths::logs()).filePath(stacks[0])).contains("] quillstead::test::blockGuiThreadFor  stall="));
}

// Both watchdogs show under their own names in `top -H` and in a debugger.
TEST(HangMonitorWatchdog, BothWatchdogThreadsCarryTheirNames)
{
    test::ScopedAppPaths paths;
    test::LogCapture log("com.quillstead.hang");
    const auto threadNames = [] {
        // Linux lists one folder per thread here, and its comm file holds the thread's name
        // followed by a newline, which trimmed() removes.
        QStringList names;
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            names.append(readAll(QStringLiteral("/proc/self/task/%1/comm").arg(task)).trimmed());
        return names;
    };
    HangMonitor monitor(5, 0.5);
    monitor.start();
    // Polled for up to 2 s, so a thread may take its name a little after start() has returned.
    const bool named = test::processEventsUntil(
        [&] { return threadNames().contains("qs-hangmonitor") && threadNames().contains("qs-hangmicro"); }, 2000);
    EXPECT_TRUE(named) << threadNames().join(", ").toStdString();
    for (const QString &message : log.messages())
        EXPECT_FALSE(message.contains("refused")) << message.toStdString();
}

} // namespace
