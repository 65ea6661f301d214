#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace quillstead {

// The texts a view shows for dates, times, durations and sizes. Every function is pure: the instant,
// the locale, the zone and (for relative texts) the current moment are arguments, so a test fixes them
// and any thread may call. Views pass QLocale(), QTimeZone::systemTimeZone() and Clock::shared().now().
// An invalid date gives the empty text. Parsing is not here: action-tag times go through TagDates.
namespace DateTexts {

// The locale's medium date: its long date with the short month and no weekday ("Mar 4, 2025" in
// en_US and the C locale, "4 Mar 2025" in en_GB).
QString mediumDate(QDate date, const QLocale &locale);
QString mediumDate(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone);
// The locale's short time pattern without seconds ("h:mm AP" in en_US, "HH:mm" in de_DE). The C
// locale, whose own short pattern carries seconds, gets the 12-hour pattern the fixed-pattern times of
// the application use, so one list never mixes the two clocks.
QString shortTimeFormat(const QLocale &locale);
// The time by shortTimeFormat ("3:00 PM" in en_US).
QString shortTime(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone);
// Medium date and short time joined by ", ".
QString mediumDateTime(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone);
// The patterns of both, for a date and time field, so that it shows its value as the cards write it.
QString mediumDateFormat(const QLocale &locale);
QString mediumDateTimeFormat(const QLocale &locale);
// The locale's long date ("Tuesday, March 5, 2024" in en_US and the C locale).
QString fullDate(QDate date, const QLocale &locale);
QString fullDate(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone);

// Whether both instants fall on one calendar day in `zone`.
bool sameDay(const QDateTime &a, const QDateTime &b, const QTimeZone &zone);

// The size in decimal units with the locale's digits ("512 bytes", "1.2 KB", "1.5 MB"); empty below 0.
QString fileSize(qint64 bytes, const QLocale &locale);
// A count with the locale's digit grouping ("1,234,567"), the C locale's too, which leaves it out.
QString count(qint64 n, const QLocale &locale);
// A count on a small badge: as count() up to 99, else "99+" (the exact count goes in its description).
QString badgeCount(qint64 n, const QLocale &locale);

// "3 hr. ago", "in 2 days": the largest calendar unit (year, month, week, day, hour, minute, second)
// of which a whole one lies between `now` and `date` in `zone`, counted down to it. Equal instants read
// "in 0 sec.". The words are English short units; the number is written in the locale's digits.
QString relativeShort(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone);

} // namespace DateTexts

} // namespace quillstead
