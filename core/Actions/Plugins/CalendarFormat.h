#pragma once

#include "core/Chat/Payloads/CalendarEventsViewPayload.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

// The time texts of calendar events and proposals. Times travel as text and are parsed for display
// only: a timed value must pass CalendarTime's strict check (an internet date-time with its zone),
// an all-day value is a plain "yyyy-MM-dd"; a text that does not parse is shown as written. The
// zone in a text only fixes the instant: everything is shown in `zone` with `locale`, so the
// functions are pure and tests fix both. Separators: " · " (U+00B7), " → " (U+2192), " – " (U+2013).
namespace CalendarFormat {

std::optional<QDateTime> instant(const QString &iso);
std::optional<QDate> day(const QString &text);

// A proposal's range: "Mar 4, 2025 · 3:00 PM – 3:30 PM" on one day in `zone`, else both as medium
// date and short time joined by " → "; the raw texts joined by " → " when either does not parse.
QString timeRange(const QString &startIso, const QString &endIso, const QLocale &locale, const QTimeZone &zone);
// A time text of these functions as a screen reader should say it: its separators as words (", " for the
// dot, " to " for the dash and the arrow), which it would otherwise name ("middle dot", "en dash").
QString spoken(const QString &shown);
// One time as medium date and short time; the text unchanged when it does not parse.
QString dateTime(const QString &iso, const QLocale &locale, const QTimeZone &zone);

// An event row's time column: "Mar 5 · all" for an all-day start; for a timed one the short time
// today, "Tomorrow · " and the short time tomorrow, else "Fri · 3:30 PM" (a fixed 12-hour pattern).
// The end is not read.
QString compactTimeOrDay(const QString &start, const QString &end, bool allDay, const QLocale &locale,
                         const QTimeZone &zone, const QDateTime &now);
// An event's full time line. All-day: the long date of the first and of the last day (the end is
// the day after it), " · all day". Timed: the long date, " · ", start – end times on one day, else
// medium date and short time of both joined by " → ".
QString fullTimeRange(const QString &start, const QString &end, bool allDay, const QLocale &locale,
                      const QTimeZone &zone);

// The local parts of the attendees' addresses (the whole text when it has no part), joined by ", ".
QString attendeeNames(const QList<CalendarEventsViewPayload::CalendarEvent::Attendee> &attendees);

// "calendar · today · 3 events": the range as CalendarRangeRules shows it, left out when blank.
QString headLabel(const std::optional<CalendarEventsViewPayload> &payload, const QLocale &locale, const QTimeZone &zone,
                  const QDateTime &now);
// "calendar · <range> · loading…"; the range as it streams, untrimmed, left out only when empty.
QString skeletonHeadLabel(const std::optional<QString> &rangeLabel);
// The placeholder rows of the loading card: 2 without a positive hint, else the hint up to 4.
int skeletonRowCount(std::optional<qint64> partialEventCountHint);

} // namespace CalendarFormat

} // namespace quillstead
