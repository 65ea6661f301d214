/*
 * Decides which range the calendar head shows: the label that came with the events, or the dates
 * the events really start on. shownRange turns the label into days with namedDays, collects the
 * events' start days with startDays, and uses spanText only when the two disagree. Days are taken
 * in the display zone throughout, and both ends of a span are included.
 */
#include "core/Actions/Plugins/CalendarRangeRules.h"

#include "core/Actions/Plugins/CalendarFormat.h"

namespace quillstead::CalendarRangeRules {

std::optional<std::pair<QDate, QDate>> startDays(const QList<CalendarEventsViewPayload::CalendarEvent> &events,
                                                 const QTimeZone &zone)
{
    // Stays empty until a start can be read, so no events and only unreadable starts give the same
    // result. The events may come in any order.
    std::optional<std::pair<QDate, QDate>> span;
    for (const CalendarEventsViewPayload::CalendarEvent &event : events) {
        std::optional<QDate> day;
        if (event.allDay) {
            day = CalendarFormat::day(event.startIso);
        } else if (const std::optional<QDateTime> start = CalendarFormat::instant(event.startIso)) {
            day = start->toTimeZone(zone).date();
        }
        if (!day)
            continue;
        if (!span)
            span = std::pair{*day, *day};
        span->first = std::min(span->first, *day);
        span->second = std::max(span->second, *day);
    }
    return span;
}

std::optional<std::pair<QDate, QDate>> namedDays(const QString &words, const QLocale &locale, QDate today)
{
    // Case and runs of blanks don't matter, so "Next  Week" is recognised, but the whole phrase
    // must match: "today and tomorrow" names no range.
    const QString said = words.simplified().toLower();
    for (const char *sameDay : {"today", "tonight", "this morning", "this afternoon", "this evening"}) {
        if (said == QLatin1String(sameDay))
            return std::pair{today, today};
    }
    if (said == QLatin1String("tomorrow"))
        return std::pair{today.addDays(1), today.addDays(1)};
    if (said == QLatin1String("yesterday"))
        return std::pair{today.addDays(-1), today.addDays(-1)};
    // Days since the week began. Qt counts Monday as 1 and Sunday as 7; adding 7 keeps the
    // remainder from going negative. On a Wednesday with weeks starting on Sunday, (3 - 7 + 7) % 7
    // is 3, which leads back to Sunday.
    const int back = (today.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7;
    const QDate weekStart = today.addDays(-back);
    // Month steps start from the first, a day every month has, so addMonths never has to shorten
    // the date. A month's last day is the next month's first minus one, which gets February right
    // too.
    const QDate monthStart(today.year(), today.month(), 1);
    const struct
    {
        const char *words;
        QDate first;
        QDate last;
    } ranges[] = {
        {"this week", weekStart, weekStart.addDays(6)},
        {"next week", weekStart.addDays(7), weekStart.addDays(13)},
        {"last week", weekStart.addDays(-7), weekStart.addDays(-1)},
        {"this month", monthStart, monthStart.addMonths(1).addDays(-1)},
        {"next month", monthStart.addMonths(1), monthStart.addMonths(2).addDays(-1)},
        {"last month", monthStart.addMonths(-1), monthStart.addDays(-1)},
    };
    for (const auto &range : ranges) {
        if (said == QLatin1String(range.words))
            return std::pair{range.first, range.last};
    }
    return std::nullopt;
}

QString spanText(const std::pair<QDate, QDate> &span, const QLocale &locale, QDate today)
{
    // One end outside the current year puts the year on both, as in "Dec 30, 2024 – Jan 2, 2025".
    const bool withYears = span.first.year() != today.year() || span.second.year() != today.year();
    const QString pattern = withYears ? QStringLiteral("MMM d, yyyy") : QStringLiteral("MMM d");
    if (span.first == span.second)
        return locale.toString(span.first, pattern);
    return locale.toString(span.first, pattern) + QStringLiteral(" \u2013 ") + locale.toString(span.second, pattern);
}

std::optional<QString> shownRange(const CalendarEventsViewPayload &payload, const QLocale &locale,
                                  const QTimeZone &zone, const QDateTime &now)
{
    const QString words = payload.rangeLabel.value_or(QString()).trimmed();
    if (words.isEmpty())
        return std::nullopt;
    const QDate today = now.toTimeZone(zone).date();
    const std::optional<std::pair<QDate, QDate>> named = namedDays(words, locale, today);
    const std::optional<std::pair<QDate, QDate>> span = startDays(payload.events, zone);
    // The label stands when it can't be checked, because its words are unknown or no start is
    // readable, and when every readable start lies inside it. If it says "today" on March 4 but
    // events start on the 4th and the 6th, the head shows "Mar 4 – Mar 6" instead.
    if (!named || !span || (named->first <= span->first && span->second <= named->second))
        return words;
    return spanText(*span, locale, today);
}

} // namespace quillstead::CalendarRangeRules
