/*
 * Keeps the reminder schedule in step between memory and its file, and turns due entries into
 * desktop notifications. Changes go through commit(), which rereads the file, applies a function
 * to the entries and saves before memory takes the result. watch() loops over checkDue() and a
 * cancellable sleep; adding, removing, waking from sleep or a change on disk cuts that sleep short
 * so the next due time is worked out afresh. Shown requests are remembered by the server's id,
 * which is how a click finds its way back to its request.
 */
#include "platform/Notifications/DesktopNotificationCenter.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/FolderWatch.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/NotificationHub.h"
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
    // The trigger holds either a moment or a repeating time, so whatever is not a QDateTime is
    // read as the latter.
    return NotificationSchedulePolicy::isValid(std::get<RepeatingNotificationTime>(trigger));
}

// The requests as they stand after every occurrence due by `now` is consumed, and those occurrences.
QList<ScheduledNotification> consumeDue(const QList<ScheduledNotification> &entries, const QDateTime &now,
                                        const QTimeZone &zone, QList<LocalNotificationRequest> &due)
{
    QList<ScheduledNotification> next;
    for (const ScheduledNotification &entry : entries) {
        const std::optional<QDateTime> at = NotificationSchedulePolicy::dueAt(entry, zone);
        // An entry without a due time is kept untouched, just like one still in the future; a time
        // equal to now counts as due.
        if (!at || *at > now) {
            next.append(entry);
            continue;
        }
        due.append(entry.request);
        // A one-off is dropped simply by not being appended. With now at 09:05, a one-off set for
        // 09:00 goes into due and is gone from the result, while a repeating one goes into due and
        // also stays, with its delivery moment set to 09:05.
        if (std::holds_alternative<RepeatingNotificationTime>(entry.request.trigger)) {
            ScheduledNotification shown = entry;
            // Every occurrence up to now is consumed: missed ones collapse into this one.
            shown.lastDelivered = now;
            next.append(std::move(shown));
        }
    }
    return next;
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    connect(m_options.notifier, &DesktopNotifier::opened, this, &DesktopNotificationCenter::onOpened);
    if (m_options.wake) {
        connect(m_options.wake, &SleepWakeMonitor::didWake, this, [this] {
            // Waking before start() must not deliver anything, as the schedule is not yet being
            // run.
            if (!m_started)
                return;
            // The timed sleep may not have counted the time the computer was suspended, so due
            // entries are checked directly and the loop is then made to compute a new wait.
            checkDue();
            wakeWatch();
        });
    }
}

DesktopNotificationCenter::~DesktopNotificationCenter()
{
    // The lifetime goes first: cancelling the wait can resume watch(), which must already find the
    // lifetime cancelled and leave without touching members.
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
    // A second call does nothing, so there is one folder watch and one loop.
    if (std::exchange(m_started, true))
        return;
    // A rename over the file replaces the one watched, so its folder is watched too; while the
    // folder is missing its parent is, to see it come.
    const QString file = m_options.filePath;
    // The path list is a function because its answer changes: once the missing folder appears,
    // rearming watches the folder itself instead of its parent.
    m_watch = new FolderWatch(
        [file] {
            const QString folder = QFileInfo(file).absolutePath();
            return QStringList{QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath(), file};
        },
        clock(), quietAfterChange, this);
    connect(m_watch, &FolderWatch::settled, this, &DesktopNotificationCenter::changedOnDisk);
    m_watch->start();
    // Runs with m_watch already set, since salvaging a damaged file here saves, and save() rearms
    // the watch.
    reread();
    detach(watch(), "DesktopNotificationCenter.watch");
}

void DesktopNotificationCenter::changedOnDisk()
{
    // Rearmed before reading, so that a change landing during the read is still reported; the
    // other way round it could slip between the two.
    m_watch->rearm();
    reread();
}

bool DesktopNotificationCenter::reread()
{
    const QList<ScheduledNotification> before = m_entries;
    // The first read goes through even if no file exists, when the bytes would match the initial
    // empty m_bytes, and it announces no change to listeners.
    const bool firstRead = !std::exchange(m_read, true);
    QFile file(m_options.filePath);
    std::optional<QByteArray> bytes;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(Log::notifications)
                << "DesktopNotificationCenter.reread: cannot read the schedule:" << file.errorString();
            // Entries and m_bytes keep their last good state, so a passing read error does not
            // look like an emptied schedule.
            return false;
        }
        // One byte past the limit is enough to tell an oversized file from one of exactly
        // 2,097,152 bytes, without loading the rest.
        bytes = file.read(maxFileBytes + 1);
    }
    // Covers this object's own writes too, as save() records the bytes it wrote. The verdict on a
    // damaged file left in place still stands while its bytes are the same.
    if (!firstRead && bytes == m_bytes)
        return !m_damagedInPlace;
    m_bytes = bytes;
    // Different content is judged anew. This also has to be cleared before the save further down,
    // which refuses while the flag is set.
    m_damagedInPlace = false;
    if (!bytes) {
        // A missing file is an empty schedule, not an error; deleting it removes the requests
        // known from it.
        m_entries.clear();
    } else if (bytes->size() <= maxFileBytes && NotificationScheduleCoding::readsWhole(*bytes)) {
        m_entries = NotificationScheduleCoding::decode(*bytes).value_or(QList<ScheduledNotification>());
    } else {
        // The next change would write over requests nobody could read again: the file goes aside first,
        // and what still reads is kept. One too large is not read on this thread at all.
        m_entries = bytes->size() > maxFileBytes ? QList<ScheduledNotification>()
                                                 : NotificationScheduleCoding::readableEntries(*bytes);
        const std::optional<QString> aside = AtomicFile::moveAside(m_options.filePath, clock().now());
        qCWarning(Log::notifications) << "DesktopNotificationCenter.reread: the schedule file is damaged;"
                                      << m_entries.size() << "reminders could be read; the file is now at"
                                      << aside.value_or(QString());
        if (!aside) {
            m_damagedInPlace = true;
        } else {
            // Nothing is at the path any more. If the save below succeeds it records the new
            // bytes; if it fails, "no file" remains the true state to compare with.
            m_bytes.reset();
            if (!m_entries.isEmpty()) {
                if (const std::optional<QString> failure = save(m_entries)) {
                    qCWarning(Log::notifications)
                        << "DesktopNotificationCenter.reread: the readable reminders were not saved:" << *failure;
                    // Without this copy, a later read that finds other content on disk would drop
                    // the only remaining record of these reminders.
                    m_salvaged = m_entries;
                }
            }
        }
        StorageHealth::shared().noteDamaged({m_options.filePath, aside.value_or(QString()),
                                             QStringLiteral("your reminders (Reminders in the sidebar)"),
                                             int(m_entries.size())});
    }
    // What was read of a damaged file and not yet written stays, unless the file has it now.
    for (const ScheduledNotification &kept : std::as_const(m_salvaged)) {
        const bool onDisk = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const ScheduledNotification &e) {
            return e.request.identifier == kept.request.identifier;
        });
        // An entry on disk with the same identifier wins over the salvaged one, which keeps
        // identifiers from doubling.
        if (!onDisk)
            m_entries.append(kept);
    }
    if (!firstRead && m_entries != before) {
        qCInfo(Log::notifications) << "DesktopNotificationCenter.reread: the schedule changed on disk;"
                                   << m_entries.size() << "requests";
        // The loop may be sleeping towards a time that has been removed or is now later than the
        // earliest entry.
        wakeWatch();
        // Queued: a listener reads the requests again, and this may be inside a change.
        QMetaObject::invokeMethod(
            this, [] { NotificationHub::shared().post(LocalNotificationCenter::pendingChangedNotification); },
            Qt::QueuedConnection);
    }
    return !m_damagedInPlace;
}

std::optional<QString> DesktopNotificationCenter::commit(const Change &change)
{
    // A damaged file that stayed in place is refused by save().
    if (!reread() && !m_damagedInPlace)
        return QStringLiteral("the schedule file cannot be read, so it is not written over");
    QList<ScheduledNotification> next = change(m_entries);
    // An unchanged schedule costs no write, which matters because checkDue() comes through here at
    // least once a minute. An earlier failed write or salvaged entries force one anyway, so they
    // reach the disk at the next check.
    if (next == m_entries && !m_writeAgain && m_salvaged.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> failure = save(next))
        return failure;
    // Memory follows the file: on a failed save the entries stay as they were read, and a due
    // request is found due again.
    m_entries = std::move(next);
    return std::nullopt;
}

std::optional<QString> DesktopNotificationCenter::save(const QList<ScheduledNotification> &entries)
{
    if (m_damagedInPlace)
        return QStringLiteral("the damaged schedule could not be moved aside, so it is not written over");
    const QString folder = QFileInfo(m_options.filePath).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        return QStringLiteral("cannot create ") + folder;
    const QByteArray bytes = NotificationScheduleCoding::encode(entries);
    if (const std::optional<QString> failure = AtomicFile::writePrivateOnce(m_options.filePath, bytes)) {
        // Not these bytes later: another program may have written newer requests by then, and the
        // change was refused already. This centre writes the file again itself, as it then is.
        StorageHealth::shared().noteFailed(m_options.filePath, *failure, {});
        m_writeAgain = true;
        return failure;
    }
    // Remembered so that the watch's report of this very write compares equal in reread() and
    // raises no change. Whatever was salvaged is part of the entries just written, or was
    // deliberately changed, so it need not be held any longer.
    m_bytes = bytes;
    m_salvaged.clear();
    m_writeAgain = false;
    if (m_watch)
        m_watch->rearm(); // the folder may be new
    return std::nullopt;
}

void DesktopNotificationCenter::checkDue()
{
    const QDateTime now = clock().now().toUTC();
    // Read again at every check, not only when the watch reports: a change it missed shows too.
    QList<LocalNotificationRequest> due;
    const std::optional<QString> failure = commit([&](const QList<ScheduledNotification> &entries) {
        // The list describes one run of the change only; clearing it keeps a repeated run from
        // collecting a request twice.
        due.clear();
        return consumeDue(entries, now, m_options.zone, due);
    });
    if (failure) {
        qCWarning(Log::notifications) << "DesktopNotificationCenter.checkDue: not shown, the schedule was not saved:"
                                      << *failure;
        // Leaving here drops the due list, but the entries are still in the schedule, so nothing
        // is lost.
        return;
    }
    for (const LocalNotificationRequest &request : std::as_const(due)) {
        qCDebug(Log::notifications) << "DesktopNotificationCenter.checkDue: delivering" << request.identifier;
        // Detached, because the notification server may take a while to answer and one slow
        // request must not hold up the others. The delivered signal does not wait for the outcome.
        detach(show(request), "DesktopNotificationCenter.show");
        Q_EMIT delivered(request);
    }
}

// The request is taken by value: the coroutine outlives the caller's loop, and a reference would
// dangle after the first suspension.
QCoro::Task<void> DesktopNotificationCenter::show(LocalNotificationRequest request)
{
    // Taken before the await, since the centre may be destroyed while the server answers; the
    // local token can then be asked without touching this object.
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
    // Stored only once the server has assigned an id, the key that onOpened() receives. A server
    // reusing an id replaces the older request.
    m_shown.insert(*id, std::move(request));
}

void DesktopNotificationCenter::onOpened(uint id)
{
    // Ids not found here are ignored; the notifier can report notifications this centre did not
    // show.
    const auto it = m_shown.constFind(id);
    if (it != m_shown.constEnd())
        Q_EMIT opened(*it);
}

void DesktopNotificationCenter::wakeWatch()
{
    // Ends the current sleep only. During checkDue() there is none to end, and none is needed, as
    // the wait is computed afterwards from the updated entries.
    m_wait.cancel();
}

QCoro::Task<void> DesktopNotificationCenter::watch()
{
    const CancellationToken alive = m_lifetime.token();
    while (!alive.isCancelled()) {
        checkDue();
        // Read again after the check, so the wait is measured from the present rather than from
        // before the file work.
        const QDateTime now = clock().now().toUTC();
        qint64 waitMs = kLongestWaitMs;
        for (const ScheduledNotification &entry : std::as_const(m_entries)) {
            const std::optional<QDateTime> at = NotificationSchedulePolicy::dueAt(entry, m_options.zone);
            // The earliest due time wins within the one-minute cap: one entry 90 s away gives
            // 60,000 ms, another 12 s away brings it to 12,000, and an overdue one gives 0.
            if (at)
                waitMs = std::min(waitMs, std::max<qint64>(now.msecsTo(*at), 0));
        }
        // A due request whose save failed waits the full minute rather than spinning.
        if (waitMs == 0)
            waitMs = kLongestWaitMs;
        // A cancelled source stays cancelled, so each sleep needs a fresh one; reusing it would
        // end every later sleep at once.
        m_wait = CancellationSource();
        const CancellationToken poke = m_wait.token();
        co_await clock().sleep(std::chrono::milliseconds(waitMs), poke);
        // A poke and the destructor both end the sleep. Only the latter cancels the lifetime, and
        // then no member may be touched.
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
    // The identifier is what replacing, removing and salvaging match on, so a request without one
    // is refused.
    if (request.identifier.isEmpty() || !triggerIsValid(request.trigger))
        throw LocalNotificationError(QStringLiteral("The notification's trigger is not valid."));
    // Normalised to UTC before storing, so the moment stays the same whatever zone the caller
    // used.
    if (auto *once = std::get_if<QDateTime>(&request.trigger))
        *once = once->toUTC();
    const QDateTime addedAt = clock().now().toUTC();
    const std::optional<QString> failure = commit([&](QList<ScheduledNotification> entries) {
        // Adding under an existing identifier replaces that entry and resets its delivery moment,
        // so adding "tea" twice leaves just the second "tea".
        entries.removeIf([&](const ScheduledNotification &e) { return e.request.identifier == request.identifier; });
        entries.append({request, addedAt, std::nullopt});
        return entries;
    });
    if (failure)
        throw LocalNotificationError(*failure);
    // The new request may be due sooner than the running sleep ends: one 5 s away would otherwise
    // wait out up to a minute.
    wakeWatch();
    co_return;
}

QCoro::Task<QList<LocalNotificationRequest>> DesktopNotificationCenter::pendingRequests()
{
    // Makes the answer current even before start() or ahead of the folder watch. If the file
    // cannot be read, the last known entries are returned.
    reread();
    QList<LocalNotificationRequest> requests;
    for (const ScheduledNotification &entry : std::as_const(m_entries))
        requests.append(entry.request);
    co_return requests;
}

QCoro::Task<void> DesktopNotificationCenter::removePendingRequests(QStringList identifiers)
{
    const std::optional<QString> failure = commit([&](QList<ScheduledNotification> entries) {
        // Identifiers that match nothing leave the list equal, so commit() has nothing of theirs
        // to write and the call still succeeds.
        entries.removeIf([&](const ScheduledNotification &e) { return identifiers.contains(e.request.identifier); });
        return entries;
    });
    if (failure)
        throw LocalNotificationError(*failure);
    wakeWatch();
    co_return;
}

} // namespace quillstead
