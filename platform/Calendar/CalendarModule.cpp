/*
 * Looks up the calendar module's function table once and hands out the same pointer afterwards,
 * null included.
 */
#include "platform/Calendar/CalendarModule.h"

#include "core/Services/Libraries/ProgramModule.h"

namespace quillstead {

const CalendarModule *CalendarModule::get()
{
    static const CalendarModule *const module
        = ProgramModule::table<CalendarModule>("quillstead_calendar", "quillstead_calendar_module");
    return module;
}

} // namespace quillstead
