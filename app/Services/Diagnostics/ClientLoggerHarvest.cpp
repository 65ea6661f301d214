// The client logger's harvests: hang reports, crash reports and the application's own error and
// fault log entries become client log events, each report once.
#include "app/Services/Diagnostics/ClientLogger.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/CrashReportFile.h"
#include "core/Services/Diagnostics/CrashReportSummary.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Diagnostics/CrashHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace quillstead {

namespace {

constexpr int kReportMaxEvent = 500;
constexpr qint64 kCrashMaxAgeMs = qint64(14) * 24 * 60 * 60 * 1000;

// Names of the folder in ascending string order; nothing when it cannot be listed.
std::optional<QStringList> listNames(const QString &path)
{
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable())
        return std::nullopt;
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

// The report as UTF-8 text, a long one cut to its head and tail; nothing when it cannot be read or
// is not valid UTF-8.
std::optional<QString> readUtf8(const QString &path)
{
    const std::optional<QByteArray> bytes = CrashReportFile::read(path);
    if (!bytes)
        return std::nullopt;
    return CrashReportFile::text(*bytes);
}

} // namespace

QString ClientLogger::hangReportsDir()
{
    return AppPaths::logs();
}

QString ClientLogger::diagnosticReportsDir()
{
    return QDir(AppPaths::logs()).filePath(QStringLiteral("DiagnosticReports"));
}

QCoro::Task<void> ClientLogger::harvestHangReports()
{
    return harvestOffThread(QPointer(this), &ClientLogger::collectHangReports);
}

QCoro::Task<void> ClientLogger::harvestCrashReports()
{
    return harvestOffThread(QPointer(this), &ClientLogger::collectCrashReports);
}

QCoro::Task<void> ClientLogger::harvestOffThread(QPointer<ClientLogger> self, Harvest (*collect)(const QDateTime &))
{
    // On the file-work thread, after the state writes asked for before, which the seen files are among.
    const QDateTime now = Clock::shared().now();
    Completion<Harvest> collected;
    self->m_fileWork.start([collected, collect, now] { collected.complete(collect(now)); });
    const Harvest harvest = co_await collected.wait();
    if (self)
        self->appendHarvest(harvest);
}

void ClientLogger::appendHarvest(const Harvest &harvest)
{
    if (!harvest.tookAny)
        return;
    for (const ClientLogEvent &event : harvest.events)
        m_queue.append(event);
    persistQueue();
}

ClientLogger::Harvest ClientLogger::collectHangReports(const QDateTime &now)
{
    Harvest harvest;
    const QString folder = hangReportsDir();
    const auto names = listNames(folder);
    if (!names)
        return harvest;
    QSet<QString> seen = readSeen(hangsSeenFileName);
    for (const QString &name : *names) {
        if (!name.startsWith(QLatin1String("hang-")) || !name.endsWith(QLatin1String(".txt")) || seen.contains(name))
            continue;
        seen.insert(name);
        harvest.tookAny = true;
        const QString text = readUtf8(QDir(folder).filePath(name)).value_or(QStringLiteral("(unreadable)"));
        for (const QString &chunk : ClientLogReport::chunks(name, text, kReportMaxEvent, ClientLogReport::maxChunks))
            harvest.events.append(ClientLogEvent::make(QStringLiteral("hang"), chunk, std::nullopt, now));
    }
    if (harvest.tookAny)
        writeSeenHangReports(seen);
    return harvest;
}

ClientLogger::Harvest ClientLogger::collectCrashReports(const QDateTime &now)
{
    Harvest harvest;
    QSet<QString> seen = readSeen(crashesSeenFileName);
    const QString main = diagnosticReportsDir();
    for (const QString &folder : {main, QDir(main).filePath(QStringLiteral("Retired"))}) {
        const auto names = listNames(folder);
        if (!names)
            continue;
        for (const QString &name : *names) {
            if (!name.startsWith(QLatin1String("Quillstead-")) || !name.endsWith(QLatin1String(".ips"))
                || seen.contains(name))
                continue;
            // Seen before it is read: an old, unreadable or unusable report is never tried again.
            seen.insert(name);
            harvest.tookAny = true;
            const QString path = QDir(folder).filePath(name);
            const QDateTime modified = QFileInfo(path).lastModified();
            // Compared in milliseconds: whole seconds would keep a report a fraction of a second too old.
            if (modified.isValid() && modified.msecsTo(now) > kCrashMaxAgeMs)
                continue;
            const auto text = readUtf8(path);
            if (!text)
                continue;
            const QString named
                = CrashHandler::symbolicate(*text, AppVersion::shortVersion(), AppVersion::buildNumber());
            const QString summary = CrashReportFile::eventText(named);
            for (const QString &chunk :
                 ClientLogReport::chunks(name, summary, kReportMaxEvent, ClientLogReport::maxChunks))
                harvest.events.append(ClientLogEvent::make(QStringLiteral("crash"), chunk, std::nullopt, now));
        }
    }
    if (harvest.tookAny)
        writeSeenCrashReports(seen);
    return harvest;
}

QCoro::Task<void> ClientLogger::harvestOSLog()
{
    QPointer self(this);
    const QDateTime since = m_lastHarvestAt;
    m_lastHarvestAt = Clock::shared().now();

    // The store query runs on a pool thread; the result comes back here, on the main thread.
    Completion<QList<ClientLogEvent>> read;
    QThreadPool::globalInstance()->start([read, since] { read.complete(readOSLogErrors(since)); });
    const QList<ClientLogEvent> events = co_await read.wait();
    if (!self || events.isEmpty())
        co_return;
    for (const ClientLogEvent &event : events)
        m_queue.append(event);
    persistQueue();
}

QList<ClientLogEvent> ClientLogger::readOSLogErrors(const QDateTime &since)
{
    QList<ClientLogEvent> events;
    for (const LogEntry &entry : LogStore::shared().entries(since, QString::fromLatin1(LogNames::subsystem))) {
        const bool errorOrFault = entry.level == LogLevel::Error || entry.level == LogLevel::Fault;
        // The logger's own category stays out, so its failures never feed its queue.
        if (!errorOrFault || entry.date <= since || entry.category == QLatin1String("clientlog"))
            continue;
        events.append(
            ClientLogEvent::make(QStringLiteral("oslog:") + entry.category, entry.message, std::nullopt, entry.date));
    }
    return events;
}

} // namespace quillstead
