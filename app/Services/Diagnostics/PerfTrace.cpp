/*
 * Collects durations and event counts per named site in a shared, mutex-guarded aggregator and
 * periodically writes them out as a summary. Measurements arrive through recordElapsed() and plain
 * events through tick() or mark(), from whichever thread they happen on. flush() swaps the
 * collected map out, formats it, adds the lines of an optional provider and sends the result to
 * the log and the day's file. Flusher repeats this on a thread of its own, and its state is
 * handled there so that it needs no lock.
 */
#include "app/Services/Diagnostics/PerfTrace.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace quillstead {

namespace PerfTrace {

namespace {

// Durations come from the steady clock, since a wall clock that is set back would yield negative
// times.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void appendToFile(const QDateTime &now, const QString &header, const QStringList &lines)
{
    AppPaths::ensure(AppPaths::logs());
    QFile file(filePath(now));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions given to open() apply to a file it creates; one that already exists keeps
    // its own until the call below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return;                     // the summary is still in the log
    file.setPermissions(ownerOnly); // a log an earlier version made readable
    file.write(fileBlock(now, header, lines).toUtf8());
}

} // namespace

detail::UptimeSource detail::uptimeNs = steadyNs;

void detail::finishMeasurement(QLatin1String site, double budgetMs, qint64 startNs)
{
    // Nanoseconds to milliseconds: a difference of 2,500,000 becomes 2.5.
    recordElapsed(site, double(uptimeNs() - startNs) / 1'000'000.0, budgetMs);
}

void recordElapsed(QLatin1String site, double elapsedMs, double budgetMs)
{
    shared().record(site, elapsedMs, budgetMs);
    // With a budget of 20 ms, a run of 30 ms just counts as over budget, while one above 80 ms is
    // also logged at once. The logging happens after record() has released the aggregator's lock.
    // The site is printed with an explicit length because a QLatin1String need not end in a null
    // byte.
    if (elapsedMs > 4 * budgetMs)
        qCWarning(Log::perf, "slow %.*s %.1fms (budget %.0fms)", int(site.size()), site.data(), elapsedMs, budgetMs);
}

Aggregator &shared()
{
    return SharedInstance<Aggregator>::get();
}

Aggregator *Aggregator::makeDefault()
{
    return new Aggregator(Clock::shared().now());
}

Aggregator::Aggregator(QDateTime intervalStart)
    : m_intervalStart(std::move(intervalStart))
{
}

// Looks the site up without allocating; a new site's name is copied once.
SiteStats &Aggregator::entry(QLatin1String site)
{
    // The probe borrows the caller's characters, which is fine for a lookup but not for a stored
    // key: the map may outlive them. The insertion below therefore makes a real copy. The returned
    // reference points into the map, so callers keep m_lock for as long as they use it.
    const QByteArray probe = QByteArray::fromRawData(site.data(), site.size());
    if (auto it = m_sites.find(probe); it != m_sites.end())
        return it.value();
    return m_sites[QByteArray(site.data(), site.size())];
}

void Aggregator::record(QLatin1String site, double ms, double budgetMs)
{
    std::lock_guard guard(m_lock);
    SiteStats &stats = entry(site);
    stats.count += 1;
    if (ms > budgetMs)
        stats.overBudget += 1;
    stats.maxMs = std::max(stats.maxMs, ms);
    stats.totalMs += ms;
}

void Aggregator::tick(QLatin1String site)
{
    std::lock_guard guard(m_lock);
    // The times stay at zero, which is how formatLines() recognises a site that has just been
    // counted.
    entry(site).count += 1;
}

void Aggregator::tick(const QString &site)
{
    // Named so that the bytes live until the other overload returns; the view passed on does not
    // own them.
    const QByteArray name = site.toLatin1();
    tick(QLatin1String(name));
}

Aggregator::Snapshot Aggregator::snapshotAndReset(const QDateTime &now)
{
    QHash<QByteArray, SiteStats> sites;
    Snapshot snapshot;
    {
        std::lock_guard guard(m_lock);
        // Swapping keeps the lock short: the keys are converted to QString after it is released,
        // while other threads already record into the new window.
        sites.swap(m_sites);
        m_sites.reserve(sites.size()); // the next window likely sees the same sites
        snapshot.seconds = m_intervalStart.msecsTo(now) / 1000.0;
        // The old start is read first, then replaced by the same instant, so windows join without
        // a gap or overlap.
        m_intervalStart = now;
    }
    for (auto it = sites.constBegin(); it != sites.constEnd(); ++it)
        snapshot.stats.insert(QString::fromLatin1(it.key()), it.value());
    return snapshot;
}

QList<std::pair<QString, SiteStats>> Aggregator::ranked(const SiteMap &stats)
{
    QList<std::pair<QString, SiteStats>> pairs;
    pairs.reserve(stats.size());
    for (auto it = stats.constBegin(); it != stats.constEnd(); ++it)
        pairs.append({it.key(), it.value()});
    // Sites without times all have a total of zero, so they follow the timed ones, ordered by
    // count. The name settles the remaining ties, as hash order is arbitrary.
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        if (a.second.totalMs != b.second.totalMs)
            return a.second.totalMs > b.second.totalMs;
        if (a.second.count != b.second.count)
            return a.second.count > b.second.count;
        return a.first < b.first;
    });
    return pairs;
}

QStringList Aggregator::formatLines(const SiteMap &stats, double seconds)
{
    QStringList lines;
    if (stats.isEmpty())
        return lines;
    // Two snapshots can share a millisecond, and the wall clock can be set back, so the length may
    // be zero or negative; the floor keeps the rates finite and positive.
    const double secs = std::max(seconds, 0.001);
    for (const auto &[site, s] : ranked(stats)) {
        const QByteArray name = site.toUtf8();
        const double rate = s.count / secs;
        // A site with 30 calls totalling 600 ms in a 60 s window reads "n=30 (0.5/s) total=600ms
        // avg=20.00ms", followed by its maximum and over-budget count. Without any time those
        // fields would be noise, so the short form is used.
        if (s.totalMs != 0 || s.maxMs != 0) {
            const double average = s.count == 0 ? 0 : s.totalMs / s.count;
            lines.append(QString::asprintf("%s n=%d (%.1f/s) total=%.0fms avg=%.2fms max=%.1fms over=%d",
                                           name.constData(), s.count, rate, s.totalMs, average, s.maxMs, s.overBudget));
        } else {
            lines.append(QString::asprintf("%s n=%d (%.1f/s)", name.constData(), s.count, rate));
        }
    }
    return lines;
}

void mark(const char *name)
{
    qCWarning(Log::perf, "mark %s", name);
    shared().tick(QStringLiteral("mark.") + QLatin1String(name));
}

QString filePath(const QDateTime &now)
{
    // The day changes at midnight UTC, so a flush at 23:30 local time two hours behind UTC already
    // goes to the next day's file.
    const QString day = now.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
    return QDir(AppPaths::logs()).filePath(QStringLiteral("perf-") + day + QStringLiteral(".txt"));
}

QString fileBlock(const QDateTime &now, const QString &header, const QStringList &lines)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    QStringList block{QLatin1Char('[') + stamp + QStringLiteral("] ") + header};
    for (const QString &line : lines)
        block.append(QStringLiteral("  ") + line);
    // The closing newline lets the next appended block start on a line of its own.
    return block.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void flush(const ExtraLines &extra)
{
    const QDateTime now = Clock::shared().now();
    // One instant serves as window end, file day and stamp. The snapshot has released the
    // aggregator's lock before the provider runs, so a provider that takes another lock cannot
    // deadlock with it.
    const auto [stats, seconds] = shared().snapshotAndReset(now);
    QStringList lines = Aggregator::formatLines(stats, seconds);
    if (extra)
        lines.append(extra());
    // Nothing is written for an idle window, but the snapshot has still begun a new one. Provider
    // lines alone are enough for a summary, which then says sites=0.
    if (lines.isEmpty())
        return;
    const QString header = QString::asprintf("summary window=%.0fs sites=%d", seconds, int(stats.size()));
    qCWarning(Log::perf, "%s", qUtf8Printable(header));
    for (const QString &line : lines)
        qCWarning(Log::perf, "  %s", qUtf8Printable(line));
    appendToFile(now, header, lines);
}

// Everything here is touched only on the flush thread, except the thread object itself.
struct Flusher::State
{
    std::chrono::milliseconds interval;
    QThread thread;
    QObject *worker = nullptr; // lives on `thread`
    bool flushing = false;
    ExtraLines extra;

    void scheduleNext()
    {
        // A single shot, armed again after the flush, so slow flushes cannot pile up; the first
        // comes one full interval after the start. The worker as context makes the callback run on
        // its thread.
        QTimer::singleShot(interval, worker, [this] {
            flush(extra);
            scheduleNext();
        });
    }
};

Flusher::Flusher(std::chrono::milliseconds interval)
    : m_state(std::make_unique<State>())
{
    m_state->interval = interval;
    m_state->thread.setObjectName(QStringLiteral("qs-perftrace")); // the system keeps 15 bytes of a thread name
    // Has no parent, because Qt refuses to move an object with a parent to another thread.
    m_state->worker = new QObject;
    m_state->worker->moveToThread(&m_state->thread);
    m_state->thread.start(QThread::LowPriority);
}

Flusher::~Flusher()
{
    // The order matters: a flush in progress finishes, the thread ends, and then the worker can be
    // deleted from here with no code still running on it. The unfinished window is not flushed.
    m_state->thread.quit();
    m_state->thread.wait();
    delete m_state->worker;
}

void Flusher::start(ExtraLines extra)
{
    State *state = m_state.get();
    // Posted to the worker's thread, so `flushing` and `extra` are touched there alone, and a
    // second start finds the flag already set.
    QMetaObject::invokeMethod(
        state->worker,
        [state, extra = std::move(extra)] {
            if (state->flushing)
                return;
            state->flushing = true;
            state->extra = extra;
            state->scheduleNext();
        },
        Qt::QueuedConnection);
}

void startFlushing(ExtraLines extra)
{
    // Runs until the process ends: never destroyed.
    static Flusher *const flusher = new Flusher;
    flusher->start(std::move(extra));
}

} // namespace PerfTrace
} // namespace quillstead
