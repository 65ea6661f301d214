/*
 * Gathers reminders from pending notifications, backend cron jobs, this computer's reminders list
 * and the persisted state into one sorted list, and carries changes back to where each reminder
 * lives. A refresh rebuilds the list; the other operations look an id up in it and work on copies,
 * since the list may be replaced while they wait. Snoozing, editing and completing save the new
 * state and put the old one back when a later step is refused, whereas deleting drops the record
 * last. Failed changes and creations are reported through setError().
 */
#include "app/Services/Reminders/RemindersStore.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Reminders/ReminderMerge.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonObject>
#include <QUuid>

#include <utility>

namespace quillstead {

using namespace Reminders;

namespace {

// This computer's reminders list keeps its own alarms; what it refuses is said in its own words.
const QString listCompleteFailure = QStringLiteral("Couldn't complete in this computer's reminders: ");
const QString listDeleteFailure = QStringLiteral("Couldn't delete from this computer's reminders: ");
const QString listTimeFailure = QStringLiteral("Couldn't update the time in this computer's reminders: ");
const QString scheduleFailure = QStringLiteral("Couldn't schedule: ");

// Picks the text by the error's dynamic type, because several callers catch plain std::exception.
// A type not listed here falls through to what(), read as UTF-8.
QString describe(const std::exception &error)
{
    if (const auto *eventKit = dynamic_cast<const EventKitService::EventKitError *>(&error))
        return eventKit->message();
    if (const auto *store = dynamic_cast<const CalendarStoreError *>(&error))
        return store->text();
    if (const auto *cron = dynamic_cast<const CronJobsClientError *>(&error))
        return cron->description();
    if (const auto *local = dynamic_cast<const LocalNotificationError *>(&error))
        return local->description();
    return QString::fromUtf8(error.what());
}

// What the person reads of a failure: a backend call's sentence, its description logged.
QString shownText(const std::exception &error)
{
    if (const auto *cron = dynamic_cast<const CronJobsClientError *>(&error)) {
        qCWarning(Log::remindersStore, "backend call failed err=%s", qUtf8Printable(cron->description()));
        return FailureSentence::of(*cron);
    }
    return describe(error);
}

// The reminder's own title becomes the body, since the notification's title is a fixed word. The
// identifier matters to the callers: rescheduleLocal() reuses one to replace a pending request,
// and removeNotificationGroup() finds requests by it.
LocalNotificationRequest reminderRequest(const QString &identifier, const QString &title, const QString &channel,
                                         LocalNotificationTrigger trigger)
{
    LocalNotificationRequest request;
    request.identifier = identifier;
    request.title = QStringLiteral("Reminder");
    request.body = title;
    request.userInfo = {{NotificationKeys::kind, NotificationKeys::kindReminder},
                        {NotificationKeys::channel, channel},
                        {NotificationKeys::body, title}};
    request.trigger = std::move(trigger);
    return request;
}

// A group is the bare prefix, or the prefix followed by a dash. For "r-1", both "r-1" and "r-1-w2"
// belong and "r-10" does not; a plain startsWith() on the prefix would take that one too.
bool inGroup(const QString &identifier, const QString &prefix)
{
    return identifier == prefix || identifier.startsWith(prefix + QLatin1Char('-'));
}

QDateTime floorToMinute(const QDateTime &instant)
{
    const qint64 seconds = instant.toSecsSinceEpoch();
    // Division rounds toward zero, which would move instants before 1970 forward, so 59 is
    // subtracted first. 125 s gives minute 2, that is 120 s; -61 s gives -120 / 60 = -2, that is
    // -120 s; -60 s gives -119 / 60 = -1 and stays at -60 s.
    const qint64 minutes = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
    return QDateTime::fromSecsSinceEpoch(minutes * 60, QTimeZone::utc());
}

QString isoUtc(const QDateTime &instant)
{
    // The conversion makes the text end in Z; a local time in this format would carry no offset at
    // all. Milliseconds are dropped.
    return instant.toUTC().toString(Qt::ISODate);
}

} // namespace

// m_state is built from the member, because the parameter has already been moved from. This relies
// on m_environment being declared before m_state in the class, as members are initialised in
// declaration order.
RemindersStore::RemindersStore(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_state(m_environment.defaults)
{
    // Another program's change to this computer's notifications shows without a refresh by hand.
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        // The hub posts other names too, so they are filtered out here. A signal handler cannot
        // await, hence the detached refresh.
        if (name == LocalNotificationCenter::pendingChangedNotification)
            detach(refresh(), "RemindersStore.refresh");
    });
}

RemindersStore *RemindersStore::registered()
{
    return SharedInstance<RemindersStore>::find();
}

// An injected centre comes before the registered one. The result may be null, and each caller
// decides what that means: a removal then has nothing to do, while scheduling fails.
LocalNotificationCenter *RemindersStore::notifications() const
{
    return m_environment.notifications ? m_environment.notifications : LocalNotificationCenter::registered();
}

EventKitService &RemindersStore::eventKit() const
{
    return m_environment.eventKit ? *m_environment.eventKit : EventKitService::shared();
}

// The counts, the attention list, refreshing and snoozing all read the time here, so an injected
// clock moves them together.
QDateTime RemindersStore::now() const
{
    return (m_environment.clock ? *m_environment.clock : Clock::shared()).now();
}

QTimeZone RemindersStore::zone() const
{
    return m_environment.zone.value_or(QTimeZone::systemTimeZone());
}

int RemindersStore::todayCount() const
{
    return ReminderMerge::counts(m_reminders, now(), zone()).today;
}

int RemindersStore::pressingCount() const
{
    return ReminderMerge::counts(m_reminders, now(), zone()).pressing;
}

QList<RemindersStore::Reminder> RemindersStore::needsAttention() const
{
    return ReminderMerge::needsAttention(m_reminders, now());
}

void RemindersStore::setError(const QString &text)
{
    m_lastError = text;
    Q_EMIT changed();
}

// ---- refresh ------------------------------------------------------------------------------

QCoro::Task<void> RemindersStore::refresh()
{
    auto pass = [this]() { return performRefresh(); };
    co_await m_refreshes.runJoined(pass);
}

QCoro::Task<void> RemindersStore::performRefresh()
{
    qCInfo(Log::remindersStore, "refresh: start");
    m_loading = true;
    Q_EMIT changed();

    QList<LocalNotificationRequest> pending;
    // Without a centre the list stays empty and the refresh goes on with the other sources.
    if (LocalNotificationCenter *center = notifications())
        pending = co_await center->pendingRequests();
    // The persisted state is read after the wait, so a change kept in the meantime is included.
    QList<Reminder> gathered = ReminderMerge::fromNotifications(pending, m_state.all(), now(), zone());

    if (CronJobsClient *cronJobs = m_environment.cronJobs) {
        try {
            const QList<CronJob> jobs = co_await cronJobs->list();
            gathered += ReminderMerge::fromCronJobs(jobs, m_state.all());
        } catch (const std::exception &error) {
            // A failing backend costs this refresh only its own entries; the failure is logged,
            // and no error text is set for the person to read.
            qCInfo(Log::remindersStore, "refresh: cron list failed (continuing) err=%s",
                   qUtf8Printable(describe(error)));
        }
    }

    const PersistedReminderState::Map stored = m_state.all();
    const QList<LocalReminderItem> items = co_await eventKit().fetchReminders();
    QSet<QString> seenInList;
    gathered += ReminderMerge::fromReminderItems(items, stored, seenInList);
    // Has to follow fromReminderItems(), which is handed the empty set to fill, and to precede
    // allOrphans(), so that orphans are taken from the state as it stands after pruning.
    m_state.pruneAppleSnoozed(seenInList, Channel::appleReminders);

    // Collected once all the sources above have been added: an id missing from this set would let
    // its persisted record be added as an orphan beside the live reminder.
    QSet<QString> listed;
    for (const Reminder &reminder : std::as_const(gathered))
        listed.insert(reminder.id);
    for (const PersistedReminderState::Snapshot &orphan : m_state.allOrphans(listed))
        gathered.append(ReminderMerge::fromOrphan(orphan));

    // The new list is built aside and moved in whole, so readers see the previous one during the
    // waits and not a partial one.
    QList<Reminder> merged = ReminderMerge::deduplicate(gathered);
    ReminderMerge::sortByFireDate(merged);
    m_reminders = std::move(merged);
    qCInfo(Log::remindersStore, "refresh: ok count=%lld today=%d", qint64(m_reminders.size()), todayCount());
    // Cleared before the signal, so that listeners reading the flag in response find the refresh
    // ended.
    m_loading = false;
    Q_EMIT changed();
}

// ---- changes ------------------------------------------------------------------------------

std::optional<RemindersStore::Reminder> RemindersStore::find(const QString &id) const
{
    // Hands out a copy, because callers hold it across waits during which a refresh may replace
    // the list.
    for (const Reminder &reminder : m_reminders) {
        if (reminder.id == id)
            return reminder;
    }
    return std::nullopt;
}

// Gives the persisted record as it was before a change. None means there was no record, and
// revert() then removes the entry instead of writing one back.
std::optional<PersistedReminderState::Snapshot> RemindersStore::storedSnapshot(const QString &id) const
{
    const PersistedReminderState::Map map = m_state.all();
    const auto it = map.constFind(id);
    return it == map.constEnd() ? std::nullopt : std::optional(*it);
}

// Updates both places a reminder is held: the shown list, if the id is in it, and the persisted
// state in any case. Call storedSnapshot() before this, or it returns the new record and revert()
// has nothing old to restore.
void RemindersStore::keep(const Reminder &reminder)
{
    for (Reminder &listed : m_reminders) {
        if (listed.id == reminder.id) {
            listed = reminder;
            break;
        }
    }
    m_state.set(reminder);
    Q_EMIT changed();
}

// Undoes keep() with the two values taken before it. The id is searched for afresh, since a
// refresh may have replaced the list during the wait.
void RemindersStore::revert(const Reminder &previous, const std::optional<PersistedReminderState::Snapshot> &stored)
{
    for (Reminder &listed : m_reminders) {
        if (listed.id == previous.id) {
            listed = previous;
            break;
        }
    }
    // The map is read now and not carried over from before the wait, so records saved for other
    // reminders in the meantime survive.
    PersistedReminderState::Map map = m_state.all();
    if (stored) {
        map.insert(previous.id, *stored);
        m_state.setAll(map);
    } else {
        m_state.remove(previous.id);
    }
    Q_EMIT changed();
}

// Must run before keep(): a refusal then needs no revert(), because nothing has been changed yet.
// The error text is set here, so callers just stop on false.
bool RemindersStore::writeDueToReminderList(const Reminder &reminder, const QDateTime &due)
{
    try {
        eventKit().updateReminder(reminder.id, std::nullopt, isoUtc(due));
        return true;
    } catch (const std::exception &error) {
        setError(listTimeFailure + describe(error));
        return false;
    }
}

// Answers true when nothing of the group is left to remove, which includes having no centre and
// finding no match. It answers false when the centre refuses, and logs the reason; the wording for
// the person is left to the caller.
QCoro::Task<bool> RemindersStore::removeNotificationGroup(QString prefix)
{
    LocalNotificationCenter *center = notifications();
    if (!center)
        co_return true;
    const QList<LocalNotificationRequest> pending = co_await center->pendingRequests();
    QStringList identifiers;
    for (const LocalNotificationRequest &request : pending) {
        if (inGroup(request.identifier, prefix))
            identifiers.append(request.identifier);
    }
    if (identifiers.isEmpty())
        co_return true;
    try {
        co_await center->removePendingRequests(identifiers);
    } catch (const LocalNotificationError &error) {
        qCWarning(Log::remindersStore, "removing notifications failed: %s", qUtf8Printable(error.description()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> RemindersStore::rescheduleLocal(QString reminderId, QDateTime fireDate, QString body, QString channel)
{
    // Added over the pending request of the same identifier, never removed first: when the centre
    // refuses the new one, the old one still fires.
    LocalNotificationCenter *center = notifications();
    if (!center) {
        setError(scheduleFailure + notificationsDisabled);
        co_return false;
    }
    try {
        co_await center->add(reminderRequest(reminderId, body, channel, fireDate.toUTC()));
    } catch (const LocalNotificationError &error) {
        qCCritical(Log::remindersStore, "rescheduleLocal failed: %s", qUtf8Printable(error.description()));
        setError(scheduleFailure + error.description());
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> RemindersStore::change(Reminder previous, Reminder changed)
{
    // Kept before the first wait, so a refresh meanwhile already sees it.
    const std::optional<PersistedReminderState::Snapshot> stored = storedSnapshot(previous.id);
    keep(changed);
    // Without a notification of its own, or without a fire time, there is nothing to reschedule
    // and the kept state is the whole change.
    if (!changed.underlyingNotificationId || !changed.fireDate)
        co_return;
    const bool scheduled = co_await rescheduleLocal(*changed.underlyingNotificationId, *changed.fireDate, changed.title,
                                                    changed.channel);
    // rescheduleLocal() has already set the error text, so only the state has to be put back.
    if (!scheduled)
        revert(previous, stored);
}

QCoro::Task<void> RemindersStore::markComplete(QString id)
{
    const std::optional<Reminder> found = find(id);
    if (!found)
        co_return;
    const Reminder previous = *found;
    const std::optional<PersistedReminderState::Snapshot> stored = storedSnapshot(id);
    Reminder reminder = previous;
    reminder.status = Status::completed;
    // Shown and saved as completed before any source is asked; each refusal below hands revert()
    // the two values taken above.
    keep(reminder);

    // Where the reminder lives refusing the completion puts the previous status back.
    if (reminder.channel == Channel::appleReminders) {
        try {
            eventKit().completeReminder(reminder.id);
        } catch (const std::exception &error) {
            revert(previous, stored);
            setError(listCompleteFailure + describe(error));
            co_return;
        }
    }
    if (reminder.underlyingNotificationId) {
        const bool removed = co_await removeNotificationGroup(*reminder.underlyingNotificationId);
        if (!removed) {
            revert(previous, stored);
            setError(QStringLiteral("Couldn't complete: the notifications could not be removed."));
            co_return;
        }
    }
    // Completion switches the job off and leaves it in place; deleteReminder() is what removes it.
    if (reminder.underlyingCronJobId && m_environment.cronJobs) {
        QJsonObject switchedOff;
        switchedOff.insert(QStringLiteral("enabled"), false);
        try {
            co_await m_environment.cronJobs->update(*reminder.underlyingCronJobId, switchedOff);
        } catch (const std::exception &error) {
            revert(previous, stored);
            setError(QStringLiteral("Couldn't complete: ") + shownText(error));
            co_return;
        }
    }
}

QCoro::Task<void> RemindersStore::snooze(QString id, qint64 seconds)
{
    const std::optional<Reminder> found = find(id);
    if (!found)
        co_return;
    if (found->kind == Kind::recurring) {
        setError(QStringLiteral("Snooze isn't supported on recurring reminders yet \u2014 delete and recreate to "
                                "change the schedule."));
        co_return;
    }
    const QDateTime current = now();
    const QDateTime base = found->fireDate.value_or(current);
    // Counts from the later of the fire time and now, so that snoozing an overdue reminder does
    // not land in the past. With 600 s at 12:00, a reminder due at 11:00 moves to 12:10, one due
    // at 12:30 moves to 12:40, and one without a time moves to 12:10.
    QDateTime next = std::max(base.addSecs(seconds), current.addSecs(seconds));
    if (found->channel == Channel::appleReminders) {
        // Rounded down before it is both sent and kept, so the list and this store are given the
        // same time: 12:10:45 becomes 12:10:00.
        next = floorToMinute(next);
        if (!writeDueToReminderList(*found, next))
            co_return;
    }
    Reminder reminder = *found;
    reminder.fireDate = next;
    reminder.status = Status::snoozed;
    co_await change(*found, reminder);
}

QCoro::Task<void> RemindersStore::editTime(QString id, QDateTime newFireDate)
{
    const std::optional<Reminder> found = find(id);
    if (!found)
        co_return;
    if (found->kind == Kind::recurring) {
        setError(
            QStringLiteral("Editing the time on a recurring reminder isn't supported yet \u2014 delete and recreate."));
        co_return;
    }
    // The list is written only for a reminder that lives in it, and a refusal ends the edit before
    // change() saves anything.
    if (found->channel == Channel::appleReminders && !writeDueToReminderList(*found, newFireDate))
        co_return;
    Reminder reminder = *found;
    reminder.fireDate = newFireDate;
    // A status such as snoozed belongs to the old time and does not stay with the new one.
    reminder.status = Status::active;
    co_await change(*found, reminder);
}

QCoro::Task<void> RemindersStore::editChannel(QString id, QString newChannel)
{
    const std::optional<Reminder> found = find(id);
    if (!found)
        co_return;
    if (found->kind == Kind::recurring) {
        setError(QStringLiteral(
            "Changing the channel on a recurring reminder isn't supported yet \u2014 delete and recreate."));
        co_return;
    }
    Reminder reminder = *found;
    // change() carries the new channel into the pending notification by adding its request again,
    // provided the reminder has a notification and a fire time.
    reminder.channel = newChannel;
    co_await change(*found, reminder);
}

QCoro::Task<void> RemindersStore::deleteReminder(QString id)
{
    const std::optional<Reminder> found = find(id);
    if (!found)
        co_return;
    const Reminder reminder = *found;
    // Removed from where it lives first; a refusal there keeps it listed and remembered.
    if (reminder.channel == Channel::appleReminders) {
        try {
            eventKit().deleteReminder(reminder.id);
        } catch (const std::exception &error) {
            setError(listDeleteFailure + describe(error));
            co_return;
        }
    }
    if (reminder.underlyingNotificationId) {
        const bool removed = co_await removeNotificationGroup(*reminder.underlyingNotificationId);
        if (!removed) {
            setError(QStringLiteral("Couldn't delete: the notifications could not be removed."));
            co_return;
        }
    }
    if (reminder.underlyingCronJobId && m_environment.cronJobs) {
        try {
            co_await m_environment.cronJobs->deleteJob(*reminder.underlyingCronJobId);
        } catch (const std::exception &error) {
            setError(QStringLiteral("Couldn't delete: ") + shownText(error));
            co_return;
        }
    }
    // Dropped together with the list entry: a record left here could come back as an orphan at the
    // next refresh, when no source reports the id.
    m_state.remove(reminder.id);
    // A refresh may have replaced the list while this waited: look the id up again.
    m_reminders.removeIf([&](const Reminder &listed) { return listed.id == reminder.id; });
    Q_EMIT changed();
}

// ---- creation -----------------------------------------------------------------------------

QCoro::Task<bool> RemindersStore::createOneOff(QString title, QDateTime fireDate, QString channel)
{
    ReminderProposalPayload payload(isoUtc(fireDate), title, channel, ProposalStatus::pending);
    if (!m_environment.oneOff) {
        setError(QStringLiteral("Couldn't schedule reminder."));
        co_return false;
    }
    const ReminderProposalPayload result = co_await m_environment.oneOff(std::move(payload));
    // Every status but applied counts as a refusal. The message in the result is preferred, with
    // the fixed sentence as the fallback.
    if (result.status != ProposalStatus::applied) {
        setError(result.errorMessage.value_or(QStringLiteral("Couldn't schedule reminder.")));
        co_return false;
    }
    // The new reminder is not inserted by hand; the refresh picks it up from the sources, in the
    // same form as the others.
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> RemindersStore::createRecurring(QString title, QString cronExpr, QString channel)
{
    // These two channels become repeating notifications on this computer; any other channel is
    // sent to the backend as a cron job.
    if (channel == Channel::push || channel == Channel::imessage) {
        const bool local = co_await createRecurringLocal(title, cronExpr, channel);
        co_return local;
    }
    if (!m_environment.cronJobs) {
        setError(FailureSentence::of(FailureKind::notConfigured));
        co_return false;
    }
    // The zone goes along because the expression holds bare clock times. The body has no field for
    // the channel, so it is passed on in words within the prompt.
    const QJsonObject body{
        {QStringLiteral("action"), QStringLiteral("create")},
        {QStringLiteral("name"), title},
        {QStringLiteral("cron_expr"), cronExpr},
        {QStringLiteral("timezone"), QString::fromUtf8(zone().id())},
        {QStringLiteral("prompt"),
         QStringLiteral("Remind the user: ") + title + QStringLiteral("\nUse channel: ") + channel + QLatin1Char('.')},
        {QStringLiteral("enabled"), true},
    };
    QJsonObject answer;
    try {
        answer = co_await m_environment.cronJobs->post(body);
    } catch (const std::exception &error) {
        setError(shownText(error));
        co_return false;
    }
    // A call that did not throw can still lack a text job_id, and is then treated as a failure to
    // read the answer.
    if (!answer.value(QLatin1String("job_id")).isString()) {
        qCWarning(Log::remindersStore, "createRecurring: answer without job_id");
        setError(FailureSentence::of(FailureKind::decode));
        co_return false;
    }
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> RemindersStore::createRecurringLocal(QString title, QString cronExpr, QString channel)
{
    // Awaited before the status is read, so that a permission granted at this moment already
    // counts.
    if (m_environment.ensureAuthorized)
        co_await m_environment.ensureAuthorized();
    LocalNotificationCenter *center = notifications();
    LocalNotificationCenter::AuthorizationStatus status = LocalNotificationCenter::AuthorizationStatus::denied;
    if (center)
        status = co_await center->authorizationStatus();
    if (!center || !LocalNotificationCenter::allowsDelivery(status)) {
        setError(notificationsDisabled);
        co_return false;
    }
    // Parsed before any request is added, so an unsupported pattern leaves nothing to take back.
    const std::optional<ReminderMerge::LocalRecurrence> recurrence = ReminderMerge::localRecurrence(cronExpr);
    if (!recurrence) {
        setError(QStringLiteral("Unsupported recurrence pattern."));
        co_return false;
    }
    // Ties together all requests of one reminder. The weekday requests append a dash and a suffix,
    // such as "-w2", which is the form inGroup() matches, so removing by this id reaches each of
    // them.
    const QString group
        = QStringLiteral("reminder-recurring-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QList<LocalNotificationRequest> requests;
    // Without weekdays, one request under the bare group id is enough. Otherwise the loop below
    // adds one for each day, since a trigger holds a single weekday: 2, 4 and 6 give three
    // requests.
    if (recurrence->weekdays.isEmpty()) {
        requests.append(reminderRequest(group, title, channel,
                                        RepeatingNotificationTime{recurrence->hour, recurrence->minute, std::nullopt}));
    }
    for (const int weekday : recurrence->weekdays) {
        requests.append(reminderRequest(group + QStringLiteral("-w") + QString::number(weekday), title, channel,
                                        RepeatingNotificationTime{recurrence->hour, recurrence->minute, weekday}));
    }
    for (LocalNotificationRequest &request : requests) {
        // Added here so that each request carries the recurrence word and the group id, whichever
        // branch above built it.
        request.userInfo.insert(NotificationKeys::recurrence, recurrence->word);
        request.userInfo.insert(NotificationKeys::recurringId, group);
        // The refusal is carried out of the handler because co_await is not allowed inside a catch
        // block, and the clean-up has to wait.
        std::optional<QString> refused;
        try {
            co_await center->add(request);
        } catch (const LocalNotificationError &error) {
            refused = error.description();
        }
        if (refused) {
            setError(scheduleFailure + *refused);
            // Nothing of the group stays behind.
            const bool removed = co_await removeNotificationGroup(group);
            // The result changes nothing: the creation has failed either way, its error text is
            // set, and a failed removal has been logged.
            Q_UNUSED(removed);
            co_return false;
        }
    }
    co_await refresh();
    co_return true;
}

} // namespace quillstead
