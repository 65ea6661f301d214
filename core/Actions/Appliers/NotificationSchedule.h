#pragma once

// When the requests of the local notification centre fire, and the file that keeps them between runs.
//
// A repeating request fires at its wall-clock time in the user's zone. A time the zone skips (the
// spring-forward gap) fires at the first moment after the gap; a time it passes twice (the autumn
// fold) fires at its first pass only. Occurrences missed while nothing ran collapse into one: the
// centre keeps the moment of the last delivery and asks for the first occurrence after it.

#include "core/Actions/Appliers/LocalNotificationCenter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace quillstead {

struct ScheduledNotification
{
    LocalNotificationRequest request;
    // When the request was added: a repeating request's first occurrence comes after it.
    QDateTime addedAt;
    // A repeating request's last shown occurrence (the moment it was shown).
    std::optional<QDateTime> lastDelivered;
    bool operator==(const ScheduledNotification &) const = default;
};

namespace NotificationSchedulePolicy {

// Hour 0-23, minute 0-59, weekday absent or 1-7.
bool isValid(const RepeatingNotificationTime &time);
// The first occurrence strictly after `after`, in UTC; nothing for an invalid time.
std::optional<QDateTime> nextFire(const RepeatingNotificationTime &time, const QDateTime &after, const QTimeZone &zone);
// When the request is due next: a one-off's moment, a repeating one's next occurrence after its
// last delivery (or its adding). Nothing for an invalid trigger.
std::optional<QDateTime> dueAt(const ScheduledNotification &entry, const QTimeZone &zone);

} // namespace NotificationSchedulePolicy

namespace NotificationScheduleCoding {

QByteArray encode(const QList<ScheduledNotification> &entries);
// Entries that do not read (a missing identifier, an unknown trigger, a bad time) are left out, so a
// damaged entry never takes the others with it. Nothing when the bytes are no schedule at all.
std::optional<QList<ScheduledNotification>> decode(const QByteArray &bytes);
// A schedule whose every entry reads; one that is not is damaged and goes aside before it is written
// over, since what was left out of it would be lost for good.
bool readsWhole(const QByteArray &bytes);
// Of a damaged schedule (cut short, zeroed or garbled in places), the entries that can still be read
// whole.
QList<ScheduledNotification> readableEntries(const QByteArray &bytes);

} // namespace NotificationScheduleCoding

} // namespace quillstead
