/*
 * Turns notifications, backend jobs, reminder list items and stored snapshots into one common
 * Reminder form, then offers the folding, sorting and counting that work on the combined list.
 * Live sources supply title, time and channel, while the stored map adds what they do not know,
 * such as status. The order in which a caller joins the lists matters, because deduplicate() keeps
 * the first of two equal reminders and the sort is stable. Cron text is handled in two ways: as a
 * label for people and as a schedule for local notifications.
 */
#include "core/Actions/Reminders/ReminderMerge.h"

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/NotificationSchedule.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Services/LocalSources/EventKitMapping.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quillstead::ReminderMerge {

using namespace Reminders;

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

// Overwrites status, sources and fire count, and leaves title, channel and fire time as the live
// source gave them. An id without a stored entry keeps the defaults. Sources are replaced and not
// merged, so anything added to them before this call is lost.
void applyStored(Reminder &reminder, const PersistedReminderState::Map &stored)
{
    const auto it = stored.constFind(reminder.id);
    if (it == stored.constEnd())
        return;
    reminder.status = it->status;
    reminder.sources = it->sources;
    reminder.fireCount = it->fireCount;
}

std::optional<QDateTime> internetDateTime(const QString &text)
{
    // Date, time and zone, no fractional seconds.
    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    // The shape is checked first because Qt::ISODate also accepts text without a zone, which would
    // be taken as local time. Parsing then rejects impossible values such as month 13. A time of
    // 09:00:00+02:00 comes back as 07:00 UTC.
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

// A one-off time is returned even when it has passed, which lets the reminder show up in
// needsAttention(). A repeating trigger gives its next time as seen from now.
std::optional<QDateTime> nextTrigger(const LocalNotificationRequest &request, const QDateTime &now,
                                     const QTimeZone &zone)
{
    if (const auto *once = std::get_if<QDateTime>(&request.trigger))
        return once->isValid() ? std::optional<QDateTime>(*once) : std::nullopt;
    return NotificationSchedulePolicy::nextFire(std::get<RepeatingNotificationTime>(request.trigger), now, zone);
}

// Equal times give false, so the one already held stays.
bool earlier(const std::optional<QDateTime> &candidate, const std::optional<QDateTime> &current)
{
    // An absent time yields to a present one.
    if (!candidate)
        return false;
    return !current || *candidate < *current;
}

} // namespace

QString recurrenceLabel(const QString &word)
{
    if (word.isEmpty())
        return QStringLiteral("Recurring");
    if (word == QLatin1String("daily"))
        return QStringLiteral("Daily");
    if (word == QLatin1String("weekly"))
        return QStringLiteral("Weekly");
    if (word == QLatin1String("weekdays"))
        return QStringLiteral("Weekdays");
    // Other words are lowered and then capitalised after white space only: "every MONDAY" becomes
    // "Every Monday", and "bi-weekly" becomes "Bi-weekly".
    QString label = word.toLower();
    bool startOfWord = true;
    for (QChar &c : label) {
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        if (startOfWord)
            c = c.toUpper();
        startOfWord = false;
    }
    return label;
}

std::optional<QDateTime> parseNextFire(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The two forms do not overlap in shape: the backend's has no seconds or zone, the other needs
    // both. Text that fits neither leaves the reminder without a fire time.
    if (const std::optional<QDateTime> minute = CronFormat::utcMinute(*text))
        return minute;
    return internetDateTime(*text);
}

QString humanizeCron(const QString &expr)
{
    const QStringList pieces = CronFormat::fields(expr);
    if (pieces.size() != 5)
        return expr;
    // Cron puts the minute first, while this call takes the hour first, hence the swapped indices.
    // For "0 9 * * 1-5" the hour is "9" and the minute "0".
    const std::optional<QString> clock = cronClockText(pieces[1], pieces[0]);
    if (!clock)
        return expr;
    const QString &dayOfMonth = pieces[2];
    const QString &dayOfWeek = pieces[4];
    // Both day fields must be open for a daily label. "0 9 1 * *" runs on the first of the month,
    // matches none of the tests here and is returned as it came.
    if (dayOfMonth == QLatin1String("*") && dayOfWeek == QLatin1String("*"))
        return QStringLiteral("Daily") + middleDot + *clock;
    if (dayOfWeek == QLatin1String("1-5"))
        return QStringLiteral("Weekdays") + middleDot + *clock;
    if (dayOfWeek == QLatin1String("5"))
        return QStringLiteral("Fridays") + middleDot + *clock;
    if (dayOfWeek == QLatin1String("0,6") || dayOfWeek == QLatin1String("6,0"))
        return QStringLiteral("Weekends") + middleDot + *clock;
    return expr;
}

QList<Reminder> deduplicate(const QList<Reminder> &reminders)
{
    QList<Reminder> kept;
    kept.reserve(reminders.size());
    // Maps a key to an index in kept, which stays valid as the list grows.
    QHash<QString, qsizetype> positions;
    for (const Reminder &reminder : reminders) {
        // Whole division drops the seconds, so 10:00:05 and 10:00:59 fall together and 10:01:00
        // does not. Reminders without a time all use 0, so two of them with the same title are
        // folded too.
        const qint64 minutes = reminder.fireDate ? reminder.fireDate->toSecsSinceEpoch() / 60 : 0;
        const QString key = reminder.title.toLower() + QLatin1Char('|') + QString::number(minutes);
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            positions.insert(key, kept.size());
            kept.append(reminder);
            continue;
        }
        // Only the sources of a later duplicate survive. Its id, status and underlying ids are
        // dropped, so the input order decides which entry the user acts on.
        QStringList &sources = kept[*found].sources;
        for (const QString &source : reminder.sources) {
            if (!sources.contains(source))
                sources.append(source);
        }
        // The loop only avoids adding repeats; this also clears those the first reminder already
        // had.
        sources.removeDuplicates();
    }
    return kept;
}

void sortByFireDate(QList<Reminder> &reminders)
{
    // An undated reminder is never less than another, and a dated one is less than any undated
    // one. Two undated ones therefore compare equal, as the sort requires, and keep their order.
    std::stable_sort(reminders.begin(), reminders.end(), [](const Reminder &a, const Reminder &b) {
        if (!a.fireDate)
            return false;
        return !b.fireDate || *a.fireDate < *b.fireDate;
    });
}

QList<Reminder> fromNotifications(const QList<LocalNotificationRequest> &requests,
                                  const PersistedReminderState::Map &stored, const QDateTime &now,
                                  const QTimeZone &zone)
{
    // Collects the requests that share a recurring id, since one repeating reminder may be spread
    // over several notifications, for instance one for each weekday.
    struct Group
    {
        QString id;
        QString title;
        QString channel;
        QString word;
        std::optional<QDateTime> soonest;
    };
    QList<Reminder> reminders;
    QList<Group> groups;
    for (const LocalNotificationRequest &request : requests) {
        if (request.userInfo.value(NotificationKeys::kind) != NotificationKeys::kindReminder)
            continue;
        const QString channel = request.userInfo.value(NotificationKeys::channel, Channel::push);
        const QString text = request.userInfo.value(NotificationKeys::body, request.body);
        const std::optional<QDateTime> fire = nextTrigger(request, now, zone);
        const auto groupId = request.userInfo.constFind(NotificationKeys::recurringId);
        // The presence of the key decides, so a request with a recurring id never becomes a
        // one-off reminder, whatever its trigger is.
        if (groupId != request.userInfo.constEnd()) {
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.id == *groupId; });
            if (group == groups.end()) {
                // Title, channel and recurrence word come from the first request of the group;
                // later ones can only bring the fire time forward.
                groups.append(
                    Group{*groupId, text, channel, request.userInfo.value(NotificationKeys::recurrence), fire});
                continue;
            }
            if (earlier(fire, group->soonest))
                group->soonest = fire;
            continue;
        }
        Reminder reminder;
        reminder.id = request.identifier;
        reminder.underlyingNotificationId = request.identifier;
        reminder.title = text;
        reminder.kind = Kind::quick;
        reminder.fireDate = fire;
        reminder.channel = channel;
        applyStored(reminder, stored);
        reminders.append(reminder);
    }
    for (const Group &group : std::as_const(groups)) {
        Reminder reminder;
        reminder.id = group.id;
        // This is the id of the group and not the identifier of a single request, so code that
        // cancels by it has to treat the two kinds differently.
        reminder.underlyingNotificationId = group.id;
        reminder.title = group.title;
        reminder.channel = group.channel;
        reminder.kind = Kind::recurring;
        reminder.fireDate = group.soonest;
        reminder.recurrence = recurrenceLabel(group.word);
        applyStored(reminder, stored);
        reminders.append(reminder);
    }
    return reminders;
}

QList<Reminder> fromCronJobs(const QList<CronJob> &jobs, const PersistedReminderState::Map &stored)
{
    QList<Reminder> reminders;
    for (const CronJob &job : jobs) {
        if (job.runKind != QLatin1String("reminder"))
            continue;
        Reminder reminder;
        reminder.id = job.id;
        reminder.underlyingCronJobId = job.id;
        reminder.title = job.name;
        reminder.kind = Kind::recurring;
        reminder.fireDate = parseNextFire(job.nextFireAt);
        reminder.recurrence = humanizeCron(job.cronExpr);
        reminder.cronExpr = job.cronExpr;
        // Jobs are listed under push whatever channel a stored snapshot names, as applyStored()
        // does not touch the channel.
        reminder.channel = Channel::push;
        applyStored(reminder, stored);
        reminders.append(reminder);
    }
    return reminders;
}

QList<Reminder> fromReminderItems(const QList<LocalReminderItem> &items, const PersistedReminderState::Map &stored,
                                  QSet<QString> &seen)
{
    QList<Reminder> reminders;
    for (const LocalReminderItem &item : items) {
        if (item.completed)
            continue;
        // Inserted after the completed check, so seen holds exactly the ids returned here and a
        // completed item counts as no longer present.
        seen.insert(item.id);
        const std::optional<QDateTime> due = item.due ? internetDateTime(*item.due) : std::nullopt;
        const auto snapshot = stored.constFind(item.id);
        // applyStored() is not used for these items. Of the stored status only the snooze is
        // considered, and the stored sources and fire count are ignored.
        const bool storedSnoozed = snapshot != stored.constEnd() && snapshot->status == Status::snoozed;
        const std::optional<QDateTime> storedFire
            = snapshot != stored.constEnd() ? snapshot->fireDate : std::optional<QDateTime>();
        Reminder reminder;
        reminder.id = item.id;
        reminder.title = item.title;
        reminder.kind = Kind::quick;
        reminder.fireDate = due;
        reminder.channel = Channel::appleReminders;
        // The stored fire time is passed beside the item's present due time, so the snooze can be
        // judged against what the list says now.
        reminder.status
            = EventKitMapping::snoozedStatusSurvives(storedSnoozed, storedFire, due) ? Status::snoozed : Status::active;
        reminder.sources = {appleSource};
        reminders.append(reminder);
    }
    return reminders;
}

Reminder fromOrphan(const PersistedReminderState::Snapshot &snapshot)
{
    Reminder reminder;
    reminder.id = snapshot.id;
    reminder.title = snapshot.title;
    reminder.channel = snapshot.channel;
    reminder.fireDate = snapshot.fireDate;
    reminder.status = snapshot.status;
    reminder.sources = snapshot.sources;
    reminder.fireCount = snapshot.fireCount;
    // A snapshot does not record the kind, so a remembered reminder comes back as one-off, without
    // a recurrence or underlying ids.
    reminder.kind = Kind::quick;
    return reminder;
}

Counts counts(const QList<Reminder> &reminders, const QDateTime &now, const QTimeZone &zone)
{
    Counts result;
    // Days are compared in the given zone, so the same instants can count differently elsewhere.
    // At 10:00, a reminder from 08:00 today raises both counts, one from yesterday only pressing,
    // and one for tomorrow neither.
    const QDate today = now.toTimeZone(zone).date();
    for (const Reminder &reminder : reminders) {
        if (!isOpen(reminder.status) || !reminder.fireDate)
            continue;
        const bool isToday = reminder.fireDate->toTimeZone(zone).date() == today;
        if (isToday)
            ++result.today;
        if (isToday || *reminder.fireDate < now)
            ++result.pressing;
    }
    return result;
}

QList<Reminder> needsAttention(const QList<Reminder> &reminders, const QDateTime &now)
{
    QList<Reminder> due;
    for (const Reminder &reminder : reminders) {
        // Snoozed reminders are left out by isOpen(), and one due at exactly now is not yet
        // included.
        if (isOpen(reminder.status) && reminder.fireDate && *reminder.fireDate < now)
            due.append(reminder);
    }
    return due;
}

std::optional<LocalRecurrence> localRecurrence(const QString &cronExpr)
{
    const QStringList pieces = CronFormat::fields(cronExpr);
    if (pieces.size() != 5)
        return std::nullopt;
    const std::optional<int> minute = CronFormat::decimal(pieces[0]);
    const std::optional<int> hour = CronFormat::decimal(pieces[1]);
    // Checked before the values are stored, so a result always holds a real clock time.
    if (!minute || !hour || *minute < 0 || *minute > 59 || *hour < 0 || *hour > 23)
        return std::nullopt;
    LocalRecurrence recurrence{*hour, *minute, {}, {}};
    const QString &dayOfWeek = pieces[4];
    if (dayOfWeek == QLatin1String("*")) {
        recurrence.word = QStringLiteral("daily");
    } else if (dayOfWeek == QLatin1String("1-5")) {
        recurrence.word = QStringLiteral("weekdays");
        // Cron counts Sunday as 0 and this list counts it as 1, so Monday to Friday, 1-5 in cron,
        // becomes 2 to 6.
        recurrence.weekdays = {2, 3, 4, 5, 6};
    } else if (const std::optional<int> day = CronFormat::decimal(dayOfWeek); day && *day >= 0 && *day <= 6) {
        recurrence.word = QStringLiteral("weekly");
        // The same shift by one: "30 8 * * 3" gives 8:30 on day 4, Wednesday. Day 0 becomes 1 and
        // day 6 becomes 7; a 7 in the cron text is refused.
        recurrence.weekdays = {*day + 1};
    } else {
        return std::nullopt;
    }
    return recurrence;
}

} // namespace quillstead::ReminderMerge
