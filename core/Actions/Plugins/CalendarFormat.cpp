/*
 * Formats event and proposal times for display, along with the head and placeholder values of the
 * calendar card. Texts go through instant or day first; when one is refused, the raw text is shown
 * instead of an error. Instants are moved to the given zone before days are compared, while
 * all-day dates are never converted. The head label gets its range from CalendarRangeRules, which
 * calls back into instant and day to read the events.
 */
#include "core/Actions/Plugins/CalendarFormat.h"

#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/Plugins/CalendarRangeRules.h"
#include "core/Actions/Plugins/CalendarTime.h"
#include "core/Services/Coding/DateTexts.h"

#include <QStringList>

#include <algorithm>

namespace quillstead {

namespace CalendarFormat {

namespace {

// The blanks on both sides belong to the separators. spoken replaces these exact strings, so a
// text built with other spacing would keep its symbol.
const QString dot = QStringLiteral(" \u00B7 ");
const QString arrow = QStringLiteral(" \u2192 ");
const QString dash = QStringLiteral(" \u2013 ");

} // namespace

std::optional<QDateTime> instant(const QString &iso)
{
    if (!CalendarTime::validateIso8601WithOffset(iso))
        return std::nullopt;
    return TagDates::parseIso8601WithOffset(iso);
}

std::optional<QDate> day(const QString &text)
{
    // A plain day has exactly ten characters, so a full date-time is turned away here. An
    // impossible day such as 2025-02-30 passes this test and fails the validity check below.
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString timeRange(const QString &startIso, const QString &endIso, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> start = instant(startIso);
    const std::optional<QDateTime> end = instant(endIso);
    // One unreadable end sends both back raw, so a formatted time is never paired with a raw one.
    if (!start || !end)
        return startIso + arrow + endIso;
    // The day is judged in the display zone: 23:30 to 00:30 UTC spans two days in UTC, but at
    // UTC+2 it is 1:30 to 2:30 on a single day and takes the short form.
    if (DateTexts::sameDay(*start, *end, zone))
        return DateTexts::mediumDate(*start, locale, zone) + dot + DateTexts::shortTime(*start, locale, zone) + dash
            + DateTexts::shortTime(*end, locale, zone);
    return DateTexts::mediumDateTime(*start, locale, zone) + arrow + DateTexts::mediumDateTime(*end, locale, zone);
}

QString spoken(const QString &shown)
{
    // Only the spaced separators match, so the hyphens inside a raw "2025-03-04" stay as they are.
    QString said = shown;
    said.replace(dot, QStringLiteral(", "));
    said.replace(dash, QStringLiteral(" to "));
    said.replace(arrow, QStringLiteral(" to "));
    return said;
}

QString dateTime(const QString &iso, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> at = instant(iso);
    return at ? DateTexts::mediumDateTime(*at, locale, zone) : iso;
}

QString compactTimeOrDay(const QString &start, const QString &, bool allDay, const QLocale &locale,
                         const QTimeZone &zone, const QDateTime &now)
{
    // An all-day date has no zone; converting it could move it to a neighbouring day.
    if (allDay) {
        const std::optional<QDate> first = day(start);
        if (!first)
            return start;
        return locale.toString(*first, QStringLiteral("MMM d")) + QStringLiteral(" \u00B7 all");
    }
    const std::optional<QDateTime> at = instant(start);
    if (!at)
        return start;
    // Both the start and now are moved to the same zone before their dates are compared. With a
    // zone of UTC-5, a start at 01:00 UTC on March 5 is 8 PM on March 4, and counts as today while
    // it is still the 4th there.
    const QDateTime local = at->toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    if (local.date() == today)
        return DateTexts::shortTime(*at, locale, zone);
    // Past days have no word of their own: yesterday's event falls through to the weekday form, as
    // does one a week ahead.
    if (local.date() == today.addDays(1))
        return QStringLiteral("Tomorrow") + dot + DateTexts::shortTime(*at, locale, zone);
    // Fixed 12-hour form whatever the locale prefers; the weekday and the day period are the locale's.
    return locale.toString(local, QStringLiteral("ddd \u00B7 h:mm AP"));
}

QString fullTimeRange(const QString &start, const QString &end, bool allDay, const QLocale &locale,
                      const QTimeZone &zone)
{
    if (allDay) {
        const std::optional<QDate> first = day(start);
        const std::optional<QDate> after = day(end);
        if (!first || !after)
            return start + arrow + end + QStringLiteral(" \u00B7 all day");
        // The end day is exclusive: March 4 to March 5 is the single day March 4, and March 4 to
        // March 7 reads as the 4th to the 6th. Should stepping back leave the range QDate can
        // hold, the end itself is used.
        const QDate before = after->addDays(-1);
        const QDate last = before.isValid() ? before : *after;
        if (*first == last)
            return DateTexts::fullDate(*first, locale) + QStringLiteral(" \u00B7 all day");
        return DateTexts::fullDate(*first, locale) + arrow + DateTexts::fullDate(last, locale)
            + QStringLiteral(" \u00B7 all day");
    }
    const std::optional<QDateTime> from = instant(start);
    const std::optional<QDateTime> to = instant(end);
    if (!from || !to)
        return start + arrow + end;
    if (DateTexts::sameDay(*from, *to, zone))
        return DateTexts::fullDate(*from, locale, zone) + dot + DateTexts::shortTime(*from, locale, zone) + dash
            + DateTexts::shortTime(*to, locale, zone);
    return DateTexts::mediumDateTime(*from, locale, zone) + arrow + DateTexts::mediumDateTime(*to, locale, zone);
}

QString attendeeNames(const QList<CalendarEventsViewPayload::CalendarEvent::Attendee> &attendees)
{
    QStringList names;
    names.reserve(attendees.size());
    for (const auto &attendee : attendees) {
        // Empty parts are skipped, so an address that starts with "@" yields what follows it, and
        // only an empty text or a bare "@" is shown whole.
        const QStringList pieces = attendee.email.split(u'@', Qt::SkipEmptyParts);
        names.append(pieces.isEmpty() ? attendee.email : pieces.first());
    }
    return names.join(QStringLiteral(", "));
}

QString headLabel(const std::optional<CalendarEventsViewPayload> &payload, const QLocale &locale, const QTimeZone &zone,
                  const QDateTime &now)
{
    QString label = QStringLiteral("calendar") + dot;
    if (payload) {
        // A missing or blank range adds neither text nor separator, which avoids two dots in a
        // row.
        if (const std::optional<QString> range = CalendarRangeRules::shownRange(*payload, locale, zone, now))
            label += *range + dot;
    }
    // No payload counts as zero events and reads "calendar · no events".
    const qsizetype count = payload ? payload->events.size() : 0;
    if (count == 0)
        label += QStringLiteral("no events");
    else if (count == 1)
        label += QStringLiteral("1 event");
    else
        label += QString::number(count) + QStringLiteral(" events");
    return label;
}

QString skeletonHeadLabel(const std::optional<QString> &rangeLabel)
{
    if (!rangeLabel || rangeLabel->isEmpty())
        return QStringLiteral("calendar") + dot + QStringLiteral("loading\u2026");
    return QStringLiteral("calendar") + dot + *rangeLabel + dot + QStringLiteral("loading\u2026");
}

int skeletonRowCount(std::optional<qint64> partialEventCountHint)
{
    if (!partialEventCountHint || *partialEventCountHint <= 0)
        return 2;
    // Limited while still 64 bits wide, so a huge hint can't overflow the int: 9 gives 4 and 1
    // gives 1.
    return int(std::min<qint64>(*partialEventCountHint, 4));
}

} // namespace CalendarFormat

} // namespace quillstead
