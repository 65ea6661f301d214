// The calendar module: libical behind the program's CalendarModule table.

#include "modules/calendar/LibicalReader.h"
#include "modules/calendar/LibicalWriter.h"
#include "platform/Calendar/CalendarModule.h"

extern "C" Q_DECL_EXPORT const quillstead::CalendarModule *quillstead_calendar_module()
{
    using namespace quillstead;
    static const CalendarModule module{
        .occurrences = &LibicalReader::occurrences,
        .reminders = &LibicalReader::reminders,
        .identifiers = &LibicalReader::identifiers,
        .withReminderChanged = &LibicalReader::withReminderChanged,
        .withoutReminder = &LibicalReader::withoutReminder,
        .eventDocument = &LibicalWriter::eventDocument,
        .reminderDocument = &LibicalWriter::reminderDocument,
    };
    return &module;
}
