#pragma once

#include "core/Chat/Payloads/CalendarEventsViewPayload.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace quillstead {

// Whether the assistant's words for a calendar range still say what a list of events holds. The
// assistant may call weeks of events "this week"; a card that repeats it misleads.
namespace CalendarRangeRules {

// The first and last day in `zone` on which the events start; none when no start reads.
std::optional<std::pair<QDate, QDate>> startDays(const QList<CalendarEventsViewPayload::CalendarEvent> &events,
                                                 const QTimeZone &zone);

// The days "today", "tomorrow", "this week", "next month"… name at `now` (weeks start on the
// locale's first day); none for words that name no range the card can check.
std::optional<std::pair<QDate, QDate>> namedDays(const QString &words, const QLocale &locale, QDate today);

// "Mar 5", "Jan 5 – Mar 20", with the years when the span leaves the year of `today`.
QString spanText(const std::pair<QDate, QDate> &span, const QLocale &locale, QDate today);

// The range to show: the trimmed words while they name days that hold every event's start or name
// none the card can check; else the span of those starts. None for blank words.
std::optional<QString> shownRange(const CalendarEventsViewPayload &payload, const QLocale &locale,
                                  const QTimeZone &zone, const QDateTime &now);

} // namespace CalendarRangeRules

} // namespace quillstead
