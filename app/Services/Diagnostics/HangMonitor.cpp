#include "app/Services/Diagnostics/HangMonitor.h"

#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"
#include "platform/Diagnostics/StackSampler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSemaphore>
#include <QThread>

namespace quillstead {

namespace {

constexpr int reportedLines = 16;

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

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void appendOrCreate(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnlyFile)) {
        file.setPermissions(ownerOnlyFile); // a log an earlier version made readable
        file.write(bytes);
    }
}

} // namespace

// ---- The GUI-thread probe ---------------------------------------------------------------------------

// A queued call to the GUI thread that releases the semaphore when it runs. It stays queued after a
// time-out, so the watchdog can go on waiting for the same answer.
struct HangMonitor::Probe
{
    std::shared_ptr<QSemaphore> answered = std::make_shared<QSemaphore>(0);

    bool send(QObject *receiver)
    {
        return QMetaObject::invokeMethod(
            receiver, [answered = answered] { answered->release(); }, Qt::QueuedConnection);
    }
};

// Lives on the GUI thread: receives the probes, and tells the monitor when the thread goes to sleep in
// its event loop and when it has work again.
class HangMonitor::Activity final : public QObject
{
public:
    explicit Activity(HangMonitor &monitor)
        : m_monitor(monitor)
    {
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_monitor.guiGoingToSleep(); });
    }

protected:
    // Work reaches the thread as events. The dispatcher's own awake signal is no help: the glib
    // dispatcher sends it only after it has dispatched what woke the thread. A probe is no work, or the
    // two watchdogs would keep each other, and the thread, awake.
    bool eventFilter(QObject *receiver, QEvent *) override
    {
        if (receiver != this && m_monitor.m_guiAsleep.load(std::memory_order_relaxed))
            m_monitor.guiBusy();
        return false;
    }

private:
    HangMonitor &m_monitor;
};

HangMonitor::HangMonitor(double threshold, double microThreshold)
    : m_threshold(threshold)
    , m_microThreshold(microThreshold)
{
}

HangMonitor::~HangMonitor()
{
    QObject::disconnect(m_quitConnection);
    stop();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_microWatchdog.joinable())
        m_microWatchdog.join();
}

HangMonitor &HangMonitor::shared()
{
    return SharedInstance<HangMonitor>::get();
}

HangMonitor *HangMonitor::makeDefault()
{
    return new HangMonitor(2.0, 0.06); // never destroyed: the watchdogs run until the process ends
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

    qCWarning(Log::hang, "hang monitor armed (threshold %.1fs, micro %.0fms)", m_threshold, m_microThreshold * 1000);

    StackSampler::prepare();
    // Probes queued after the event loop has ended are never answered: stop watching then rather than
    // report the shutdown as a hang.
    m_quitConnection = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] { stop(); });
    m_activity = std::make_unique<Activity>(*this);
    m_watchdog = std::thread([this] {
        nameCurrentThread("qs-hangmonitor", Log::hang);
        loop();
    });
    m_microWatchdog = std::thread([this] {
        nameCurrentThread("qs-hangmicro", Log::hang);
        microLoop();
    });
}

void HangMonitor::stop()
{
    {
        std::lock_guard guard(m_stateMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_guiWoke.notify_all();
}

void HangMonitor::guiGoingToSleep()
{
    std::lock_guard guard(m_stateMutex);
    m_guiAsleep.store(true, std::memory_order_relaxed);
}

void HangMonitor::guiBusy()
{
    {
        std::lock_guard guard(m_stateMutex);
        m_guiAsleep.store(false, std::memory_order_relaxed);
    }
    m_guiWoke.notify_all();
}

bool HangMonitor::waitUntilGuiBusy()
{
    std::unique_lock lock(m_stateMutex);
    m_guiWoke.wait(lock, [this] { return m_stopping || !m_guiAsleep.load(std::memory_order_relaxed); });
    return !m_stopping;
}

// Under the lock the GUI thread takes to go to sleep: a probe is either queued before it sleeps, and
// answered before it does, or not sent at all. It never wakes a sleeping thread.
bool HangMonitor::sendUnlessAsleep(Probe &probe)
{
    std::lock_guard guard(m_stateMutex);
    return !m_guiAsleep.load(std::memory_order_relaxed) && probe.send(m_activity.get());
}

bool HangMonitor::sleepFor(double seconds)
{
    std::unique_lock lock(m_stateMutex);
    m_stopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stopping.load(); });
    return !m_stopping;
}

HangMonitor::Answer HangMonitor::awaitAnswer(Probe &probe, std::optional<double> limit)
{
    QDeadlineTimer deadline = limit ? QDeadlineTimer(qint64(*limit * 1000)) : QDeadlineTimer(QDeadlineTimer::Forever);
    // In slices, so that a monitor being stopped is not held up by a GUI thread that does not answer,
    // nor reports the stop as a stall.
    constexpr qint64 sliceMs = 50;
    for (;;) {
        const qint64 left = deadline.remainingTime(); // -1: without a limit
        if (probe.answered->tryAcquire(1, int(left < 0 ? sliceMs : std::min(left, sliceMs))))
            return Answer::inTime;
        if (m_stopping)
            return Answer::stopping;
        if (deadline.hasExpired())
            return Answer::late;
    }
}

void HangMonitor::watch(double limit, double rest, const std::function<bool(Probe &)> &onStall)
{
    while (waitUntilGuiBusy()) {
        Probe probe;
        // Not sent when the GUI thread went to sleep meanwhile: rest, then wait for it again.
        if (sendUnlessAsleep(probe)) {
            const Answer answer = awaitAnswer(probe, limit);
            if (answer == Answer::stopping || (answer == Answer::late && !onStall(probe)))
                return;
        }
        if (!sleepFor(rest))
            return;
    }
}

void HangMonitor::loop()
{
    watch(m_threshold, m_restBetweenProbes, [this](Probe &probe) {
        const QDateTime detected = Clock::shared().now();
        // Logged and written while the GUI thread is still stuck.
        reportHang(StackSampler::capture(m_mainThread, m_maxFrames));
        if (awaitAnswer(probe, std::nullopt) != Answer::inTime)
            return false;
        const double stalled = detected.msecsTo(Clock::shared().now()) / 1000.0 + m_threshold;
        qCCritical(Log::hang, "main thread recovered after %.1fs stall", stalled);
        return true;
    });
}

void HangMonitor::microLoop()
{
    const double thresholdMs = m_microThreshold * 1000;
    watch(m_microThreshold, m_microRest, [this, thresholdMs](Probe &probe) {
        const qint64 t0 = Clock::shared().monotonicMs();
        const Stack stack = StackSampler::capture(m_mainThread, m_microMaxFrames);
        if (awaitAnswer(probe, std::nullopt) != Answer::inTime)
            return false;
        const double stallMs = double(Clock::shared().monotonicMs() - t0) + thresholdMs;

        const auto frames = resolve(stack);
        const QString signature = MicroHangAggregator::signature(frames);
        bool writeStack = false;
        {
            std::lock_guard guard(m_microLock);
            writeStack = m_micro.ingest(signature, stallMs);
        }
        PerfTrace::shared().record(QLatin1String("main.microhang"), stallMs, thresholdMs);
        if (writeStack)
            writeMicroStack(signature, frames, stallMs);
        return true;
    });
}

MicroHangAggregator HangMonitor::microHangs() const
{
    std::lock_guard guard(m_microLock);
    return m_micro;
}

QStringList HangMonitor::takeMicroHangWindow()
{
    std::lock_guard guard(m_microLock);
    const QStringList lines = m_micro.reportLines(m_microThreshold * 1000);
    m_micro.resetWindow();
    return lines;
}

QStringList HangMonitor::symbolicate(const Stack &stack)
{
    QStringList lines;
    lines.reserve(qsizetype(stack.size()));
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const StackSampler::Symbol lookup = StackSampler::lookUp(stack[i]);
        const auto address = static_cast<unsigned long>(stack[i]);
        if (lookup.found) {
            lines.append(QString::asprintf("%2d  %-26s  0x%016lx  %s + %lu", int(i), qUtf8Printable(lookup.image),
                                           address, qUtf8Printable(lookup.rawSymbol),
                                           static_cast<unsigned long>(lookup.offset)));
        } else {
            lines.append(QString::asprintf("%2d  %-26s  0x%016lx  ?", int(i), "???", address));
        }
    }
    StackSampler::releaseSymbolTable();
    return lines;
}

QList<MicroHangAggregator::Frame> HangMonitor::resolve(const Stack &stack)
{
    QList<MicroHangAggregator::Frame> frames;
    frames.reserve(qsizetype(stack.size()));
    for (const std::uint64_t address : stack) {
        const StackSampler::Symbol lookup = StackSampler::lookUp(address);
        frames.append({lookup.image, lookup.found ? StackSampler::demangle(lookup.rawSymbol) : QStringLiteral("?")});
    }
    StackSampler::releaseSymbolTable();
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
    qCFault(Log::hang, "MAIN THREAD HUNG > %.1fs — %ld frames captured", m_threshold, long(frames.size()));
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), reportedLines); ++i)
        qCCritical(Log::hang, "%s", qUtf8Printable(lines[i]));
    writeReport(lines, stamp);
}

void HangMonitor::writeReport(const QStringList &symbols, const QString &stamp)
{
    const QString folder = AppPaths::logs();
    if (AppPaths::ensure(folder).isEmpty()) {
        qCCritical(Log::hang, "failed to write hang report: %s",
                   qUtf8Printable(QStringLiteral("cannot create ") + folder));
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("hang-") + stamp + QStringLiteral(".txt"));
    if (const auto failure = AtomicFile::writePrivate(path, reportText(symbols, stamp, m_threshold).toUtf8())) {
        qCCritical(Log::hang, "failed to write hang report: %s", qUtf8Printable(*failure));
        return;
    }
    qCCritical(Log::hang, "hang report written: %s", qUtf8Printable(path));
}

void HangMonitor::writeMicroStack(const QString &signature, const QList<MicroHangAggregator::Frame> &frames,
                                  double stallMs)
{
    const QString folder = AppPaths::ensure(AppPaths::logs());
    if (folder.isEmpty())
        return;
    const QString stamp = timestamp();
    const QString path
        = QDir(folder).filePath(QStringLiteral("microhang-stacks-") + stamp.left(10) + QStringLiteral(".txt"));
    appendOrCreate(path, microStackBlock(stamp, signature, frames, stallMs).toUtf8());
}

} // namespace quillstead
