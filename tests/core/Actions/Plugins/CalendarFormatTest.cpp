/*
 * Checks the calendar cards' texts: time ranges, single times, compact and full forms, attendee
 * names, and the label at the head of the card. Locale, time zone and, where it matters, the
 * current time are passed in, so the results do not depend on the machine. Times are given as ISO
 * texts and shown in New York time. The rule that recurs throughout is that text which cannot be
 * read as an instant or a day is shown as it came, never guessed at.
 */
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Services/Coding/DateTexts.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
const QTimeZone newYork("America/New_York");

// Expected times are built from the locale's own data, so the tests hold whichever kind of space
// it puts before AM or PM.
QString shortTime(int hour, int minute)
{
    return us.toString(QTime(hour, minute), QLocale::ShortFormat);
}

// The expected texts hold characters outside ASCII, such as the middle dot, dash and arrow, so
// they are decoded as UTF-8.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(CalendarFormat, ProposalTimeRange)
{
    const struct
    {
        const char *name;
        const char *start;
        const char *end;
        QString expected;
    } rows[] = {
        {"sameLocalDay", "2025-03-04T20:00:00Z", "2025-03-04T20:30:00Z",
         s("Mar 4, 2025 · ") + shortTime(15, 0) + s(" – ") + shortTime(15, 30)},
        {"offsetsOnlyFixTheInstant", "2025-03-04T12:00:00-08:00", "2025-03-04T21:30:00+01:00",
         s("Mar 4, 2025 · ") + shortTime(15, 0) + s(" – ") + shortTime(15, 30)},
        {"fractionalSeconds", "2025-03-04T20:00:00.250Z", "2025-03-04T20:30:00.500Z",
         s("Mar 4, 2025 · ") + shortTime(15, 0) + s(" – ") + shortTime(15, 30)},
        // 23:00 to 00:30 in New York: two days there, though one day in UTC.
        {"crossesLocalMidnight", "2025-03-05T04:00:00Z", "2025-03-05T05:30:00Z",
         s("Mar 4, 2025, ") + shortTime(23, 0) + s(" → Mar 5, 2025, ") + shortTime(0, 30)},
        {"endBeforeStartStillFormatted", "2025-03-04T20:30:00Z", "2025-03-04T20:00:00Z",
         s("Mar 4, 2025 · ") + shortTime(15, 30) + s(" – ") + shortTime(15, 0)},
        {"noZoneIsRaw", "2025-03-04T15:00:00", "2025-03-04T16:00:00Z", s("2025-03-04T15:00:00 → 2025-03-04T16:00:00Z")},
        {"emptyIsRaw", "", "", s(" → ")},
    };
    // If either end has no zone, both are shown raw, even the one that could be read. An end
    // before its start is formatted as given, not swapped.
    for (const auto &row : rows)
        EXPECT_EQ(CalendarFormat::timeRange(s(row.start), s(row.end), us, newYork), row.expected) << row.name;
}

TEST(CalendarFormat, SingleDateTime)
{
    // 18:00 at -07:00 is 01:00Z on the 27th, which is 21:00 on the 26th in New York: the day shown
    // is the local one, not the UTC one.
    EXPECT_EQ(CalendarFormat::dateTime(s("2026-05-26T18:00:00-07:00"), us, newYork),
              s("May 26, 2026, ") + shortTime(21, 0));
    EXPECT_EQ(CalendarFormat::dateTime(s("2026-05-26T18:00:00.500Z"), us, newYork),
              s("May 26, 2026, ") + shortTime(14, 0));
    // A blank in place of the "T", a missing offset and a leading blank each make the text
    // unreadable. It comes back unchanged, without trimming.
    for (const char *raw : {"2026-05-26 18:00", "tomorrow at 6", "2026-05-26T18:00:00", " 2026-05-26T18:00:00Z"})
        EXPECT_EQ(CalendarFormat::dateTime(s(raw), us, newYork), s(raw)) << raw;
}

TEST(CalendarFormat, CompactTimeOrDay)
{
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(9, 0), newYork); // a Tuesday
    // The day is judged in local time: 04:30Z on the 6th is still 23:30 on the 5th, so it shows as
    // today, with the time alone. An all-day entry must be a plain, real date; 30 February and a
    // full date-time both come back raw.
    const struct
    {
        const char *name;
        const char *start;
        bool allDay;
        QString expected;
    } rows[] = {
        {"today", "2024-03-05T20:30:00Z", false, shortTime(15, 30)},
        {"tomorrow", "2024-03-06T14:00:00Z", false, s("Tomorrow · ") + shortTime(9, 0)},
        {"threeDaysAhead", "2024-03-08T20:30:00Z", false, s("Fri · 3:30 PM")},
        {"lastWeek", "2024-02-27T17:00:00Z", false, s("Tue · 12:00 PM")},
        {"lateTonightInUtcIsTomorrow", "2024-03-06T04:30:00Z", false, shortTime(23, 30)},
        {"allDay", "2024-03-05", true, s("Mar 5 · all")},
        {"noOffsetIsRaw", "2024-03-05T15:00:00", false, s("2024-03-05T15:00:00")},
        {"allDayGivenADateTimeIsRaw", "2024-03-05T15:00:00Z", true, s("2024-03-05T15:00:00Z")},
        {"allDayNotADay", "2024-02-30", true, s("2024-02-30")},
    };
    // The end is a word that could not be parsed, which shows that the compact form looks at the
    // start only.
    for (const auto &row : rows)
        EXPECT_EQ(CalendarFormat::compactTimeOrDay(s(row.start), s("ignored"), row.allDay, us, newYork, now),
                  row.expected)
            << row.name;
}

TEST(CalendarFormat, FullTimeRange)
{
    // An all-day end is exclusive, so 5 to 6 March is a single day and 5 to 8 March runs through
    // Thursday the 7th. All-day ranges keep "all day" even when a date is unreadable. Timed ranges
    // use the long date within one day and the shorter one across midnight.
    const struct
    {
        const char *name;
        const char *start;
        const char *end;
        bool allDay;
        QString expected;
    } rows[] = {
        {"oneAllDay", "2024-03-05", "2024-03-06", true, s("Tuesday, March 5, 2024 · all day")},
        {"threeAllDays", "2024-03-05", "2024-03-08", true,
         s("Tuesday, March 5, 2024 → Thursday, March 7, 2024 · all day")},
        {"allDayUnreadable", "2024-03-05", "soon", true, s("2024-03-05 → soon · all day")},
        {"timedOneDay", "2024-03-05T20:00:00Z", "2024-03-05T21:00:00Z", false,
         s("Tuesday, March 5, 2024 · ") + shortTime(15, 0) + s(" – ") + shortTime(16, 0)},
        {"timedOverMidnight", "2024-03-06T04:00:00Z", "2024-03-06T06:00:00Z", false,
         s("Mar 5, 2024, ") + shortTime(23, 0) + s(" → Mar 6, 2024, ") + shortTime(1, 0)},
        {"timedNoOffset", "2024-03-05T15:00:00", "2024-03-05T16:00:00Z", false,
         s("2024-03-05T15:00:00 → 2024-03-05T16:00:00Z")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CalendarFormat::fullTimeRange(s(row.start), s(row.end), row.allDay, us, newYork), row.expected)
            << row.name;
}

TEST(CalendarFormat, AttendeeNamesAndLabels)
{
    using Attendee = CalendarEventsViewPayload::CalendarEvent::Attendee;
    // A name is the part of the address before "@"; the attendee's response plays no role.
    EXPECT_EQ(CalendarFormat::attendeeNames({Attendee{s("ana@x.com"), {}}, Attendee{s("ben@y.org"), s("accepted")}}),
              s("ana, ben"));
    // With no "@", or nothing before it, the whole address stands in. An empty address still takes
    // its place in the list, which is where the trailing comma and blank come from.
    EXPECT_EQ(CalendarFormat::attendeeNames({Attendee{s("no-at-sign"), {}}, Attendee{s("@@"), {}}, Attendee{{}, {}}}),
              s("no-at-sign, @@, "));

    CalendarEventsViewPayload payload;
    EXPECT_EQ(CalendarFormat::headLabel(std::nullopt, us, newYork, QDateTime::currentDateTimeUtc()),
              s("calendar · no events"));
    payload.rangeLabel = s("  today \n");
    EXPECT_EQ(CalendarFormat::headLabel(payload, us, newYork, QDateTime::currentDateTimeUtc()),
              s("calendar · today · no events"));
    // The added event has no start, so there is no day to hold against the word "today" and the
    // label keeps it.
    payload.events.resize(1);
    EXPECT_EQ(CalendarFormat::headLabel(payload, us, newYork, QDateTime::currentDateTimeUtc()),
              s("calendar · today · 1 event"));
    payload.rangeLabel = s("   ");
    payload.events.resize(2);
    EXPECT_EQ(CalendarFormat::headLabel(payload, us, newYork, QDateTime::currentDateTimeUtc()),
              s("calendar · 2 events"));

    EXPECT_EQ(CalendarFormat::skeletonHeadLabel(std::nullopt), s("calendar · loading…"));
    EXPECT_EQ(CalendarFormat::skeletonHeadLabel(s("")), s("calendar · loading…"));
    // Unlike headLabel, the loading label does not trim: an empty range is dropped, but a single
    // blank is kept between the dots.
    EXPECT_EQ(CalendarFormat::skeletonHeadLabel(s(" ")), s("calendar ·   · loading…"));
}

// The eyebrow keeps the assistant's words for the range only while the events fall in the range
// those words name; otherwise it names the days the events start on.
TEST(CalendarFormat, HeadLabelNamesTheRangeTheEventsSpan)
{
    // Wednesday, 4 March 2026 in New York; its week runs Sunday 1 to Saturday 7 March.
    const QDateTime now = QDateTime::fromString(s("2026-03-04T15:00:00Z"), Qt::ISODate);
    // Range words are matched without regard to case but shown as typed. When they do not fit, the
    // first and last local start days replace them, or one day if there is just one; 1 April lies
    // outside next week, 8 to 14 March. Years appear in the row whose days fall in two different
    // years. 02:00Z on 8 March is 21:00 on Saturday the 7th, still this week.
    const struct
    {
        const char *name;
        std::optional<QString> range;
        QStringList starts;
        QString expected;
    } rows[] = {
        {"weeks of events under this week",
         s("this week"),
         {s("2026-01-05T15:00:00Z"), s("2026-02-10"), s("2026-03-20T15:00:00Z")},
         s("calendar · Jan 5 – Mar 20 · 3 events")},
        {"this week holds them",
         s("This week"),
         {s("2026-03-01"), s("2026-03-07T20:00:00Z")},
         s("calendar · This week · 2 events")},
        // 02:00 UTC on the 8th is still Saturday evening in New York.
        {"the week's last evening in the local zone",
         s("this week"),
         {s("2026-03-02T15:00:00Z"), s("2026-03-08T02:00:00Z")},
         s("calendar · this week · 2 events")},
        {"today holds them",
         s("today"),
         {s("2026-03-04T13:00:00Z"), s("2026-03-04T22:00:00Z")},
         s("calendar · today · 2 events")},
        {"tomorrow over today and tomorrow",
         s("tomorrow"),
         {s("2026-03-04T16:00:00Z"), s("2026-03-05T16:00:00Z")},
         s("calendar · Mar 4 – Mar 5 · 2 events")},
        {"one day outside next week", s("next week"), {s("2026-04-01")}, s("calendar · Apr 1 · 1 event")},
        {"across a new year",
         s("this month"),
         {s("2026-12-30"), s("2027-01-02")},
         s("calendar · Dec 30, 2026 – Jan 2, 2027 · 2 events")},
        {"words the card cannot check stay",
         s("the offsite"),
         {s("2026-01-05"), s("2026-06-01")},
         s("calendar · the offsite · 2 events")},
        {"no start that reads keeps the words",
         s("this week"),
         {s("soon"), s("")},
         s("calendar · this week · 2 events")},
        {"no words stay none", std::nullopt, {s("2026-01-05"), s("2026-06-01")}, s("calendar · 2 events")},
    };
    for (const auto &row : rows) {
        CalendarEventsViewPayload payload;
        payload.rangeLabel = row.range;
        for (const QString &start : row.starts) {
            CalendarEventsViewPayload::CalendarEvent event;
            event.startIso = start;
            // A plain date such as 2026-02-10 has ten characters, which marks the event as
            // all-day. "soon" and the empty text go in as timed starts that cannot be read.
            event.allDay = start.size() == 10;
            payload.events.append(event);
        }
        EXPECT_EQ(CalendarFormat::headLabel(payload, us, newYork, now), row.expected) << row.name;
    }
}

TEST(CalendarFormat, SkeletonRows)
{
    const struct
    {
        std::optional<qint64> hint;
        // A missing, zero or negative hint gives two rows, and larger ones stop at four. The limit
        // has to apply before the hint is narrowed to int: INT64_MAX cut to 32 bits would be -1
        // and give two rows, not four.
        int rows;
    } rows[] = {{std::nullopt, 2}, {0, 2}, {-3, 2}, {1, 1}, {3, 3}, {4, 4}, {9, 4}, {INT64_MAX, 4}};
    for (const auto &row : rows)
        EXPECT_EQ(CalendarFormat::skeletonRowCount(row.hint), row.rows) << row.hint.value_or(-999);
}

TEST(CalendarFormat, TenThousandAttendeesAreAllNamed)
{
    QList<CalendarEventsViewPayload::CalendarEvent::Attendee> attendees;
    for (int i = 0; i < 10000; ++i)
        attendees.append({QStringLiteral("p%1@x.com").arg(i), std::nullopt});
    const QString names = CalendarFormat::attendeeNames(attendees);
    // The addresses hold no commas of their own, so 9999 separators mean that all 10000 names are
    // there, with no cut and no "and more" at the end.
    EXPECT_EQ(names.count(u','), 9999);
    EXPECT_TRUE(names.endsWith(QStringLiteral("p9999")));
}
