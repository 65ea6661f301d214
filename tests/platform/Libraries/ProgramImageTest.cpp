#include "platform/Libraries/ProgramImage.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <link.h>
#include <stdexcept>
#include <unistd.h>

using namespace quillstead;

namespace {

// Whether the page holding `address` is mapped in this process now.
bool resident(quintptr address)
{
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly) || !pagemap.seek(qint64(address / quintptr(::sysconf(_SC_PAGESIZE))) * 8))
        return true;
    quint64 entry = 0;
    return pagemap.read(reinterpret_cast<char *>(&entry), 8) == 8 && (entry >> 63);
}

int thrownAndCaught()
{
    try {
        throw std::runtime_error("unwound");
    } catch (const std::runtime_error &) {
        return 1;
    }
}

} // namespace

// A made-up image: where its table lies in a read-only segment it is found, the lazily bound calls'
// relocations are cut off its end, the static initialisers span their lowest to their highest
// address (the list's empty markers aside), and nothing in a writable segment is offered for release.
TEST(ProgramImage, FindsTheTablesOfReadOnlySegmentsOnly)
{
    const ElfW(Addr) initialisers[] = {0xC800, ElfW(Addr)(-1), 0xC100, 0, 0xE000};
    const ElfW(Dyn) dynamic[] = {{DT_RELA, {0x1000}},
                                 {DT_RELASZ, {0x5000}},
                                 {DT_JMPREL, {0x4000}},
                                 {DT_INIT_ARRAY, {ElfW(Addr)(reinterpret_cast<quintptr>(initialisers))}},
                                 {DT_INIT_ARRAYSZ, {sizeof initialisers}},
                                 {DT_NULL, {0}}};
    const auto cases = {
        std::pair{PF_R, true},
        std::pair{PF_R | PF_W, false},
    };
    for (const auto &[flags, found] : cases) {
        SCOPED_TRACE(flags);
        const ElfW(Phdr) headers[] = {
            {.p_type = PT_LOAD, .p_flags = ElfW(Word)(flags), .p_vaddr = 0, .p_memsz = 0x10000},
            {.p_type = PT_DYNAMIC, .p_vaddr = ElfW(Addr)(reinterpret_cast<quintptr>(dynamic))},
            {.p_type = PT_GNU_EH_FRAME, .p_vaddr = 0x8000, .p_memsz = 0x2000},
        };
        // The dynamic section is read where it is; the tables are looked up at their addresses.
        const ProgramImage::Tables tables = ProgramImage::tablesOf(0, headers, 3);
        EXPECT_EQ(tables.relocationsBegin, found ? 0x1000u : 0u);
        EXPECT_EQ(tables.relocationsEnd, found ? 0x4000u : 0u);
        EXPECT_EQ(tables.unwindIndexBegin, found ? 0x8000u : 0u);
        EXPECT_EQ(tables.unwindIndexEnd, found ? 0xA000u : 0u);
        EXPECT_EQ(tables.initialisersBegin, found ? 0xC100u : 0u);
        EXPECT_EQ(tables.initialisersEnd, found ? 0xE000u : 0u);
    }
}

// After the release the pages are gone from the process, read back unchanged, and an exception still
// unwinds through the index.
TEST(ProgramImage, ReleasedTablesReadBackFromTheFile)
{
    const ProgramImage::Tables tables = ProgramImage::programTables();
    ASSERT_LT(tables.relocationsBegin, tables.relocationsEnd) << "the test program has relocations";
    ASSERT_LT(tables.unwindIndexBegin, tables.unwindIndexEnd);
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr firstWhole = (tables.relocationsBegin + page - 1) & ~(page - 1);
    ASSERT_LE(firstWhole + page, tables.relocationsEnd) << "a whole page of relocations to release";
    const QByteArray before(reinterpret_cast<const char *>(firstWhole), qsizetype(page));
    ASSERT_LT(tables.initialisersBegin, tables.initialisersEnd) << "the test program has static initialisers";

    EXPECT_GT(ProgramImage::releaseStartupTables(), 0);
    EXPECT_FALSE(resident(firstWhole));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(firstWhole), qsizetype(page)), before);
    EXPECT_EQ(thrownAndCaught(), 1);
    EXPECT_EQ(ProgramImage::releaseStartupTables(), ProgramImage::releaseStartupTables()) << "released once";
}
