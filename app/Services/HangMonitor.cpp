#include "app/Services/HangMonitor.h"

#include "app/Services/PerfTrace.h"
#include "core/Services/AppPaths.h"
#include "core/Services/Clock.h"
#include "core/Services/Diagnostics/ThreadName.h"
#include "core/Services/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSemaphore>
#include <QThread>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace quillstead {

Q_LOGGING_CATEGORY(lcHang, "com.quillstead.hang")

namespace {

constexpr std::uint64_t addressMask = 0x0000FFFFFFFFFFFFull; // user-space addresses use the low 48 bits
constexpr std::uint64_t maxFrameDistance = 0x1000000;        // 16 MiB between two frames ends a chain
constexpr int reportedLines = 16;

// ---- Sampling a thread -------------------------------------------------------------------------
//
// The watchdog asks for a sample by sending the target thread a real-time signal. The handler runs on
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

// Fault-safe: the kernel copies the memory and reports EFAULT for an unmapped address.
bool readOwnMemory(std::uint64_t address, std::uint64_t out[2])
{
    iovec local{out, 16};
    iovec remote{reinterpret_cast<void *>(address), 16};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 16;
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

// Async-signal-safe: backtrace() was called once before the handler was installed (it loads the
// unwinder then), and the unwinder finds each image's frame information through _dl_find_object,
// which takes no lock and allocates nothing; otherwise atomics, process_vm_readv and sem_post.
void onSampleSignal(int, siginfo_t *, void *context)
{
    int expected = Requested;
    if (!g_slot.state.compare_exchange_strong(expected, Running))
        return; // a late signal of a sample the watchdog gave up on
    const int savedErrno = errno;

    std::uint64_t ip = 0;
    std::uint64_t fp = 0;
    interruptedRegisters(context, ip, fp);

    // The unwinder reads the call-frame information of every image, so frames of libraries built
    // without frame pointers are found too. Its first frames are this handler and the signal
    // trampoline: the interrupted code starts at the interrupted instruction pointer.
    const int unwound = backtrace(g_slot.raw, rawCapacity);
    int first = -1;
    for (int i = 0; i < unwound && ip != 0; ++i) {
        if (reinterpret_cast<std::uint64_t>(g_slot.raw[i]) == ip) {
            first = i;
            break;
        }
    }
    int count = 0;
    if (first >= 0) {
        for (int i = first; i < unwound && count < g_slot.maxFrames; ++i)
            g_slot.frames[count++] = reinterpret_cast<std::uint64_t>(g_slot.raw[i]) & addressMask;
    } else {
        count = HangMonitor::walkFramePointers(ip, fp, g_slot.maxFrames, readOwnMemory, g_slot.frames);
    }
    g_slot.count = count;

    g_slot.state.store(Idle);
    sem_post(&g_slot.done);
    errno = savedErrno;
}

bool installSampler()
{
    static const bool installed = [] {
        if (sem_init(&g_slot.done, 0, 0) != 0)
            return false;
        void *warmUp[4];
        backtrace(warmUp, 4); // loads the unwinder outside the handler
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

// ---- Files --------------------------------------------------------------------------------------

QString paddedLabel(const char *label)
{
    return QString::fromLatin1(label).leftJustified(12, QLatin1Char(' '));
}

// Shortest form that reads back as the same number, with at least one fractional digit ("2.0").
QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void appendOrCreate(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

} // namespace

// ---- The GUI-thread probe ---------------------------------------------------------------------------

// A queued call to the GUI thread that releases the semaphore when it runs. It stays queued after a
// time-out, so the watchdog can go on waiting for the same answer.
struct HangMonitor::Probe
{
    std::shared_ptr<QSemaphore> answered = std::make_shared<QSemaphore>(0);

    bool send()
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return false;
        return QMetaObject::invokeMethod(
            application, [answered = answered] { answered->release(); }, Qt::QueuedConnection);
    }
    bool answeredWithin(double seconds) { return answered->tryAcquire(1, int(seconds * 1000)); }
};

HangMonitor::HangMonitor(double threshold, double microThreshold)
    : threshold(threshold)
    , microThreshold(microThreshold)
{
}

HangMonitor::~HangMonitor()
{
    QObject::disconnect(m_quitConnection);
    {
        std::lock_guard guard(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_microWatchdog.joinable())
        m_microWatchdog.join();
}

HangMonitor &HangMonitor::shared()
{
    // Never destroyed: the watchdogs run until the process ends.
    static HangMonitor *const monitor = new HangMonitor(2.0, 0.06);
    return *monitor;
}

void HangMonitor::start()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        qFatal("HangMonitor::start must run on the GUI thread");
    if (m_started)
        return;
    m_started = true;
    m_mainThread = pthread_self();

    qCWarning(lcHang, "hang monitor armed (threshold %.1fs, micro %.0fms)", threshold, microThreshold * 1000);

    installSampler();
    // Probes queued after the event loop has ended are never answered: stop watching then rather than
    // report the shutdown as a hang.
    m_quitConnection = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] {
        std::lock_guard guard(m_stopMutex);
        m_stopping = true;
        m_stopSignal.notify_all();
    });
    m_watchdog = std::thread([this] {
        nameCurrentThread("qs-hangmonitor", lcHang);
        loop();
    });
    m_microWatchdog = std::thread([this] {
        nameCurrentThread("qs-hangmicro", lcHang);
        microLoop();
    });
}

bool HangMonitor::sleepFor(double seconds)
{
    std::unique_lock lock(m_stopMutex);
    m_stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stopping.load(); });
    return !m_stopping;
}

bool HangMonitor::waitForAnswer(Probe &probe)
{
    // In slices, so that a monitor being destroyed is not held up by a GUI thread that never answers.
    while (!probe.answeredWithin(0.05)) {
        if (m_stopping)
            return false;
    }
    return true;
}

void HangMonitor::watch(double limit, double rest, const std::function<bool(Probe &)> &onStall)
{
    while (!m_stopping) {
        Probe probe;
        // Without an application object there is no GUI thread to probe: rest and try again.
        if (probe.send() && !probe.answeredWithin(limit) && !onStall(probe))
            return;
        if (!sleepFor(rest))
            return;
    }
}

void HangMonitor::loop()
{
    watch(threshold, restBetweenProbes, [this](Probe &probe) {
        const QDateTime detected = Clock::shared().now();
        // Logged and written while the GUI thread is still stuck.
        reportHang(captureBacktrace(m_mainThread, maxFrames));
        if (!waitForAnswer(probe))
            return false;
        const double stalled = detected.msecsTo(Clock::shared().now()) / 1000.0 + threshold;
        qCCritical(lcHang, "main thread recovered after %.1fs stall", stalled);
        return true;
    });
}

void HangMonitor::microLoop()
{
    const double thresholdMs = microThreshold * 1000;
    watch(microThreshold, microRest, [this, thresholdMs](Probe &probe) {
        const qint64 t0 = Clock::shared().monotonicMs();
        const Stack stack = captureBacktrace(m_mainThread, microMaxFrames);
        if (!waitForAnswer(probe))
            return false;
        const double stallMs = double(Clock::shared().monotonicMs() - t0) + thresholdMs;

        const auto frames = resolve(stack);
        const QString signature = MicroHangAggregator::signature(frames);
        bool writeStack = false;
        {
            std::lock_guard guard(microLock);
            writeStack = micro.ingest(signature, stallMs);
        }
        PerfTrace::shared().record(QLatin1String("main.microhang"), stallMs, thresholdMs);
        if (writeStack)
            writeMicroStack(signature, frames, stallMs);
        return true;
    });
}

QStringList HangMonitor::takeMicroHangWindow()
{
    std::lock_guard guard(microLock);
    const QStringList lines = micro.reportLines(microThreshold * 1000);
    micro.resetWindow();
    return lines;
}

int HangMonitor::walkFramePointers(std::uint64_t ip, std::uint64_t fp, int maxFrames, MemoryReader read,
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

HangMonitor::Stack HangMonitor::captureBacktrace(pthread_t thread, int maxFrames)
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

QString HangMonitor::demangle(const QString &name)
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

namespace {

struct Lookup
{
    bool found = false;
    QString image = QStringLiteral("?");
    QString rawSymbol = QStringLiteral("?");
    std::uint64_t offset = 0;
};

Lookup lookUp(std::uint64_t address)
{
    Lookup lookup;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(address), &info) == 0)
        return lookup;
    lookup.found = true;
    if (info.dli_fname && *info.dli_fname)
        lookup.image = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (info.dli_sname) {
        lookup.rawSymbol = QString::fromLatin1(info.dli_sname);
        const auto start = reinterpret_cast<std::uint64_t>(info.dli_saddr);
        lookup.offset = address >= start ? address - start : 0;
    } else {
        // No exported symbol: the offset into the image, which addr2line resolves offline.
        const auto base = reinterpret_cast<std::uint64_t>(info.dli_fbase);
        lookup.offset = address >= base ? address - base : 0;
    }
    return lookup;
}

} // namespace

QStringList HangMonitor::symbolicate(const Stack &stack)
{
    QStringList lines;
    lines.reserve(qsizetype(stack.size()));
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Lookup lookup = lookUp(stack[i]);
        const auto address = static_cast<unsigned long>(stack[i]);
        if (lookup.found) {
            lines.append(QString::asprintf("%2d  %-26s  0x%016lx  %s + %lu", int(i), qUtf8Printable(lookup.image),
                                           address, qUtf8Printable(lookup.rawSymbol),
                                           static_cast<unsigned long>(lookup.offset)));
        } else {
            lines.append(QString::asprintf("%2d  %-26s  0x%016lx  ?", int(i), "???", address));
        }
    }
    return lines;
}

QList<MicroHangAggregator::Frame> HangMonitor::resolve(const Stack &stack)
{
    QList<MicroHangAggregator::Frame> frames;
    frames.reserve(qsizetype(stack.size()));
    for (const std::uint64_t address : stack) {
        const Lookup lookup = lookUp(address);
        frames.append({lookup.image, lookup.found ? demangle(lookup.rawSymbol) : QStringLiteral("?")});
    }
    return frames;
}

QString HangMonitor::timestamp()
{
    return QLocale::c().toString(Clock::shared().now().toLocalTime(), QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
}

QString HangMonitor::reportText(const QStringList &symbols, const QString &stamp, double threshold)
{
    QString text = QStringLiteral("Quillstead — main-thread hang\n");
    text += paddedLabel("when:") + stamp + QLatin1Char('\n');
    text += paddedLabel("threshold:") + shortestDecimal(threshold) + QStringLiteral("s\n");
    text += paddedLabel("frames:") + QString::number(symbols.size()) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += symbols.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

QString HangMonitor::microStackBlock(const QString &stamp, const QString &signature,
                                     const QList<MicroHangAggregator::Frame> &frames, double stallMs)
{
    QStringList lines{QLatin1Char('[') + stamp + QStringLiteral("] ") + signature + QStringLiteral("  stall=")
                      + QString::number(qint64(stallMs)) + QStringLiteral("ms")};
    for (qsizetype i = 0; i < frames.size(); ++i) {
        lines.append(QString::asprintf("%2d  %-26s  %s", int(i), qUtf8Printable(frames[i].image),
                                       qUtf8Printable(frames[i].symbol)));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void HangMonitor::reportHang(const Stack &frames)
{
    const QStringList lines = symbolicate(frames);
    const QString stamp = timestamp();
    qCFault(lcHang, "MAIN THREAD HUNG > %.1fs — %ld frames captured", threshold, long(frames.size()));
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), reportedLines); ++i)
        qCCritical(lcHang, "%s", qUtf8Printable(lines[i]));
    writeReport(lines, stamp);
}

void HangMonitor::writeReport(const QStringList &symbols, const QString &stamp)
{
    const QString folder = AppPaths::logs();
    if (AppPaths::ensure(folder).isEmpty()) {
        qCCritical(lcHang, "failed to write hang report: %s", qUtf8Printable(QStringLiteral("cannot create ") + folder));
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("hang-") + stamp + QStringLiteral(".txt"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reportText(symbols, stamp, threshold).toUtf8()) < 0
        || !file.commit()) {
        qCCritical(lcHang, "failed to write hang report: %s", qUtf8Printable(file.errorString()));
        return;
    }
    qCCritical(lcHang, "hang report written: %s", qUtf8Printable(path));
}

void HangMonitor::writeMicroStack(const QString &signature, const QList<MicroHangAggregator::Frame> &frames,
                                  double stallMs)
{
    const QString folder = AppPaths::ensure(AppPaths::logs());
    if (folder.isEmpty())
        return;
    const QString stamp = timestamp();
    const QString path =
        QDir(folder).filePath(QStringLiteral("microhang-stacks-") + stamp.left(10) + QStringLiteral(".txt"));
    appendOrCreate(path, microStackBlock(stamp, signature, frames, stallMs).toUtf8());
}

} // namespace quillstead
