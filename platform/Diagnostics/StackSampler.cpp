#include "platform/Diagnostics/StackSampler.h"

#include <QFileInfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace quillstead {

namespace {

constexpr std::uint64_t addressMask = 0x0000FFFFFFFFFFFFull; // user-space addresses use the low 48 bits
constexpr std::uint64_t maxFrameDistance = 0x1000000;        // 16 MiB between two frames ends a chain

// ---- Sampling a thread -------------------------------------------------------------------------
//
// The sampler asks for a sample by sending the target thread a real-time signal. The handler runs on
// the target thread, walks its own stack into the slot below (preallocated: nothing is allocated and no
// lock is taken in the handler) and posts `done`. One sample is in flight at a time (samplerMutex).

constexpr int rawCapacity = 256;

enum SlotState : int { Idle, Requested, Running };

struct SampleSlot
{
    std::atomic<int> state{Idle};
    int maxFrames = 0;
    int count = 0;
    void *raw[rawCapacity];
    std::uint64_t frames[rawCapacity];
    sem_t done;
};

SampleSlot g_slot;

int samplingSignal()
{
    return SIGRTMIN + 4;
}

void interruptedRegisters(void *context, std::uint64_t &ip, std::uint64_t &fp)
{
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    ip = std::uint64_t(uc->uc_mcontext.gregs[REG_RIP]);
    fp = std::uint64_t(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    ip = std::uint64_t(uc->uc_mcontext.pc);
    fp = std::uint64_t(uc->uc_mcontext.regs[29]);
#else
    (void)uc;
    ip = 0;
    fp = 0;
#endif
}

void onSampleSignal(int, siginfo_t *, void *context)
{
    int expected = Requested;
    if (!g_slot.state.compare_exchange_strong(expected, Running))
        return; // a late signal of a sample the sampler gave up on
    const int savedErrno = errno;
    g_slot.count = StackSampler::walkInterrupted(context, g_slot.frames, g_slot.maxFrames, g_slot.raw, rawCapacity);
    g_slot.state.store(Idle);
    sem_post(&g_slot.done);
    errno = savedErrno;
}

bool installSampler()
{
    static const bool installed = [] {
        if (sem_init(&g_slot.done, 0, 0) != 0)
            return false;
        StackSampler::prepare();
        struct sigaction action = {};
        action.sa_sigaction = onSampleSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(samplingSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

std::mutex &samplerMutex()
{
    static std::mutex mutex;
    return mutex;
}

timespec monotonicDeadline(int ms)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    return deadline;
}

// ---- Naming the program's own code --------------------------------------------------------------
//
// The program exports no symbols, so the loader names none of its functions. Its own symbol table,
// read from the file (mapped read-only, on the first look-up, off any signal handler) names them all,
// local ones too. A stripped program has none: its frames keep the offset for addr2line.

struct FunctionSymbol
{
    const char *name = nullptr;
    std::uint64_t start = 0; // link-time address
};

class ProgramSymbols
{
public:
    static const ProgramSymbols &get()
    {
        static const ProgramSymbols symbols;
        return symbols;
    }

    // The function containing a link-time address, or no name. Of several names for one function
    // the global one wins: GCC adds local aliases ("f.localalias") for calls within the program.
    FunctionSymbol find(std::uint64_t address) const
    {
        const Elf64_Sym *best = nullptr;
        for (std::size_t i = 0; i < m_count; ++i) {
            const Elf64_Sym &symbol = m_symbols[i];
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= m_namesSize)
                continue;
            if (address < symbol.st_value || address - symbol.st_value >= std::max<std::uint64_t>(symbol.st_size, 1))
                continue;
            if (!best || (ELF64_ST_BIND(best->st_info) == STB_LOCAL && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL))
                best = &symbol;
        }
        if (!best)
            return {};
        return {m_names + best->st_name, best->st_value};
    }

    // The mapping is private and never written: its pages are the file's, dropped and read again.
    void release() const
    {
        if (m_file)
            madvise(const_cast<char *>(m_file), m_size, MADV_DONTNEED);
    }

private:
    ProgramSymbols()
    {
        const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info = {};
        if (fstat(fd, &info) == 0 && std::size_t(info.st_size) >= sizeof(Elf64_Ehdr)) {
            void *mapped = mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
                index(static_cast<const char *>(mapped), std::size_t(info.st_size));
        }
        close(fd);
    }

    // Keeps the mapping (for the process's life) when it holds a usable symbol table.
    void index(const char *file, std::size_t size)
    {
        const auto *header = reinterpret_cast<const Elf64_Ehdr *>(file);
        const bool elf64
            = std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64;
        if (!elf64 || header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shoff > size
            || (size - header->e_shoff) / sizeof(Elf64_Shdr) < header->e_shnum) {
            munmap(const_cast<char *>(file), size);
            return;
        }
        const auto *sections = reinterpret_cast<const Elf64_Shdr *>(file + header->e_shoff);
        const auto fits = [size](const Elf64_Shdr &section) {
            return section.sh_offset <= size && section.sh_size <= size - section.sh_offset;
        };
        for (std::size_t i = 0; i < header->e_shnum; ++i) {
            const Elf64_Shdr &table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum || !fits(table))
                continue;
            const Elf64_Shdr &names = sections[table.sh_link];
            if (!fits(names))
                continue;
            m_symbols = reinterpret_cast<const Elf64_Sym *>(file + table.sh_offset);
            m_count = table.sh_size / sizeof(Elf64_Sym);
            m_names = file + names.sh_offset;
            m_namesSize = names.sh_size;
            m_file = file;
            m_size = size;
            return;
        }
        munmap(const_cast<char *>(file), size);
    }

    const char *m_file = nullptr;
    std::size_t m_size = 0;
    const Elf64_Sym *m_symbols = nullptr;
    std::size_t m_count = 0;
    const char *m_names = nullptr;
    std::size_t m_namesSize = 0;
};

const link_map *programLinkMap()
{
    static const link_map *program = [] {
        link_map *map = nullptr;
        void *self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
        if (!self || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0)
            map = nullptr;
        return map;
    }();
    return program;
}

} // namespace

void StackSampler::prepare()
{
    static const bool loaded = [] {
        void *warmUp[4];
        backtrace(warmUp, 4);
        return true;
    }();
    (void)loaded;
}

// Async-signal-safe: backtrace() was called once by prepare() (it loads the unwinder then), and the
// unwinder finds each image's frame information through _dl_find_object, which takes no lock and
// allocates nothing; otherwise plain memory and process_vm_readv.
int StackSampler::walkInterrupted(void *signalContext, std::uint64_t *out, int maxFrames, void **scratch,
                                  int scratchCapacity)
{
    if (maxFrames <= 0)
        return 0;
    std::uint64_t ip = 0;
    std::uint64_t fp = 0;
    interruptedRegisters(signalContext, ip, fp);

    // The unwinder reads the call-frame information of every image, so frames of libraries built
    // without frame pointers are found too. Its first frames are the handler and the signal
    // trampoline: the interrupted code starts at the interrupted instruction pointer.
    const int unwound = scratchCapacity > 0 ? backtrace(scratch, scratchCapacity) : 0;
    int first = -1;
    for (int i = 0; i < unwound && ip != 0; ++i) {
        if (reinterpret_cast<std::uint64_t>(scratch[i]) == ip) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return walkFramePointers(ip, fp, maxFrames, readOwnMemory, out);
    int count = 0;
    for (int i = first; i < unwound && count < maxFrames; ++i)
        out[count++] = reinterpret_cast<std::uint64_t>(scratch[i]) & addressMask;
    return count;
}

// Fault-safe: the kernel copies the memory and reports EFAULT for an unmapped address.
bool StackSampler::readOwnMemory(std::uint64_t address, std::uint64_t out[2])
{
    iovec local{out, 16};
    iovec remote{reinterpret_cast<void *>(address), 16};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 16;
}

int StackSampler::walkFramePointers(std::uint64_t ip, std::uint64_t fp, int maxFrames, MemoryReader read,
                                    std::uint64_t *out)
{
    int count = 0;
    if (maxFrames <= 0)
        return 0;
    if (ip != 0) {
        out[count++] = ip & addressMask;
        if (count >= maxFrames)
            return count;
    }
    if (fp == 0 || fp % 8 != 0)
        return count;
    std::uint64_t previous = 0;
    bool hasPrevious = false;
    for (;;) {
        if (hasPrevious && fp - previous >= maxFrameDistance)
            break;
        std::uint64_t frame[2];
        if (!read(fp, frame))
            break;
        const std::uint64_t callerFp = frame[0];
        const std::uint64_t returnAddress = frame[1];
        if (returnAddress == 0)
            break;
        out[count++] = returnAddress & addressMask;
        if (count >= maxFrames || callerFp <= fp || callerFp % 8 != 0)
            break;
        previous = fp;
        fp = callerFp;
        hasPrevious = true;
    }
    return count;
}

StackSampler::Stack StackSampler::capture(pthread_t thread, int maxFrames)
{
    Stack stack;
    stack.reserve(std::size_t(std::max(maxFrames, 0)) + 2);
    if (thread == 0 || maxFrames <= 0 || !installSampler())
        return stack;

    std::lock_guard guard(samplerMutex());
    g_slot.maxFrames = std::min(maxFrames, rawCapacity);
    g_slot.count = 0;
    while (sem_trywait(&g_slot.done) == 0) {
    }
    g_slot.state.store(Requested);
    if (pthread_kill(thread, samplingSignal()) != 0) {
        g_slot.state.store(Idle);
        return stack;
    }
    const timespec deadline = monotonicDeadline(1000);
    int waited;
    while ((waited = sem_clockwait(&g_slot.done, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
    }
    if (waited != 0) {
        int expected = Requested;
        if (g_slot.state.compare_exchange_strong(expected, Idle))
            return stack; // the thread never ran the handler (signal blocked)
        // The handler is running: it finishes without waiting for anything.
        while (sem_wait(&g_slot.done) != 0 && errno == EINTR) {
        }
    }
    stack.assign(g_slot.frames, g_slot.frames + g_slot.count);
    return stack;
}

StackSampler::Symbol StackSampler::lookUp(std::uint64_t address)
{
    Symbol symbol;
    Dl_info info{};
    link_map *image = nullptr;
    if (dladdr1(reinterpret_cast<void *>(address), &info, reinterpret_cast<void **>(&image), RTLD_DL_LINKMAP) == 0)
        return symbol;
    symbol.found = true;
    if (info.dli_fname && *info.dli_fname)
        symbol.image = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (image && image == programLinkMap()) {
        if (const FunctionSymbol own = ProgramSymbols::get().find(address - image->l_addr); own.name) {
            symbol.rawSymbol = QString::fromLatin1(own.name);
            symbol.offset = address - image->l_addr - own.start;
            return symbol;
        }
    }
    if (info.dli_sname) {
        symbol.rawSymbol = QString::fromLatin1(info.dli_sname);
        const auto start = reinterpret_cast<std::uint64_t>(info.dli_saddr);
        symbol.offset = address >= start ? address - start : 0;
    } else {
        // No symbol: the offset into the image, which addr2line resolves offline.
        const auto base = reinterpret_cast<std::uint64_t>(info.dli_fbase);
        symbol.offset = address >= base ? address - base : 0;
    }
    return symbol;
}

void StackSampler::releaseSymbolTable()
{
    ProgramSymbols::get().release();
}

QString StackSampler::demangle(const QString &name)
{
    if (!name.startsWith(QLatin1String("_Z")))
        return name;
    int status = 0;
    char *readable = abi::__cxa_demangle(name.toLatin1().constData(), nullptr, nullptr, &status);
    if (!readable || status != 0) {
        std::free(readable);
        return name;
    }
    const QString text = QString::fromUtf8(readable);
    std::free(readable);
    return text;
}

} // namespace quillstead
