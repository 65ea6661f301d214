#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <mutex>

namespace quillstead {

// Levels of a log entry. Qt's message types map onto them: qDebug -> debug, qInfo -> info,
// qWarning -> notice (the default level: worth keeping, not a failure report), qCritical -> error,
// qFatal -> fault, and qCFault (Logger.h), which does not abort, -> fault. Only error and fault entries of the application's subsystem leave the machine.
enum class LogLevel { Debug, Info, Notice, Error, Fault };

LogLevel logLevelFor(QtMsgType type);

struct LogEntry
{
    QDateTime date;
    LogLevel level = LogLevel::Info;
    QString subsystem;
    QString category;
    QString message; // composed (arguments already substituted)
};

// This run's log entries, kept in memory so the client logger can read the application's own
// error and fault entries back. Fed by a Qt message handler; safe to use from any thread.
// Debug entries are never kept: that is the level at which private values may be logged.
// The store is bounded: past its capacity the oldest entries are dropped.
class LogStore
{
public:
    static constexpr qsizetype defaultCapacity = 10000;

    explicit LogStore(qsizetype capacity = defaultCapacity);

    static LogStore &shared();

    // Debug entries are ignored.
    void append(LogEntry entry);
    // Entries dated at or after `from` whose subsystem equals `subsystem`, oldest first.
    QList<LogEntry> entries(const QDateTime &from, const QString &subsystem) const;
    void clear();

    // Routes every Qt message through the shared store (dated by the shared clock), then on to the
    // handler that was installed before, so output still reaches stderr. Idempotent.
    static void installMessageHandler();
    // Puts the previous handler back (tests).
    static void removeMessageHandler();

private:
    mutable std::mutex m_mutex;
    std::deque<LogEntry> m_entries;
    qsizetype m_capacity;
};

} // namespace quillstead
