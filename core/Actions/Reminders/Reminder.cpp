/*
 * Defines the text constants of the reminder code and turns the kind and status enums into words
 * and back. Parsing goes through the same rawValue() functions that produce the words, so both
 * directions agree.
 */
#include "core/Actions/Reminders/Reminder.h"

namespace quillstead {
namespace Reminders {
namespace Channel {

// Besides naming a channel, this is the fallback for a reminder notification that carries none.
const QString push = QStringLiteral("push");
const QString imessage = QStringLiteral("imessage");
const QString appleReminders = QStringLiteral("apple_reminders");
const QString calendar = QStringLiteral("calendar");

} // namespace Channel
} // namespace Reminders
} // namespace quillstead
namespace quillstead {
namespace Reminders {
namespace NotificationKeys {

const QString kind = QStringLiteral("quillstead.kind");
const QString kindReminder = QStringLiteral("reminder");
const QString channel = QStringLiteral("quillstead.reminder.channel");
const QString body = QStringLiteral("quillstead.reminder.body");
const QString recurringId = QStringLiteral("quillstead.reminder.recurringId");
const QString recurrence = QStringLiteral("quillstead.reminder.recurrence");

} // namespace NotificationKeys
} // namespace Reminders
} // namespace quillstead
namespace quillstead {
namespace Reminders {

const QString appleSource = QStringLiteral("apple");

} // namespace Reminders
} // namespace quillstead

namespace quillstead::Reminders {

QString rawValue(Kind kind)
{
    return kind == Kind::recurring ? QStringLiteral("recurring") : QStringLiteral("quick");
}

// These words are what PersistedReminderState stores. Changing one makes entries already saved
// under the old word unreadable.
QString rawValue(Status status)
{
    switch (status) {
    case Status::active:
        return QStringLiteral("active");
    case Status::snoozed:
        return QStringLiteral("snoozed");
    case Status::completed:
        return QStringLiteral("completed");
    case Status::escalated:
        return QStringLiteral("escalated");
    }
    return QStringLiteral("active");
}

// Matches exactly and with case, so "Quick" gives nothing. A new kind must be added to this list
// as well as to rawValue().
std::optional<Kind> kindFromRaw(QStringView text)
{
    for (const Kind kind : {Kind::quick, Kind::recurring}) {
        if (text == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

std::optional<Status> statusFromRaw(QStringView text)
{
    // A status left out of this list could be written but not read back, and its stored entries
    // would be skipped.
    for (const Status status : {Status::active, Status::snoozed, Status::completed, Status::escalated}) {
        if (text == rawValue(status))
            return status;
    }
    return std::nullopt;
}

} // namespace quillstead::Reminders
