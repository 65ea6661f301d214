/*
 * Decides what the reminder screens show: which reminders a filter keeps, how they are grouped by
 * day, and the wording of labels, badges and notes. It also supplies the choices of the creation
 * form and turns a chosen recurrence and time into cron text. The functions keep no state beyond
 * constant tables, and take the current time, zone and locale as arguments. A list normally passes
 * through shown(), which builds on list(), before groupByDay() splits it under headings.
 */
#include "core/Actions/Reminders/ReminderViewRules.h"

#include "core/Actions/Appliers/NotificationSchedule.h"
#include "core/Services/Coding/DateTexts.h"

#include <QSet>

#include <algorithm>
#include <variant>

namespace quillstead::ReminderViewRules {

namespace {

// The stored words for this computer's reminders list name a list of another platform.
const QString localListLabel = QStringLiteral("Reminders list");

// An instant has no day of its own; every day comparison here goes through this so both sides use
// the same zone.
QDate dayOf(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).date();
}

const QString middle = QStringLiteral(" \u00B7 ");

} // namespace

// Gives the filters in a fixed order and is also what filterFromRaw() searches, so a filter
// missing here could not be parsed back.
const QList<RemindersFilter> &filters()
{
    static const QList<RemindersFilter> all{RemindersFilter::today, RemindersFilter::upcoming, RemindersFilter::all,
                                            RemindersFilter::done};
    return all;
}

QString rawValue(RemindersFilter filter)
{
    switch (filter) {
    case RemindersFilter::today:
        return QStringLiteral("today");
    case RemindersFilter::upcoming:
        return QStringLiteral("upcoming");
    case RemindersFilter::all:
        return QStringLiteral("all");
    case RemindersFilter::done:
        return QStringLiteral("done");
    }
    // Reached only by a value outside the enum, since the switch returns for each named one.
    return {};
}

std::optional<RemindersFilter> filterFromRaw(const QString &raw)
{
    for (RemindersFilter filter : filters())
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString chipLabel(RemindersFilter filter)
{
    switch (filter) {
    case RemindersFilter::today:
        return QStringLiteral("Today");
    case RemindersFilter::upcoming:
        return QStringLiteral("Upcoming");
    case RemindersFilter::all:
        return QStringLiteral("All");
    case RemindersFilter::done:
        return QStringLiteral("Done");
    }
    return {};
}

QString emptyText(RemindersFilter filter)
{
    switch (filter) {
    case RemindersFilter::today:
        return QStringLiteral("Nothing due today.");
    case RemindersFilter::upcoming:
        return QStringLiteral("No reminders in the next week.");
    case RemindersFilter::all:
        return QStringLiteral("No active reminders.");
    case RemindersFilter::done:
        return QStringLiteral("Nothing checked off yet.");
    }
    return {};
}

// Wider than Reminders::isOpen(): a snoozed reminder counts as open here, while
// ReminderMerge::counts() and needsAttention() leave it out.
bool isOpen(const Reminder &reminder)
{
    return reminder.status != Reminders::Status::completed;
}

int activeCount(const QList<Reminder> &reminders)
{
    return int(std::count_if(reminders.cbegin(), reminders.cend(), isOpen));
}

QList<Reminder> list(RemindersFilter filter, const QList<Reminder> &reminders, const QDateTime &now,
                     const QTimeZone &zone)
{
    const QDate today = dayOf(now, zone);
    // The calendar's seven days, so a week across a clock change still ends at the same wall time.
    const QDateTime horizon = now.toTimeZone(zone).addDays(7);
    QList<Reminder> result;
    for (const Reminder &reminder : reminders) {
        bool keep = false;
        switch (filter) {
        case RemindersFilter::today:
            // Overdue reminders of earlier days belong to today as well, so they do not vanish at
            // midnight. Without a fire time a reminder cannot appear here.
            keep = isOpen(reminder) && reminder.fireDate
                && (dayOf(*reminder.fireDate, zone) == today || *reminder.fireDate < now);
            break;
        case RemindersFilter::upcoming:
            // Starts after today and ends at the horizon, inclusive. On a Monday at 10:00 that is
            // Tuesday 00:00 up to the next Monday 10:00, so this filter and today never show the
            // same reminder.
            keep = isOpen(reminder) && reminder.fireDate && *reminder.fireDate > now && *reminder.fireDate <= horizon
                && dayOf(*reminder.fireDate, zone) != today;
            break;
        case RemindersFilter::all:
            // No fire time is needed here, so this is the one filter that shows open reminders
            // without a date or beyond the week.
            keep = isOpen(reminder);
            break;
        case RemindersFilter::done:
            keep = !isOpen(reminder);
            break;
        }
        if (keep)
            result.append(reminder);
    }
    return result;
}

QList<Reminder> shown(RemindersFilter filter, const QList<Reminder> &reminders, const QList<Reminder> &needsAttention,
                      const QDateTime &now, const QTimeZone &zone)
{
    QList<Reminder> result = list(filter, reminders, now, zone);
    // Only today's list can repeat what the attention strip shows: the strip holds overdue
    // reminders, and the upcoming filter already excludes those.
    if (filter != RemindersFilter::today)
        return result;
    QSet<QString> inStrip;
    for (const Reminder &reminder : needsAttention)
        inStrip.insert(reminder.id);
    // Matched by id and not by full equality, so a reminder whose other fields differ between the
    // two lists is still hidden.
    result.removeIf([&inStrip](const Reminder &reminder) { return inStrip.contains(reminder.id); });
    return result;
}

// Groups appear in the order their first reminder does, and reminders keep their order within a
// group. The input should therefore be sorted by fire time beforehand. Reminders without a time
// are left out.
QList<std::pair<QString, QList<Reminder>>> groupByDay(const QList<Reminder> &reminders, const QDateTime &now,
                                                      const QLocale &locale, const QTimeZone &zone)
{
    const QDate today = dayOf(now, zone);
    QList<std::pair<QString, QList<Reminder>>> groups;
    for (const Reminder &reminder : reminders) {
        if (!reminder.fireDate)
            continue;
        const QDate day = dayOf(*reminder.fireDate, zone);
        QString label;
        if (day == today)
            label = QStringLiteral("Today");
        else if (day == today.addDays(1))
            label = QStringLiteral("Tomorrow");
        else
            label = locale.toString(reminder.fireDate->toTimeZone(zone), QStringLiteral("dddd, MMM d"));
        // The label serves as the group's key, so reminders of one day meet in one group even when
        // they are not next to each other in the input.
        auto group = std::find_if(groups.begin(), groups.end(), [&label](const auto &g) { return g.first == label; });
        if (group == groups.end())
            groups.append({label, {reminder}});
        else
            group->second.append(reminder);
    }
    return groups;
}

QString headSubtitle(int todayCount, int activeCount)
{
    return QString::number(todayCount) + QStringLiteral(" due today") + middle + QString::number(activeCount)
        + QStringLiteral(" active");
}

QString typeBadgeLabel(const Reminder &reminder)
{
    static const QStringList rhythms{QStringLiteral("Daily"), QStringLiteral("Weekdays"), QStringLiteral("Weekly")};
    // Needs an exact match. "Daily" gives "Recurring Daily", but a label with a clock time, such
    // as "Daily · 9:00 AM" from a backend job, gives plain "Recurring".
    if (reminder.recurrence && rhythms.contains(*reminder.recurrence))
        return QStringLiteral("Recurring ") + *reminder.recurrence;
    return QStringLiteral("Recurring");
}

// Days are calendar days in the zone, not spans of 24 hours: at 23:30, a time 40 minutes ahead is
// already "Tomorrow". A past day gets the dated form.
QString formatFire(const QDateTime &fire, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    const QDate day = dayOf(fire, zone);
    const QDate today = dayOf(now, zone);
    if (day == today)
        return QStringLiteral("Today") + middle + DateTexts::shortTime(fire, locale, zone);
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow") + middle + DateTexts::shortTime(fire, locale, zone);
    // The dot is quoted so that the format takes it as literal text. AP makes this form use the
    // 12-hour clock in every locale.
    return locale.toString(fire.toTimeZone(zone), QStringLiteral("ddd MMM d '\u00B7' h:mm AP"));
}

QString channelGlyph(const QString &channel)
{
    if (channel == Reminders::Channel::push)
        return QStringLiteral("bell.fill");
    // "sms" and "text" have no constant in Reminders::Channel but are recognised as channel names
    // too.
    if (channel == Reminders::Channel::imessage || channel == QLatin1String("sms") || channel == QLatin1String("text"))
        return QStringLiteral("bubble.left.fill");
    if (channel == Reminders::Channel::calendar)
        return QStringLiteral("calendar");
    // Also the result for the reminders list channel, which has no case of its own.
    return QStringLiteral("bell");
}

// A source is either "apple", which is not a channel name, or the name of a channel, so everything
// else is handed on.
QString sourceLabel(const QString &source)
{
    return source == QLatin1String("apple") ? localListLabel : channelLabel(source);
}

QString channelLabel(const QString &channel)
{
    if (channel == Reminders::Channel::push)
        return QStringLiteral("Notification");
    if (channel == Reminders::Channel::imessage)
        return QStringLiteral("iMessage");
    if (channel == QLatin1String("sms") || channel == QLatin1String("text"))
        return QStringLiteral("Text");
    if (channel == Reminders::Channel::calendar)
        return QStringLiteral("Calendar");
    if (channel == QLatin1String("apple_reminders"))
        return localListLabel;
    // Words break only at blanks and line breaks: "apple_reminders" is one word.
    QString label = channel.toLower();
    bool wordStart = true;
    // Unknown channels are shown by their own name: "work_chat TEAM" becomes "Work_chat Team", and
    // an empty name stays empty.
    for (QChar &c : label) {
        if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r') {
            wordStart = true;
            continue;
        }
        if (wordStart)
            c = c.toUpper();
        wordStart = false;
    }
    return label;
}

// A snoozed reminder whose time has passed counts as overdue here, although needsAttention() does
// not list it.
bool isOverdue(const Reminder &reminder, const QDateTime &now)
{
    return reminder.fireDate && *reminder.fireDate < now && reminder.status != Reminders::Status::completed;
}

const QList<std::pair<QString, qint64>> &snoozeChoices()
{
    // Lengths in seconds: 86400 is 24 hours and 604800 is 7 times that. "Tomorrow" is thus a fixed
    // span, which lands on a different wall time across a clock change.
    static const QList<std::pair<QString, qint64>> choices{
        {QStringLiteral("1 hour"), 3600}, {QStringLiteral("Tomorrow"), 86400}, {QStringLiteral("Next week"), 604800}};
    return choices;
}

const QList<std::pair<QString, QString>> &channelChoices()
{
    // The reminders list is not offered here, unlike in formChannels().
    static const QList<std::pair<QString, QString>> choices{
        {QStringLiteral("Push notification"), Reminders::Channel::push},
        {QStringLiteral("iMessage to me"), Reminders::Channel::imessage},
        {QStringLiteral("Calendar event"), Reminders::Channel::calendar}};
    return choices;
}

const QList<Recurrence> &recurrences()
{
    // recurrenceFromRaw() searches this list, so a recurrence must be in it to be parsed back.
    static const QList<Recurrence> all{Recurrence::none, Recurrence::daily, Recurrence::weekdays, Recurrence::weekly};
    return all;
}

QString rawValue(Recurrence recurrence)
{
    switch (recurrence) {
    case Recurrence::none:
        return QStringLiteral("none");
    case Recurrence::daily:
        return QStringLiteral("daily");
    case Recurrence::weekdays:
        return QStringLiteral("weekdays");
    case Recurrence::weekly:
        return QStringLiteral("weekly");
    }
    return {};
}

std::optional<Recurrence> recurrenceFromRaw(const QString &raw)
{
    for (Recurrence recurrence : recurrences())
        if (rawValue(recurrence) == raw)
            return recurrence;
    return std::nullopt;
}

QString menuText(Recurrence recurrence)
{
    switch (recurrence) {
    case Recurrence::none:
        return QStringLiteral("One-time");
    case Recurrence::daily:
        return QStringLiteral("Daily");
    case Recurrence::weekdays:
        return QStringLiteral("Weekdays");
    case Recurrence::weekly:
        return QStringLiteral("Weekly");
    }
    return {};
}

// The fields are wall time in the given zone, and the text itself carries no zone. A seed on
// Sunday at 18:05 gives "5 18 * * *" for daily, "5 18 * * 1-5" for weekdays and "5 18 * * 0" for
// weekly.
std::optional<QString> cron(Recurrence recurrence, const QDateTime &seed, const QTimeZone &zone)
{
    if (recurrence == Recurrence::none)
        return std::nullopt;
    const QDateTime local = seed.toTimeZone(zone);
    const bool valid = local.isValid();
    // An invalid seed falls back to 9:00, and to Sunday for weekly, so a repeating choice still
    // yields a complete expression.
    const int hour = valid ? local.time().hour() : 9;
    const int minute = valid ? local.time().minute() : 0;
    // Qt counts Monday 1 to Sunday 7; cron counts Sunday 0 to Saturday 6.
    const int weekday = valid ? local.date().dayOfWeek() % 7 : 0;
    const QString time = QString::number(minute) + u' ' + QString::number(hour);
    switch (recurrence) {
    case Recurrence::daily:
        return time + QStringLiteral(" * * *");
    case Recurrence::weekdays:
        return time + QStringLiteral(" * * 1-5");
    case Recurrence::weekly:
        return time + QStringLiteral(" * * ") + QString::number(weekday);
    // Already handled by the early return; listed so that the switch names each value.
    case Recurrence::none:
        break;
    }
    return std::nullopt;
}

// Gives the note for a channel and whether the reminder repeats. Calendar and unknown channels
// have none, and an empty result differs from an empty text.
std::optional<QString> channelCaveat(const QString &channel, Recurrence recurrence)
{
    const bool once = recurrence == Recurrence::none;
    if (channel == Reminders::Channel::appleReminders)
        return once ? QStringLiteral("Adds an item to the reminders list on this computer, kept as iCalendar files "
                                     "that other calendar apps can open and change too.")
                    : QStringLiteral("Recurring items in this computer's reminders aren't supported yet \u2014 this "
                                     "will be added as a one-time item.");
    if (channel == Reminders::Channel::push)
        return once ? QStringLiteral("Only fires while this computer is awake.")
                    : QStringLiteral("Recurring push notifications only fire while this computer is awake.");
    if (channel == Reminders::Channel::imessage) {
        const QString requirement = QStringLiteral(" Requires Messages signed in on this computer.");
        return (once ? QStringLiteral("Sends an iMessage from this computer while it's awake.")
                     : QStringLiteral("Recurring texts only fire while this computer is awake."))
            + requirement;
    }
    return std::nullopt;
}

std::optional<QString> createCron(const QString &channel, Recurrence recurrence, const QDateTime &fireDate,
                                  const QTimeZone &zone)
{
    // Reminders list items are created as one-time, as channelCaveat() tells the user, so the
    // chosen recurrence is dropped here. For other channels an empty result means a one-time
    // reminder.
    if (channel == Reminders::Channel::appleReminders)
        return std::nullopt;
    return cron(recurrence, fireDate, zone);
}

const QList<std::pair<QString, QString>> &formChannels()
{
    static const QList<std::pair<QString, QString>> channels{
        {QStringLiteral("Reminders"), Reminders::Channel::appleReminders},
        {QStringLiteral("Notification"), Reminders::Channel::push},
        {QStringLiteral("iMessage"), Reminders::Channel::imessage},
        {QStringLiteral("Calendar"), Reminders::Channel::calendar}};
    return channels;
}

// Gives one item for each reminder request, so a group with a shared recurring id is not folded as
// it is in ReminderMerge::fromNotifications().
QList<ScheduledItem> scheduledItems(const QList<LocalNotificationRequest> &requests, const QDateTime &now,
                                    const QTimeZone &zone)
{
    QList<ScheduledItem> items;
    for (const LocalNotificationRequest &request : requests) {
        if (request.userInfo.value(Reminders::NotificationKeys::kind) != Reminders::NotificationKeys::kindReminder)
            continue;
        ScheduledItem item;
        item.id = request.identifier;
        item.channel = request.userInfo.value(Reminders::NotificationKeys::channel, Reminders::Channel::push);
        item.body = request.userInfo.value(Reminders::NotificationKeys::body, request.body);
        if (const auto *moment = std::get_if<QDateTime>(&request.trigger)) {
            // A one-off time that is invalid or not after now leaves the item without a date. The
            // item is still listed, at the end.
            if (moment->isValid() && *moment > now)
                item.fireDate = *moment;
        } else {
            item.fireDate
                = NotificationSchedulePolicy::nextFire(std::get<RepeatingNotificationTime>(request.trigger), now, zone);
        }
        items.append(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const ScheduledItem &a, const ScheduledItem &b) {
        // When just one has a date, that one goes first. Otherwise either both have one and are
        // compared, or neither has and they count as equal, which keeps the order consistent for
        // the stable sort.
        if (a.fireDate.has_value() != b.fireDate.has_value())
            return a.fireDate.has_value();
        return a.fireDate && *a.fireDate < *b.fireDate;
    });
    return items;
}

} // namespace quillstead::ReminderViewRules
