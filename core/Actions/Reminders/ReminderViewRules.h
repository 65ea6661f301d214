#pragma once

// What the reminders screens decide without drawing: the four filters and their lists, the day groups
// of the upcoming list, the row's badge, time and channel texts, the new-reminder form's repeat choices
// with their cron expressions and the caveat under its channel row, and the rows of the list of
// reminders waiting as notifications. Pure: now, zone and locale are arguments.

#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Reminders/Reminder.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace quillstead {

enum class RemindersFilter { today, upcoming, all, done };

namespace ReminderViewRules {

using Reminder = Reminders::Reminder;

const QList<RemindersFilter> &filters();
QString rawValue(RemindersFilter filter);
std::optional<RemindersFilter> filterFromRaw(const QString &raw);
QString chipLabel(RemindersFilter filter);
QString emptyText(RemindersFilter filter);

// Anything but completed (snoozed counts).
bool isOpen(const Reminder &reminder);
int activeCount(const QList<Reminder> &reminders);
// The filter's list in the store's order: today holds every overdue open reminder and those later
// today; upcoming those after now, not today, up to seven days ahead (the horizon itself included).
QList<Reminder> list(RemindersFilter filter, const QList<Reminder> &reminders, const QDateTime &now,
                     const QTimeZone &zone);
// The list area's reminders: today's list less those the needs-attention strip shows.
QList<Reminder> shown(RemindersFilter filter, const QList<Reminder> &reminders, const QList<Reminder> &needsAttention,
                      const QDateTime &now, const QTimeZone &zone);
// "Today", "Tomorrow" or "Wednesday, Dec 16", in order of first appearance; undated ones are skipped.
QList<std::pair<QString, QList<Reminder>>> groupByDay(const QList<Reminder> &reminders, const QDateTime &now,
                                                      const QLocale &locale, const QTimeZone &zone);
// "2 due today · 5 active".
QString headSubtitle(int todayCount, int activeCount);

// "Recurring Weekdays" for the form's three rhythms (exact case), "Recurring" otherwise.
QString typeBadgeLabel(const Reminder &reminder);
// "Today · 3:00 PM", "Tomorrow · 9:00 AM", else "Wed Dec 16 · 9:00 AM".
QString formatFire(const QDateTime &fire, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);
// The symbol the channel pill shows ("bell.fill", "bubble.left.fill", "calendar", "bell").
QString channelGlyph(const QString &channel);
// "Notification" (a desktop notification), "iMessage", "Text", "Calendar", "Reminders list" (this computer's list); any other value
// capitalised word by word.
QString channelLabel(const QString &channel);
// Where else a reminder was found, in words: "Reminders list" for this computer's list, else as a channel.
QString sourceLabel(const QString &source);
// An open reminder whose fire time has passed.
bool isOverdue(const Reminder &reminder, const QDateTime &now);

// The row's snooze choices (text, seconds) and channel choices (text, value).
const QList<std::pair<QString, qint64>> &snoozeChoices();
const QList<std::pair<QString, QString>> &channelChoices();

// The form's repeat choices.
enum class Recurrence { none, daily, weekdays, weekly };
const QList<Recurrence> &recurrences();
QString rawValue(Recurrence recurrence);
std::optional<Recurrence> recurrenceFromRaw(const QString &raw);
QString menuText(Recurrence recurrence);
// "m h * * *", "m h * * 1-5", "m h * * d" (0 Sunday) for the seed's time in `zone`; none for none.
std::optional<QString> cron(Recurrence recurrence, const QDateTime &seed, const QTimeZone &zone);
// The note under the channel row; none for the calendar and unknown channels.
std::optional<QString> channelCaveat(const QString &channel, Recurrence recurrence);
// What the form hands its owner: no expression for this computer's reminders list, whatever repeats.
std::optional<QString> createCron(const QString &channel, Recurrence recurrence, const QDateTime &fireDate,
                                  const QTimeZone &zone);
// The form's channel segments (label, value).
const QList<std::pair<QString, QString>> &formChannels();

// One row of the list of reminders waiting as notifications.
struct ScheduledItem
{
    QString id;
    QString body;
    QString channel;
    std::optional<QDateTime> fireDate;
    bool operator==(const ScheduledItem &) const = default;
};
// Only requests marked as reminders, soonest first (undated last, ties in the centre's order). A
// one-off's moment that has passed, like an invalid repeating time, gives no date.
QList<ScheduledItem> scheduledItems(const QList<LocalNotificationRequest> &requests, const QDateTime &now,
                                    const QTimeZone &zone);

} // namespace ReminderViewRules

} // namespace quillstead
