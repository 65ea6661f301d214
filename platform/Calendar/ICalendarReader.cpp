/*
 * Forwards each call to the calendar module's function of the same name, working only on the bytes
 * and file name it is given and opening no files itself.
 */
#include "platform/Calendar/ICalendarReader.h"

#include "platform/Calendar/CalendarModule.h"

namespace quillstead::ICalendarReader {

// Without the module every file reads as one libical cannot read (ProgramModule logged why).

ReadResult<EventOccurrence> occurrences(const QByteArray &bytes, const QString &fileName,
                                        const CalendarCollection &calendar, const QDateTime &from, const QDateTime &to)
{
    const CalendarModule *module = CalendarModule::get();
    // The empty result names nothing in `unreadable` either, so a missing module does not make
    // files look damaged.
    return module ? module->occurrences(bytes, fileName, calendar, from, to) : ReadResult<EventOccurrence>();
}

ReadResult<StoredReminder> reminders(const QByteArray &bytes, const QString &fileName, const CalendarCollection &list)
{
    const CalendarModule *module = CalendarModule::get();
    return module ? module->reminders(bytes, fileName, list) : ReadResult<StoredReminder>();
}

QStringList identifiers(const QByteArray &bytes, const QString &fileName, CalendarEntity entity)
{
    const CalendarModule *module = CalendarModule::get();
    // An empty list can thus mean either no item of that kind or no module.
    return module ? module->identifiers(bytes, fileName, entity) : QStringList();
}

std::optional<QByteArray> withReminderChanged(const QByteArray &bytes, const QString &fileName,
                                              const QString &identifier, const ReminderChange &change,
                                              const QDateTime &stamp)
{
    const CalendarModule *module = CalendarModule::get();
    return module ? module->withReminderChanged(bytes, fileName, identifier, change, stamp) : std::nullopt;
}

std::optional<QByteArray> withoutReminder(const QByteArray &bytes, const QString &fileName, const QString &identifier)
{
    const CalendarModule *module = CalendarModule::get();
    // Keep none and an empty array apart: none means there is nothing to change, while an empty
    // array means the file's only item is gone.
    return module ? module->withoutReminder(bytes, fileName, identifier) : std::nullopt;
}

} // namespace quillstead::ICalendarReader
