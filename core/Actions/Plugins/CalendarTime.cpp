#include "core/Actions/Plugins/CalendarTime.h"

#include "core/Actions/ActionTags/TagDates.h"

namespace quillstead::CalendarTime {

// Tag times and calendar times are one rule; the tag grammar already holds it.
bool validateIso8601WithOffset(QStringView text)
{
    return TagDates::validateIso8601WithOffset(text);
}

} // namespace quillstead::CalendarTime
