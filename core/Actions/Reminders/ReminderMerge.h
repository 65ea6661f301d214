#pragma once

// How the reminders list is gathered: each source's entries turned into reminders, duplicates folded,
// the order, and the counts other screens show. Pure; time and zone are arguments.

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Reminders/PersistedReminderState.h"

#include <QList>
#include <QTimeZone>

namespace quillstead {

struct CronJob;
struct LocalReminderItem;

namespace ReminderMerge {

// "daily" → "Daily", "weekly", "weekdays" likewise; other words capitalised; empty → "Recurring".
QString recurrenceLabel(const QString &word);

// The backend's "yyyy-MM-ddTHH:mm" (UTC), else an internet date-time without fractional seconds.
std::optional<QDateTime> parseNextFire(const std::optional<QString> &text);

// "Daily · 9:00 AM", "Weekdays · …", "Fridays · …", "Weekends · …"; anything else unchanged.
QString humanizeCron(const QString &expr);

// Same title (lower case) and fire minute: the first stays and gains the other's sources.
QList<Reminders::Reminder> deduplicate(const QList<Reminders::Reminder> &reminders);

// Ascending by fire time, a reminder without one last; stable.
void sortByFireDate(QList<Reminders::Reminder> &reminders);

// The pending reminder notifications: one-off requests first, in the centre's order, then one
// recurring reminder per group with its soonest fire time. Requests that are not reminders are skipped.
QList<Reminders::Reminder> fromNotifications(const QList<LocalNotificationRequest> &requests,
                                             const PersistedReminderState::Map &stored, const QDateTime &now,
                                             const QTimeZone &zone);
// Jobs whose run kind is "reminder", in the server's order.
QList<Reminders::Reminder> fromCronJobs(const QList<CronJob> &jobs, const PersistedReminderState::Map &stored);
// The items of this computer's reminders list that are not completed; `seen` gains their ids.
QList<Reminders::Reminder> fromReminderItems(const QList<LocalReminderItem> &items,
                                             const PersistedReminderState::Map &stored, QSet<QString> &seen);
Reminders::Reminder fromOrphan(const PersistedReminderState::Snapshot &snapshot);

struct Counts
{
    // Open reminders due on the current day (earlier today included).
    int today = 0;
    // Open reminders overdue or due today.
    int pressing = 0;
};
Counts counts(const QList<Reminders::Reminder> &reminders, const QDateTime &now, const QTimeZone &zone);
// Open reminders whose time has passed, in list order.
QList<Reminders::Reminder> needsAttention(const QList<Reminders::Reminder> &reminders, const QDateTime &now);

// A repeating reminder kept as notifications on this computer.
struct LocalRecurrence
{
    int hour = 0;
    int minute = 0;
    // "daily", "weekdays" or "weekly".
    QString word;
    // 1 = Sunday … 7 = Saturday; empty for daily.
    QList<int> weekdays;
    bool operator==(const LocalRecurrence &) const = default;
};
// Minute and hour in range and a day-of-week field of "*", "1-5" or one day 0-6; else nothing.
std::optional<LocalRecurrence> localRecurrence(const QString &cronExpr);

} // namespace ReminderMerge

} // namespace quillstead
