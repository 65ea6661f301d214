/*
 * Keeps a bounded in-memory log fed by Qt's message handler. Once installed, storeMessage turns
 * each non-debug message into an entry of the shared store and then passes the message on to the
 * handler it replaced. One mutex guards the handler's installation, while each store has its own
 * for its entries.
 */
#include "core/Services/Diagnostics/LogStore.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <atomic>
#include <limits>

namespace quillstead {

namespace {

std::mutex g_handlerMutex;
bool g_installed = false;
// Atomic because storeMessage reads it on whatever thread logs, without taking g_handlerMutex.
std::atomic<QtMessageHandler> g_previous{nullptr};

void storeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages skip the store but are still forwarded below.
    if (type != QtDebugMsg) {
        const LogNames::Parts name = LogNames::split(context.category);
        // Only a critical message can be raised by an open fault scope; a warning inside one stays
        // a notice.
        const LogLevel level
            = type == QtCriticalMsg && FaultLevelScope::isActive() ? LogLevel::Fault : logLevelFor(type);
        LogStore::shared().append({Clock::shared().now(), level, name.subsystem, name.category, message});
    }
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}

} // namespace

LogLevel logLevelFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Debug;
    case QtInfoMsg:
        return LogLevel::Info;
    case QtWarningMsg:
        return LogLevel::Notice;
    case QtCriticalMsg:
        return LogLevel::Error;
    case QtFatalMsg:
        return LogLevel::Fault;
    }
    // Reached only for a value outside the enumerators.
    return LogLevel::Notice;
}

// A capacity of zero or less becomes 1, so the newest entry is always kept.
LogStore::LogStore(qsizetype capacity)
    : m_capacity(qMax<qsizetype>(1, capacity))
{
}

LogStore &LogStore::shared()
{
    return SharedInstance<LogStore>::get();
}

void LogStore::append(LogEntry entry)
{
    if (entry.level == LogLevel::Debug)
        return;
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
    // With capacity 3 and entries A, B, C, appending D drops A.
    while (qsizetype(m_entries.size()) > m_capacity)
        m_entries.pop_front();
}

QList<LogEntry> LogStore::entries(const QDateTime &from, const QString &subsystem) const
{
    QList<LogEntry> found;
    // An invalid date means no lower bound: the smallest value lets every entry through.
    const qint64 fromMs = from.isValid() ? from.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    std::lock_guard lock(m_mutex);
    for (const LogEntry &entry : m_entries) {
        if (entry.subsystem == subsystem && entry.date.toMSecsSinceEpoch() >= fromMs)
            found.append(entry);
    }
    return found;
}

void LogStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

void LogStore::installMessageHandler()
{
    std::lock_guard lock(g_handlerMutex);
    // A second installation would record storeMessage as its own predecessor, and forwarding would
    // then recurse without end.
    if (g_installed)
        return;
    // Qt answers with its default handler when none was installed, so chaining always prints.
    g_previous.store(qInstallMessageHandler(storeMessage));
    g_installed = true;
}

void LogStore::removeMessageHandler()
{
    std::lock_guard lock(g_handlerMutex);
    if (!g_installed)
        return;
    qInstallMessageHandler(g_previous.load());
    g_previous.store(nullptr);
    g_installed = false;
}

} // namespace quillstead
