#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

namespace quillstead {

// Timing of named hot operations and counts of named events, summarised once a minute into the log
// and a daily file "perf-<UTC day>.txt" in the logs folder:
//     auto rows = PerfTrace::measure("ChatStore.listMessages", 20, [&] { return store.list(id); });
namespace PerfTrace {

struct SiteStats
{
    int count = 0;
    double totalMs = 0; // 0 for pure counts
    double maxMs = 0;   // 0 for pure counts
    int overBudget = 0; // measurements longer than their budget

    bool operator==(const SiteStats &) const = default;
};

using SiteMap = QHash<QString, SiteStats>;

// The statistics of the current window, per site. Every access holds `m_lock` for a few map
// operations only; it is never held together with the hang monitor's micro-hang lock.
class Aggregator
{
public:
    explicit Aggregator(QDateTime intervalStart);
    // Starts its interval at the shared clock's now.
    static Aggregator *makeDefault();

    void record(QLatin1String site, double ms, double budgetMs);
    void tick(QLatin1String site);
    void tick(const QString &site);

    struct Snapshot
    {
        SiteMap stats;
        double seconds = 0; // window length
    };
    // Ends the window at `now` and opens the next one.
    Snapshot snapshotAndReset(const QDateTime &now);

    // One line per site in report order; none for an empty map. Rates use at least 0.001 s.
    static QStringList formatLines(const SiteMap &stats, double seconds);
    // By total time, then count (both descending), then site name.
    static QList<std::pair<QString, SiteStats>> ranked(const SiteMap &stats);

private:
    SiteStats &entry(QLatin1String site);

    std::mutex m_lock;
    QHash<QByteArray, SiteStats> m_sites; // Latin-1 site names

    QDateTime m_intervalStart;
};

using ExtraLines = std::function<QStringList()>;

// The process's aggregator, created on first use.
Aggregator &shared();

namespace detail {
// Monotonic nanoseconds; replaceable so tests can make a body take a chosen time.
using UptimeSource = qint64 (*)();
extern UptimeSource uptimeNs;
void finishMeasurement(QLatin1String site, double budgetMs, qint64 startNs);
} // namespace detail

// Runs `body` on the caller's thread and records its duration under `site`, also when it throws.
// Logs a "slow" line when it took more than four times the budget.
template <std::size_t N, typename Body>
decltype(auto) measure(const char (&site)[N], double budgetMs, Body &&body)
{
    struct Finish
    {
        QLatin1String site;
        double budgetMs;
        qint64 startNs;
        ~Finish() { detail::finishMeasurement(site, budgetMs, startNs); }
    } finish{QLatin1String(site, qsizetype(N - 1)), budgetMs, detail::uptimeNs()};
    return std::forward<Body>(body)();
}

// Records a duration measured elsewhere (the sink of core's TimingHook), with the same "slow" line.
void recordElapsed(QLatin1String site, double elapsedMs, double budgetMs);

// Logs the event and counts it as site "mark.<name>".
void mark(const char *name);

// Starts the once-a-minute flush on its own thread ("com.quillstead.perftrace"). Further calls do
// nothing; the first provider is the one used. `extra` runs on the flush thread.
void startFlushing(ExtraLines extra = {});
// One flush: ends the window, logs the summary and appends it to the day's file.
void flush(const ExtraLines &extra);
// The block appended to the performance file ("[stamp] header", then each line indented by two).
QString fileBlock(const QDateTime &now, const QString &header, const QStringList &lines);
// "perf-<UTC day>.txt" under the logs folder.
QString filePath(const QDateTime &now);

// The flusher: a thread of its own that flushes every `interval`, rescheduling itself after each
// flush. The process's one runs for the life of the process; tests build their own.
class Flusher
{
public:
    explicit Flusher(std::chrono::milliseconds interval = std::chrono::seconds(60));
    ~Flusher();
    Flusher(const Flusher &) = delete;
    Flusher &operator=(const Flusher &) = delete;

    // Ignores a repeated start.
    void start(ExtraLines extra);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace PerfTrace
} // namespace quillstead
