#pragma once

// Short texts for a scheduled job's five-field cron expression. Nothing here computes a schedule:
// whatever a function cannot read comes back unchanged, so a view can always show the result.

#include <QString>

#include <optional>

namespace quillstead {

namespace CronFormat {

// "Every day · 9:00 AM", "Weekdays · 5:30 PM", "Fridays · …", "Weekends · …", "Every hour",
// "Every 3 hours"; any other expression as given.
QString humanize(const QString &expr);

// The pieces between single blanks, empty pieces dropped (no other white space separates).
QStringList fields(const QString &expr);

// A decimal integer with an optional leading sign, nothing but digits after it.
std::optional<int> decimal(QStringView text);

} // namespace CronFormat

// "9:00 AM" for hour "9" and minute "0"; nothing unless both are whole numbers in range.
std::optional<QString> cronClockText(QStringView hour, QStringView minute);

} // namespace quillstead
