#pragma once

#include <QStringView>

namespace quillstead {

// The one rule for the times of calendar events and reminders, wherever they are checked (tags,
// cards, voice proposals): an internet date-time with seconds, an optional fraction and an explicit
// zone, "Z" (capital only) or a signed "hh:mm". No blanks around it, no date-only or zone-less forms.
namespace CalendarTime {

bool validateIso8601WithOffset(QStringView text);

} // namespace CalendarTime

} // namespace quillstead
