#include "platform/Libraries/ProgramImage.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quillstead::ProgramImage {

namespace {

// Only whole pages inside the range: the pages at its edges hold the tables beside it, still in use.
qsizetype release(quintptr begin, quintptr end)
{
    const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (begin + page - 1) & ~(page - 1);
    const quintptr last = end & ~(page - 1);
    if (last <= first)
        return 0;
    // The pages are the file's and never written: a later read maps them from the file again.
    return ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED) == 0 ? qsizetype(last - first) : 0;
}

} // namespace

Tables tablesOf(quintptr base, const void *programHeaders, int headerCount)
{
    Tables tables;
    const auto *headers = static_cast<const ElfW(Phdr) *>(programHeaders);
    for (int i = 0; i < headerCount; ++i) {
        const ElfW(Phdr) &header = headers[i];
        if (header.p_type == PT_GNU_EH_FRAME) {
            tables.unwindIndexBegin = base + header.p_vaddr;
            tables.unwindIndexEnd = tables.unwindIndexBegin + header.p_memsz;
        } else if (header.p_type == PT_DYNAMIC) {
            quintptr rela = 0, relaSize = 0, pltRela = 0, initArray = 0, initArraySize = 0;
            for (const auto *entry = reinterpret_cast<const ElfW(Dyn) *>(base + header.p_vaddr);
                 entry->d_tag != DT_NULL; ++entry) {
                if (entry->d_tag == DT_RELA)
                    rela = entry->d_un.d_ptr;
                else if (entry->d_tag == DT_RELASZ)
                    relaSize = entry->d_un.d_val;
                else if (entry->d_tag == DT_JMPREL)
                    pltRela = entry->d_un.d_ptr;
                else if (entry->d_tag == DT_INIT_ARRAY)
                    initArray = entry->d_un.d_ptr;
                else if (entry->d_tag == DT_INIT_ARRAYSZ)
                    initArraySize = entry->d_un.d_val;
            }
            // The dynamic linker may have made the addresses absolute in place.
            const auto absolute = [base](quintptr address) { return address < base ? address + base : address; };
            if (initArray && initArraySize) {
                // The entries were relocated before main: they hold the functions' addresses.
                const auto *initialisers = reinterpret_cast<const ElfW(Addr) *>(absolute(initArray));
                for (quintptr i = 0; i < initArraySize / sizeof(ElfW(Addr)); ++i) {
                    const quintptr function = initialisers[i];
                    if (function == 0 || function == quintptr(-1))
                        continue;
                    if (!tables.initialisersBegin || function < tables.initialisersBegin)
                        tables.initialisersBegin = function;
                    tables.initialisersEnd = qMax(tables.initialisersEnd, function);
                }
            }
            if (!rela || !relaSize)
                continue;
            tables.relocationsBegin = absolute(rela);
            tables.relocationsEnd = tables.relocationsBegin + relaSize;
            // The lazily bound calls' relocations stay: some linkers count them in the table's size.
            if (pltRela) {
                const quintptr plt = absolute(pltRela);
                if (plt > tables.relocationsBegin && plt < tables.relocationsEnd)
                    tables.relocationsEnd = plt;
            }
        }
    }
    // Pages of a writable segment may hold what was written there: those stay.
    const auto readOnly = [&](quintptr begin, quintptr end) {
        for (int i = 0; i < headerCount; ++i) {
            const ElfW(Phdr) &header = headers[i];
            const quintptr from = base + header.p_vaddr;
            if (header.p_type == PT_LOAD && begin >= from && end <= from + header.p_memsz)
                return !(header.p_flags & PF_W);
        }
        return false;
    };
    if (!readOnly(tables.relocationsBegin, tables.relocationsEnd))
        tables.relocationsBegin = tables.relocationsEnd = 0;
    if (!readOnly(tables.unwindIndexBegin, tables.unwindIndexEnd))
        tables.unwindIndexBegin = tables.unwindIndexEnd = 0;
    if (!readOnly(tables.initialisersBegin, tables.initialisersEnd))
        tables.initialisersBegin = tables.initialisersEnd = 0;
    return tables;
}

Tables programTables()
{
    Tables tables;
    // The first image the dynamic linker lists is the program itself.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            *static_cast<Tables *>(data) = tablesOf(info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum);
            return 1;
        },
        &tables);
    return tables;
}

qsizetype releaseStartupTables()
{
    static const qsizetype released = [] {
        const Tables tables = programTables();
        return release(tables.relocationsBegin, tables.relocationsEnd)
            + release(tables.unwindIndexBegin, tables.unwindIndexEnd)
            + release(tables.initialisersBegin, tables.initialisersEnd);
    }();
    return released;
}

} // namespace quillstead::ProgramImage
