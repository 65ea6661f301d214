#pragma once

// Short texts for a scheduled job's five-field cron expression. Nothing here computes a schedule:
// whatever a function cannot read comes back unchanged, so a view can always show the result.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

namespace CronFormat {

// The schedule in words, its zone named when it is not `here` ("Every weekday at 5:30 PM (Berlin
// time)", "Every 3 hours"); "On a custom schedule" for one that can't be put in words.
QString humanize(const QString &expr, const QString &timezone, const QLocale &locale, const QTimeZone &here);

// A last run (internet date-time, with or without fractional seconds) as "2 hr. ago"; else as given.
QString relative(const QString &iso, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);
// A next run as the server writes it ("yyyy-MM-ddTHH:mm", UTC) as "in 5 min."; else as given.
QString nextFire(const QString &text, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);
// That server form read; nothing for any other text.
std::optional<QDateTime> utcMinute(const QString &text);

// The pieces between single blanks, empty pieces dropped (no other white space separates).
QStringList fields(const QString &expr);

// A decimal integer with an optional leading sign, nothing but digits after it.
std::optional<int> decimal(QStringView text);

} // namespace CronFormat

// "9:00 AM" for hour "9" and minute "0"; nothing unless both are whole numbers in range.
std::optional<QString> cronClockText(QStringView hour, QStringView minute);

} // namespace quillstead
