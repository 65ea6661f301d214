#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QByteArray>

#include <optional>

namespace quillstead {

// libical, in a module of its own (modules/calendar): it loads with the first calendar file read or
// written instead of at every start. Without the module every file reads as empty and none is named.
//
// The reads are bounded: a file over maxFileBytes or with more than maxComponents components is
// skipped unread; a repeating item stops at maxOccurrences or maxRecurrenceSteps (logged). They name
// a damaged file (over a bound, NUL bytes, text that is not UTF-8, cut short, no calendar) in
// `unreadable` under `fileName` and keep what libical could read of it; a damaged file is never
// rewritten. An item's identifier is its UID, else the file's name without ".ics", so an unchanged
// file reads the same every time. Pure apart from logging; any thread.
struct CalendarModule
{
    static constexpr qsizetype maxFileBytes = 1 << 20;
    static constexpr int maxComponents = 1000;
    static constexpr int maxOccurrences = 1000;
    static constexpr int maxRecurrenceSteps = 100'000;

    // Occurrences of the file's events that overlap [from, to), in start order per item.
    ReadResult<EventOccurrence> (*occurrences)(const QByteArray &bytes, const QString &fileName,
                                               const CalendarCollection &calendar, const QDateTime &from,
                                               const QDateTime &to);
    ReadResult<StoredReminder> (*reminders)(const QByteArray &bytes, const QString &fileName,
                                            const CalendarCollection &list);
    // The identifiers of the file's items of that kind.
    QStringList (*identifiers)(const QByteArray &bytes, const QString &fileName, CalendarEntity entity);
    // The file with the reminder changed and every other property and item kept; none when the file
    // holds no such reminder or cannot be read. `stamp` is the completion time written.
    std::optional<QByteArray> (*withReminderChanged)(const QByteArray &bytes, const QString &fileName,
                                                     const QString &identifier, const ReminderChange &change,
                                                     const QDateTime &stamp);
    // The file without that reminder; an empty array when it was the file's only item; none when the
    // file holds no such reminder.
    std::optional<QByteArray> (*withoutReminder)(const QByteArray &bytes, const QString &fileName,
                                                 const QString &identifier);
    QByteArray (*eventDocument)(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp);
    QByteArray (*reminderDocument)(const QString &uid, const NewReminder &reminder, const QDateTime &stamp);

    // Null when the module is missing (logged).
    static const CalendarModule *get();
};

} // namespace quillstead
