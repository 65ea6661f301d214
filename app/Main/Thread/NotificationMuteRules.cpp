/*
 * Turns a thread's stored mute end into a yes or no, a clock text and a header status, and makes
 * the ends to store. The current time is passed in, so one caller can use a single instant
 * throughout.
 */
#include "app/Main/Thread/NotificationMuteRules.h"

namespace quillstead::NotificationMuteRules {

bool isMuted(const ChatSession &thread, const QDateTime &now)
{
    return thread.notificationMutedUntil && *thread.notificationMutedUntil > now;
}

QString timeText(const QDateTime &at, const QTimeZone &zone)
{
    const QTime time = at.toTimeZone(zone).time();
    // Hours 0 and 12 leave no remainder and read as 12: 00:05 gives "12:05a", 15:15 gives "3:15p".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2%3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(QChar(time.hour() < 12 ? u'a' : u'p'));
}

std::optional<QString> statusText(const ChatSession &thread, const QDateTime &now, const QTimeZone &zone)
{
    if (!isMuted(thread, now))
        return std::nullopt;
    if (now.msecsTo(*thread.notificationMutedUntil) > ChatSession::mutedForeverAfterSeconds * 1000)
        return QStringLiteral("muted");
    return QStringLiteral("muted until ") + timeText(*thread.notificationMutedUntil, zone);
}

QDateTime tomorrowMorning(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime next = now.toTimeZone(zone).addDays(1);
    const QDateTime morning(next.date(), QTime(9, 0), zone);
    // If 09:00 gives no valid time there, the same clock time a day on stands in.
    return morning.isValid() ? morning : next;
}

QDateTime forever()
{
    // The far end of the calendar the wire's dates can carry.
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace quillstead::NotificationMuteRules
