#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

namespace quillstead {

// Times written in action tags: internet date-times, "2025-03-04T10:00:00Z" or with a fraction and
// a signed hh:mm offset. Anything else (no zone, a space for the T, no seconds) is refused; this is
// the strict chat date parser, never Qt's lenient ISODate.
namespace TagDates {

std::optional<QDateTime> parseIso8601WithOffset(QStringView text);
bool validateIso8601WithOffset(QStringView text);

} // namespace TagDates

} // namespace quillstead
