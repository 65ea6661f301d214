#include "platform/Diagnostics/StackSampler.h"

#include <QFileInfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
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
    if (dladdr(reinterpret_cast<void *>(address), &info) == 0)
        return symbol;
    symbol.found = true;
    if (info.dli_fname && *info.dli_fname)
        symbol.image = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (info.dli_sname) {
        symbol.rawSymbol = QString::fromLatin1(info.dli_sname);
        const auto start = reinterpret_cast<std::uint64_t>(info.dli_saddr);
        symbol.offset = address >= start ? address - start : 0;
    } else {
        // No exported symbol: the offset into the image, which addr2line resolves offline.
        const auto base = reinterpret_cast<std::uint64_t>(info.dli_fbase);
        symbol.offset = address >= base ? address - base : 0;
    }
    return symbol;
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
