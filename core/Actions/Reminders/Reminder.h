#pragma once

// One entry of the reminders list, wherever it lives: a pending notification on this computer (one-off
// or a repeating group), a scheduled job on the backend, an item of this computer's reminders list, or
// a completed reminder only the stored state remembers.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

namespace Reminders {

enum class Kind { quick, recurring };

enum class Status { active, snoozed, completed, escalated };

QString rawValue(Kind kind);
QString rawValue(Status status);
std::optional<Kind> kindFromRaw(QStringView text);
std::optional<Status> statusFromRaw(QStringView text);

// Active or escalated.
inline bool isOpen(Status status)
{
    return status == Status::active || status == Status::escalated;
}

struct Reminder
{
    QString id;
    QString title;
    Kind kind = Kind::quick;
    std::optional<QDateTime> fireDate;
    // A short label of a repeating schedule ("Daily", "Weekdays · 9:00 AM").
    std::optional<QString> recurrence;
    // The five-field expression of a reminder held as a backend job.
    std::optional<QString> cronExpr;
    QString channel;
    Status status = Status::active;
    // Other places the same reminder was found ("apple").
    QStringList sources;
    int fireCount = 0;
    std::optional<QString> underlyingNotificationId;
    std::optional<QString> underlyingCronJobId;

    bool operator==(const Reminder &) const = default;
};

namespace Channel {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString push;
extern const QString imessage;
extern const QString appleReminders;
extern const QString calendar;
} // namespace Channel

// The user-info keys that mark a local notification as a reminder.
namespace NotificationKeys {
extern const QString kind;
extern const QString kindReminder;
extern const QString channel;
extern const QString body;
extern const QString recurringId;
extern const QString recurrence;
} // namespace NotificationKeys

// The source name a reminder found in this computer's reminders list carries.
extern const QString appleSource;

} // namespace Reminders

} // namespace quillstead
