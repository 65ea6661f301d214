#pragma once

// The flat records of this computer's calendar occurrences and reminders, as the calendar service
// fills them and the uploads send them: content hashes (the id is never part of one), the objects
// the backend receives, the Google-source test and the snooze rule of the reminders screen. Pure.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillstead {

struct LocalCalendarEvent
{
    // The event's identifier, "|" and the start text: one per occurrence.
    QString id;
    QString summary;
    // All-day: the local date (yyyy-MM-dd); otherwise an internet date-time in UTC.
    QString start;
    QString end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> calendarName;
    std::optional<QString> sourceAccount;
    std::optional<QString> notes;

    bool operator==(const LocalCalendarEvent &) const = default;
};

struct LocalReminderItem
{
    QString id;
    QString title;
    // An internet date-time; absent without a due date.
    std::optional<QString> due;
    bool completed = false;
    std::optional<QString> listName;
    std::optional<QString> notes;
    // 1 to 9; absent when the reminder has none.
    std::optional<int> priority;

    bool operator==(const LocalReminderItem &) const = default;
};

namespace EventKitMapping {

// SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
QString sha256Hex(const QString &text);
QString eventContentHash(const LocalCalendarEvent &event);
QString reminderContentHash(const LocalReminderItem &reminder);
// "content_hash" is written whenever a hash is given, an empty one too.
QJsonObject eventWire(const LocalCalendarEvent &event, const std::optional<QString> &contentHash);
QJsonObject reminderWire(const LocalReminderItem &reminder, const std::optional<QString> &contentHash);
// A source whose title names Google or Gmail in any case; an absent title is not.
bool isGoogleSourceTitle(const std::optional<QString> &title);
// Whether a reminder snoozed here stays snoozed after its due date was read again: only when the
// stored fire time and the new due time are under 60 s apart.
bool snoozedStatusSurvives(bool storedIsSnoozed, const std::optional<QDateTime> &storedFire,
                           const std::optional<QDateTime> &due);

} // namespace EventKitMapping

} // namespace quillstead
