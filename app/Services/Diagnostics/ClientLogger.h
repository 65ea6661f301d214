#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/ClientLogEvents.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

#include <optional>
#include <utility>

namespace quillstead {

// The application's client log: a queue of capped events kept in memory and on disk, fed by
// record(), by the abnormal end of the previous launch, and by harvests of hang reports, crash
// reports and the application's own error and fault log entries; uploaded in batches to
// "/v1/client-logs" while signed in and, for a few areas, to "/v1/client-logs/anon" while not.
// Lives on the main thread. Time comes from the shared Clock.
class ClientLogger : public QObject
{
    Q_OBJECT
public:
    // Reads the queue file left by earlier launches, off the GUI thread: their events join the queue
    // ahead of any recorded meanwhile.
    explicit ClientLogger(QObject *parent = nullptr);
    ~ClientLogger() override;

    static ClientLogger &shared();

    // The start work runs on the first call only.
    void start();
    // Queues an event, writes the queue file and schedules a delayed flush. Never fails.
    void record(const QString &area, const QString &event,
                const std::optional<ClientLogContext> &context = std::nullopt);

    // Uploads what may go now. Single-flight: a call while a flush runs makes that flush go round
    // once more instead of taking the same batch a second time.
    QCoro::Task<void> flush();

    // Harvests (each report becomes events once; see ClientLoggerHarvest.cpp). The reports are read
    // off the GUI thread; each ends once its events are queued.
    QCoro::Task<void> harvestHangReports();
    QCoro::Task<void> harvestCrashReports();
    QCoro::Task<void> harvestOSLog();
    // Events for the application's error and fault entries later than `since` (any thread).
    static QList<ClientLogEvent> readOSLogErrors(const QDateTime &since);

    // Termination: marks this launch's marker clean and writes the queue file, and waits for both.
    void markCleanExit();
    // Asks for the queue file to be written; the write happens off the GUI thread, in order.
    void persistQueue();
    // Blocks until the queue file and the start's file work have come back into the queue and every
    // state-file write asked for so far is on disk (termination, tests).
    void waitForFileWork();

    std::optional<QUrl> endpointURL() const;

    static QString stateDir();
    static QString osVersion();
    static QString installId();
    static QString hangReportsDir();
    static QString diagnosticReportsDir();

    static inline const QString queueFileName = QStringLiteral("client-log-queue.json");
    static inline const QString sessionFileName = QStringLiteral("client-log-session.json");
    static inline const QString hangsSeenFileName = QStringLiteral("client-log-hangs-seen.json");
    static inline const QString crashesSeenFileName = QStringLiteral("client-log-crashes-seen.json");
    static inline const QString installIdKey = QStringLiteral("quillstead.client.install_id");

    const QString &sessionId() const { return m_sessionId; }
    const ClientLogQueue &queue() const { return m_queue; }
    const ClientLogBackoff &backoff() const { return m_backoff; }
    bool isStarted() const { return m_started; }
    bool hasPendingDelayedFlush() const { return m_delayedFlushPending; }

private:
    enum class Outcome { accepted, rejected, failed };

    QCoro::Task<void> flushOnce();
    QCoro::Task<void> flushAnon();
    QCoro::Task<bool> post(QList<ClientLogEvent> batch);
    QCoro::Task<bool> postAnon(QList<ClientLogEvent> batch);
    QCoro::Task<Outcome> upload(QString path, QByteArray body, bool anonymous);
    QByteArray payload(const QList<ClientLogEvent> &batch, bool anonymous) const;
    void dropSent(const QList<ClientLogEvent> &batch);
    void scheduleDebouncedFlush();
    static QCoro::Task<void> runLoop(QPointer<ClientLogger> self, CancellationToken token);
    static QCoro::Task<void> runDelayedFlush(QPointer<ClientLogger> self, CancellationToken token);
    // The events of one harvest; `tookAny` also when every report taken was skipped.
    struct Harvest
    {
        QList<ClientLogEvent> events;
        bool tookAny = false;
    };
    // Any thread: they read only the report folders and write only their seen files.
    static Harvest collectHangReports(const QDateTime &now);
    static Harvest collectCrashReports(const QDateTime &now);
    void appendHarvest(const Harvest &harvest);
    static QCoro::Task<void> harvestOffThread(QPointer<ClientLogger> self, Harvest (*collect)(const QDateTime &));
    bool takeStoredQueue();
    bool takeStartResult();
    // A value handed from one thread to another.
    template <typename T>
    struct Handover
    {
        QMutex lock;
        std::optional<T> value;
        // True when nothing was waiting to be taken.
        bool put(T next)
        {
            QMutexLocker locker(&lock);
            const bool wasEmpty = !value;
            value = std::move(next);
            return wasEmpty;
        }
        std::optional<T> take()
        {
            QMutexLocker locker(&lock);
            return std::exchange(value, std::nullopt);
        }
    };
    static void writeMarker(const ClientLogSessionMarker &marker);
    static QSet<QString> readSeen(const QString &fileName);
    static void writeSeenHangReports(const QSet<QString> &names);
    static void writeSeenCrashReports(const QSet<QString> &names);

    const QString m_sessionId;
    ClientLogQueue m_queue;
    ClientLogBackoff m_backoff;
    bool m_started = false;
    bool m_delayedFlushPending = false;
    bool m_flushing = false;
    bool m_flushAgain = false;
    QDateTime m_lastHarvestAt;
    CancellationSource m_lifetime; // cancelled on destruction: ends the loop, the delayed flush and open uploads
    Handover<ClientLogQueue> m_storedQueue; // the queue file as read, joined on the GUI thread
    bool m_queueRead = false;               // until then the queue file is not written
    bool m_persistWhenRead = false;
    Completion<bool> m_queueReadDone;
    Handover<QList<ClientLogEvent>> m_startEvents; // read by the start's file work, queued on the GUI thread
    Handover<QByteArray> m_queueWrite;             // the newest queue text not yet written: a burst is one write
    // One thread: the state files are written in the order asked for, never on the GUI thread,
    // where a disk flush stalls the window.
    QThreadPool m_fileWork;
};

} // namespace quillstead
