/*
 * Checks how a stack becomes a list of addresses and how addresses become names. The frame-pointer
 * walk runs over a fake address space, g_memory served by readFake, so each broken link is laid
 * out by hand, while the walk from a signal handler runs over this process's real stack. That
 * handler leaves its result in globals, which the test reads once raiseHere has returned. Lookups
 * are tried on functions of this program and of Qt, and /proc/self/smaps tells whether the symbol
 * table's pages are still in memory.
 */
#include "platform/Diagnostics/StackSampler.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <vector>

using namespace quillstead;

namespace quillstead::test {

// The handler's signature has no room for buffers of the test's own, so they are globals; their
// sizes must match the 64 and 256 that walkFromHandler passes.
std::uint64_t g_walked[64];
void *g_scratch[256];
// The -1 tells a handler that never ran from a walk that found nothing.
volatile sig_atomic_t g_walkedCount = -1;

// Stands for a fatal-signal handler that records the interrupted stack.
void walkFromHandler(int, siginfo_t *, void *context)
{
    g_walkedCount = StackSampler::walkInterrupted(context, g_walked, 64, g_scratch, 256);
}

// Named from the test program's own symbol table, as the application's functions are.
__attribute__((noinline)) void raiseHere(int signal)
{
    raise(signal);
    asm volatile("" ::: "memory"); // no tail call: this frame stays on the stack
}

} // namespace quillstead::test

namespace {

// Local: in no dynamic symbol table, whatever the link options.
__attribute__((noinline)) int tripled(int value)
{
    asm volatile("" ::: "memory");
    return value * 3;
}

// A fake address space for the frame-pointer walk: frame address -> (caller's frame, return address).
std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> g_memory;

bool readFake(std::uint64_t address, std::uint64_t out[2])
{
    // Only exact frame addresses are found; any other counts as unreadable memory, which must end
    // the walk.
    const auto it = g_memory.find(address);
    if (it == g_memory.end())
        return false;
    out[0] = it->second.first;
    out[1] = it->second.second;
    return true;
}

// One layout of fake memory and the addresses the walk must report, innermost first.
struct WalkCase
{
    const char *name;
    std::uint64_t ip;
    std::uint64_t fp;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> memory;
    int maxFrames;
    std::vector<std::uint64_t> expected;
};

TEST(StackSampler, FramePointerWalkStopsAtEveryBrokenLink)
{
    // In the first case 0x1000 is reported as it is, frame 0x7000 yields 0xA1 and leads to 0x7100,
    // that yields 0xA2 and leads to 0x7200, and the zero there ends the walk unreported. A link is
    // judged apart from the return address beside it: with a next frame of 0x6000, 0xA1 still
    // counts and 0xA2 is not reached. The next frame must lie higher, by less than 0x1000000, and
    // be aligned; a step of 0xFFFFF8 passes, so a multiple of 8 is enough.
    const std::vector<WalkCase> cases = {
        {"whole chain to a zero return address",
         0x1000,
         0x7000,
         {{0x7000, {0x7100, 0xA1}}, {0x7100, {0x7200, 0xA2}}, {0x7200, {0x7300, 0}}},
         96,
         {0x1000, 0xA1, 0xA2}},
        {"next frame lower", 0x1000, 0x7000, {{0x7000, {0x6000, 0xA1}}, {0x6000, {0x8000, 0xA2}}}, 96, {0x1000, 0xA1}},
        {"next frame equal", 0x1000, 0x7000, {{0x7000, {0x7000, 0xA1}}}, 96, {0x1000, 0xA1}},
        {"next frame 16 MiB above",
         0x1000,
         0x7000,
         {{0x7000, {0x7000 + 0x1000000, 0xA1}}, {0x7000 + 0x1000000, {0x7000 + 0x1000100, 0xA2}}},
         96,
         {0x1000, 0xA1}},
        {"next frame just under 16 MiB above",
         0x1000,
         0x7000,
         {{0x7000, {0x7000 + 0xFFFFF8, 0xA1}}, {0x7000 + 0xFFFFF8, {0, 0xA2}}},
         96,
         {0x1000, 0xA1, 0xA2}},
        {"misaligned next frame",
         0x1000,
         0x7000,
         {{0x7000, {0x7104, 0xA1}}, {0x7104, {0x7200, 0xA2}}},
         96,
         {0x1000, 0xA1}},
        {"unreadable frame", 0x1000, 0x7000, {{0x7000, {0x7100, 0xA1}}}, 96, {0x1000, 0xA1}},
        {"misaligned first frame pointer", 0x1000, 0x7004, {{0x7004, {0x7100, 0xA1}}}, 96, {0x1000}},
        {"no instruction pointer", 0, 0x7000, {{0x7000, {0x7100, 0xA1}}}, 96, {0xA1}},
        {"the instruction pointer counts as the first address",
         0x1000,
         0x7000,
         {{0x7000, {0x7100, 0xA1}}, {0x7100, {0x7200, 0xA2}}, {0x7200, {0x7300, 0xA3}}},
         2,
         {0x1000, 0xA1}},
        {"addresses are masked to 48 bits",
         0xFFFF000000001000ull,
         0x7000,
         {{0x7000, {0, 0xFF00000000000A1ull}}},
         96,
         {0x1000, 0xA1}},
    };
    for (const WalkCase &c : cases) {
        g_memory = c.memory;
        // Two elements beyond the limit, so a walk that goes slightly past maxFrames shows up as a
        // wrong result and not as a write outside the vector.
        std::vector<std::uint64_t> out(std::size_t(c.maxFrames) + 2);
        const int count = StackSampler::walkFramePointers(c.ip, c.fp, c.maxFrames, readFake, out.data());
        out.resize(std::size_t(count));
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(StackSampler, AStackOf96StopsTheWalk)
{
    g_memory.clear();
    // The chain has 200 sound links, so only the limit of 96 can end this walk.
    for (std::uint64_t i = 0; i < 200; ++i)
        g_memory[0x10000 + i * 0x100] = {0x10000 + (i + 1) * 0x100, 0xB000 + i};
    std::vector<std::uint64_t> out(98);
    EXPECT_EQ(StackSampler::walkFramePointers(0x1000, 0x10000, 96, readFake, out.data()), 96);
    // Slot 0 holds the instruction pointer and slot 1 the first return address, 0xB000, so slot 95
    // holds 0xB000 + 94.
    EXPECT_EQ(out[95], 0xB000u + 94);
}

TEST(StackSampler, AnotherSignalHandlerWalksTheInterruptedStack)
{
    // Done in ordinary code before the signal, since a handler is limited to async-signal-safe
    // work.
    StackSampler::prepare();
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_sigaction = test::walkFromHandler;
    // Selects the three-argument handler, whose context carries the interrupted registers.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
    // raise() returns only after the handler has run on this thread, so the globals are filled
    // from here on.
    test::raiseHere(SIGUSR2);
    sigaction(SIGUSR2, &previous, nullptr);

    ASSERT_GT(test::g_walkedCount, 1);
    QStringList names;
    for (int i = 0; i < test::g_walkedCount; ++i)
        names << StackSampler::demangle(StackSampler::lookUp(test::g_walked[i]).rawSymbol);
    EXPECT_TRUE(names.contains(QStringLiteral("quillstead::test::raiseHere(int)"))) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("quillstead::test::walkFromHandler(int, siginfo_t*, void*)")))
        << "the walk starts at the interrupted code, not in the handler";
}

TEST(StackSampler, NamesTheProgramsOwnFunctionsAndTheLibraries)
{
    struct Row
    {
        const char *name;
        std::uint64_t address;
        QString image;
        QString symbol;
    };
    const Row rows[] = {
        {"a local function of the program", reinterpret_cast<std::uint64_t>(&tripled), "quillstead_platform_tests",
         "(anonymous namespace)::tripled(int)"},
        {"a function of the program", reinterpret_cast<std::uint64_t>(&test::raiseHere), "quillstead_platform_tests",
         "quillstead::test::raiseHere(int)"},
        {"a library's exported function", reinterpret_cast<std::uint64_t>(&qVersion), "libQt6Core.so.6", "qVersion"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Two bytes into the function, as a return address would be inside one: the lookup must
        // find the symbol that covers the address and report the distance from its start.
        const StackSampler::Symbol symbol = StackSampler::lookUp(row.address + 2);
        EXPECT_TRUE(symbol.found);
        EXPECT_EQ(symbol.image, row.image);
        EXPECT_EQ(StackSampler::demangle(symbol.rawSymbol), row.symbol);
        EXPECT_EQ(symbol.offset, 2u);
    }
}

// Resident kilobytes of this process's whole-file mapping of its own program (the symbol table's).
qint64 residentSymbolTableKb()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const qint64 fileSize = QFileInfo(program).size();
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    bool inTable = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping's header line has the address range first and the path sixth; the attribute
        // lines below it start with a name and a colon. inTable therefore holds for the lines up
        // to the next header.
        if (fields.size() >= 6 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            const QList<QByteArray> range = fields[0].split('-');
            const qint64 size = qint64(range[1].toULongLong(nullptr, 16) - range[0].toULongLong(nullptr, 16));
            // The loader's own mappings of the program cover segments of it, so the size picks out
            // the whole-file one. It may exceed the file, as mappings are rounded up to pages:
            // 10,000 bytes take 12,288 with 4 KiB pages.
            inTable = QFile::decodeName(fields[5]) == program && size >= fileSize;
        } else if (inTable && line.startsWith("Rss:")) {
            return fields.value(1).toLongLong();
        }
    }
    // Distinct from 0, which means mapped but with no page in memory.
    return -1;
}

// The table is read by every lookup of a program address; it is not kept resident afterwards, and
// a later lookup still finds the name.
TEST(StackSampler, TheSymbolTableIsHandedBackAfterTheLookups)
{
    const auto address = reinterpret_cast<std::uint64_t>(&tripled) + 2;
    ASSERT_EQ(StackSampler::demangle(StackSampler::lookUp(address).rawSymbol), "(anonymous namespace)::tripled(int)");
    ASSERT_GT(residentSymbolTableKb(), 0) << "the program's file is not mapped whole";
    StackSampler::releaseSymbolTable();
    // Zero and not -1: the mapping must stay, with only its pages given back.
    EXPECT_EQ(residentSymbolTableKb(), 0);
    EXPECT_EQ(StackSampler::demangle(StackSampler::lookUp(address).rawSymbol), "(anonymous namespace)::tripled(int)");
}

TEST(StackSampler, Demangles)
{
    EXPECT_EQ(StackSampler::demangle("_ZN10quillstead11HangMonitor5startEv"), "quillstead::HangMonitor::start()");
    // What looks mangled but cannot be demangled comes back unchanged, as a plain C name does.
    EXPECT_EQ(StackSampler::demangle("_Znot a symbol"), "_Znot a symbol");
    EXPECT_EQ(StackSampler::demangle("main"), "main");
}

} // namespace
