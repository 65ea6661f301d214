#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QByteArray>

#include <optional>

namespace quillstead {

// libical, in a module of its own (modules/calendar): it loads with the first calendar file read or
// written instead of at every start. The functions are those of ICalendarReader and
// ICalendarFileStore's item documents, which forward here.
struct CalendarModule
{
    ReadResult<EventOccurrence> (*occurrences)(const QByteArray &bytes, const QString &fileName,
                                               const CalendarCollection &calendar, const QDateTime &from,
                                               const QDateTime &to);
    ReadResult<StoredReminder> (*reminders)(const QByteArray &bytes, const QString &fileName,
                                            const CalendarCollection &list);
    QStringList (*identifiers)(const QByteArray &bytes, const QString &fileName, CalendarEntity entity);
    std::optional<QByteArray> (*withReminderChanged)(const QByteArray &bytes, const QString &fileName,
                                                     const QString &identifier, const ReminderChange &change,
                                                     const QDateTime &stamp);
    std::optional<QByteArray> (*withoutReminder)(const QByteArray &bytes, const QString &fileName,
                                                 const QString &identifier);
    QByteArray (*eventDocument)(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp);
    QByteArray (*reminderDocument)(const QString &uid, const NewReminder &reminder, const QDateTime &stamp);

    // Null when the module is missing (logged).
    static const CalendarModule *get();
};

} // namespace quillstead
