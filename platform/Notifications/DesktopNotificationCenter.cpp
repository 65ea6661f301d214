#include "platform/Notifications/DesktopNotificationCenter.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/SleepWakeMonitor.h"
#include "platform/Notifications/DesktopNotifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <utility>

namespace quillstead {

namespace {

// The longest wait between checks: a forward jump of the wall clock is noticed within it.
constexpr qint64 kLongestWaitMs = 60'000;

bool triggerIsValid(const LocalNotificationTrigger &trigger)
{
    if (const auto *once = std::get_if<QDateTime>(&trigger))
        return once->isValid();
    return NotificationSchedulePolicy::isValid(std::get<RepeatingNotificationTime>(trigger));
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    connect(m_options.notifier, &DesktopNotifier::opened, this, &DesktopNotificationCenter::onOpened);
    if (m_options.wake) {
        connect(m_options.wake, &SleepWakeMonitor::didWake, this, [this] {
            if (!m_started)
                return;
            checkDue();
            wakeWatch();
        });
    }
}

DesktopNotificationCenter::~DesktopNotificationCenter()
{
    m_lifetime.cancel();
    m_wait.cancel();
}

QString DesktopNotificationCenter::defaultFilePath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/Notifications/schedule.json");
}

Clock &DesktopNotificationCenter::clock() const
{
    return m_options.clock ? *m_options.clock : Clock::shared();
}

void DesktopNotificationCenter::start()
{
    if (std::exchange(m_started, true))
        return;
    ensureLoaded();
    detach(watch(), "DesktopNotificationCenter.watch");
}

void DesktopNotificationCenter::ensureLoaded()
{
    if (std::exchange(m_loaded, true))
        return;
    QFile file(m_options.filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(Log::notifications) << "DesktopNotificationCenter.load: cannot read the schedule:"
                                      << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (NotificationScheduleCoding::readsWhole(bytes)) {
        m_entries = NotificationScheduleCoding::decode(bytes).value_or(QList<ScheduledNotification>());
        return;
    }
    // The next change would write over reminders nobody could read again: the file goes aside first,
    // and what still reads is kept.
    m_entries = NotificationScheduleCoding::readableEntries(bytes);
    const std::optional<QString> aside = AtomicFile::moveAside(m_options.filePath, clock().now());
    qCWarning(Log::notifications) << "DesktopNotificationCenter.load: the schedule file is damaged;" << m_entries.size()
                                  << "reminders could be read; the file is now at" << aside.value_or(QString());
    if (!aside) {
        m_damagedInPlace = true;
    } else if (!m_entries.isEmpty()) {
        if (const std::optional<QString> failure = save(m_entries))
            qCWarning(Log::notifications)
                << "DesktopNotificationCenter.load: the readable reminders were not saved:" << *failure;
    }
    StorageHealth::shared().noteDamaged({m_options.filePath, aside.value_or(QString()),
                                         QStringLiteral("your reminders (Reminders in the sidebar)"),
                                         int(m_entries.size())});
}

std::optional<QString> DesktopNotificationCenter::save(const QList<ScheduledNotification> &entries)
{
    if (m_damagedInPlace)
        return QStringLiteral("the damaged schedule could not be moved aside, so it is not written over");
    const QString folder = QFileInfo(m_options.filePath).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        return QStringLiteral("cannot create ") + folder;
    return AtomicFile::writePrivate(m_options.filePath, NotificationScheduleCoding::encode(entries));
}

void DesktopNotificationCenter::checkDue()
{
    const QDateTime now = clock().now().toUTC();
    QList<ScheduledNotification> next;
    QList<LocalNotificationRequest> due;
    for (const ScheduledNotification &entry : std::as_const(m_entries)) {
        const std::optional<QDateTime> at = NotificationSchedulePolicy::dueAt(entry, m_options.zone);
        if (!at || *at > now) {
            next.append(entry);
            continue;
        }
        due.append(entry.request);
        if (std::holds_alternative<RepeatingNotificationTime>(entry.request.trigger)) {
            ScheduledNotification shown = entry;
            // Every occurrence up to now is consumed: missed ones collapse into this one.
            shown.lastDelivered = now;
            next.append(std::move(shown));
        }
    }
    if (due.isEmpty())
        return;
    if (const std::optional<QString> failure = save(next)) {
        qCWarning(Log::notifications) << "DesktopNotificationCenter.checkDue: not shown, the schedule was not saved:"
                                      << *failure;
        return;
    }
    m_entries = std::move(next);
    for (const LocalNotificationRequest &request : std::as_const(due)) {
        qCDebug(Log::notifications) << "DesktopNotificationCenter.checkDue: delivering" << request.identifier;
        detach(show(request), "DesktopNotificationCenter.show");
        Q_EMIT delivered(request);
    }
}

QCoro::Task<void> DesktopNotificationCenter::show(LocalNotificationRequest request)
{
    const CancellationToken alive = m_lifetime.token();
    DesktopNotifier *notifier = m_options.notifier;
    DesktopNotification notification{request.title, request.body, request.defaultSound};
    const std::optional<uint> id = co_await notifier->show(std::move(notification));
    if (alive.isCancelled())
        co_return;
    if (!id) {
        qCWarning(Log::notifications) << "DesktopNotificationCenter.show: no notification server showed"
                                      << request.identifier;
        co_return;
    }
    m_shown.insert(*id, std::move(request));
}

void DesktopNotificationCenter::onOpened(uint id)
{
    const auto it = m_shown.constFind(id);
    if (it != m_shown.constEnd())
        Q_EMIT opened(*it);
}

void DesktopNotificationCenter::wakeWatch()
{
    m_wait.cancel();
}

QCoro::Task<void> DesktopNotificationCenter::watch()
{
    const CancellationToken alive = m_lifetime.token();
    while (!alive.isCancelled()) {
        checkDue();
        const QDateTime now = clock().now().toUTC();
        qint64 waitMs = kLongestWaitMs;
        for (const ScheduledNotification &entry : std::as_const(m_entries)) {
            const std::optional<QDateTime> at = NotificationSchedulePolicy::dueAt(entry, m_options.zone);
            if (at)
                waitMs = std::min(waitMs, std::max<qint64>(now.msecsTo(*at), 0));
        }
        // A due request whose save failed waits the full minute rather than spinning.
        if (waitMs == 0)
            waitMs = kLongestWaitMs;
        m_wait = CancellationSource();
        const CancellationToken poke = m_wait.token();
        co_await clock().sleep(std::chrono::milliseconds(waitMs), poke);
        if (alive.isCancelled())
            co_return;
    }
}

QCoro::Task<bool> DesktopNotificationCenter::requestAuthorization()
{
    const AuthorizationStatus status = co_await authorizationStatus();
    co_return allowsDelivery(status);
}

QCoro::Task<LocalNotificationCenter::AuthorizationStatus> DesktopNotificationCenter::authorizationStatus()
{
    DesktopNotifier *notifier = m_options.notifier;
    const bool available = co_await notifier->isAvailable();
    co_return available ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

QCoro::Task<void> DesktopNotificationCenter::add(LocalNotificationRequest request)
{
    if (request.identifier.isEmpty() || !triggerIsValid(request.trigger))
        throw LocalNotificationError(QStringLiteral("The notification's trigger is not valid."));
    ensureLoaded();
    QList<ScheduledNotification> next = m_entries;
    next.removeIf([&](const ScheduledNotification &e) { return e.request.identifier == request.identifier; });
    if (auto *once = std::get_if<QDateTime>(&request.trigger))
        *once = once->toUTC();
    next.append({std::move(request), clock().now().toUTC(), std::nullopt});
    if (const std::optional<QString> failure = save(next))
        throw LocalNotificationError(*failure);
    m_entries = std::move(next);
    wakeWatch();
    co_return;
}

QCoro::Task<QList<LocalNotificationRequest>> DesktopNotificationCenter::pendingRequests()
{
    ensureLoaded();
    QList<LocalNotificationRequest> requests;
    for (const ScheduledNotification &entry : std::as_const(m_entries))
        requests.append(entry.request);
    co_return requests;
}

QCoro::Task<void> DesktopNotificationCenter::removePendingRequests(QStringList identifiers)
{
    ensureLoaded();
    QList<ScheduledNotification> next = m_entries;
    const qsizetype removed
        = next.removeIf([&](const ScheduledNotification &e) { return identifiers.contains(e.request.identifier); });
    if (removed == 0)
        co_return;
    if (const std::optional<QString> failure = save(next))
        throw LocalNotificationError(*failure);
    m_entries = std::move(next);
    wakeWatch();
}

} // namespace quillstead
