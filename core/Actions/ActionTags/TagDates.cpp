#include "core/Actions/ActionTags/TagDates.h"

#include "core/Services/Coding/ChatDateCoding.h"

namespace quillstead::TagDates {

// The strict parser demands a 'Z' or an offset at the very end, which already implies the shape
// check ("T hh:mm … ±hh:mm" at the end) tag times are held to.
std::optional<QDateTime> parseIso8601WithOffset(QStringView text)
{
    return ChatDateCoding::date(text);
}

bool validateIso8601WithOffset(QStringView text)
{
    return parseIso8601WithOffset(text).has_value();
}

} // namespace quillstead::TagDates
