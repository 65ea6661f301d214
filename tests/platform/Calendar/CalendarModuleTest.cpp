/*
 * Exercises the reading and rewriting of iCalendar data at two levels: byte arrays handed to the
 * calendar module's table, and files in a temporary folder handled by ICalendarFileStore. The
 * module tests build their input from small text helpers, read it in a window fixed in early 2026,
 * and compare the items found and the damage reported. The store tests lay out folders with put(),
 * ask for the collections, and pass the identifiers they get back into the reading calls. Edits go
 * the same way round: change, then read again, so that both the result and what had to survive are
 * checked.
 */
#include "platform/Calendar/CalendarModule.h"
#include "platform/Calendar/ICalendarFileStore.h"

#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/UnreadableFilePrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

#include <stdio.h>

namespace quillstead {
namespace {

// The items are pasted in as they are, so each must be a whole component that ends in its own
// CRLF; otherwise END:VCALENDAR would run on from its last line.
QByteArray calendar(const QByteArray &items)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + items + "END:VCALENDAR\r\n";
    return out;
}

// The UID is left to the caller, which lets a case leave it out and see what identifier the module
// gives instead. Each line passed in must bring its own CRLF.
QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nDTSTAMP:20260101T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// The reads go through the module's table, as the stores' do.
const CalendarModule &module()
{
    const CalendarModule *loaded = CalendarModule::get();
    // A fatal gtest assertion only compiles in a function that returns void, so a missing module
    // is reported by an exception, which fails the calling test instead of letting it dereference
    // null.
    if (!loaded)
        throw std::runtime_error("the calendar module did not load");
    return *loaded;
}

const CalendarCollection home{QStringLiteral("/c"), QStringLiteral("Home"), QStringLiteral("On this computer"), true};
// Also passed as the last argument of withReminderChanged, so that those edits do not depend on
// the day the tests run.
const QDateTime windowStart(QDate(2026, 1, 14), QTime(9, 0), Qt::UTC);
// Sixty-one days on is 16 March 2026, 09:00 UTC. Tests that need a shorter window count 21 days
// from the start instead, which ends on 4 February at 09:00 UTC.
const QDateTime windowEnd = windowStart.addDays(61);

// Hostile files stay within the bounds; a damaged one is named with why (the first fault found), and
// what libical could read of it is kept.
TEST(CalendarModule, HostileFilesStayBounded)
{
    using Reason = UnreadableFile::Reason;
    // The undamaged model from which several rows below are cut or extended. Its single event lies
    // inside the window, so a count of 1 in such a row means the event was still read, and 0 means
    // it was given up.
    const QByteArray whole = calendar(event("UID:w\r\nDTSTART:20260115T100000Z\r\nSUMMARY:Standup\r\n"));
    QByteArray manyComponents;
    // One more than the 1,000 components allowed. Each gets a UID of its own, so they are separate
    // events and not versions of a single one.
    for (int i = 0; i < 1001; ++i)
        manyComponents += event("UID:m" + QByteArray::number(i) + "\r\nDTSTART:20260115T100000Z\r\n");
    struct Row
    {
        const char *name;
        QByteArray file;
        qsizetype occurrences;
        // Empty when the file must not be reported at all. This is independent of the count: NUL
        // bytes after a whole calendar give one occurrence and a reason, while an event with a
        // missing or impossible start gives no occurrence and no reason, since the file itself is
        // intact.
        std::optional<Reason> reason;
    };
    // The two endless-looking rules end differently. FREQ=SECONDLY from 2020 has about 190 million
    // dates before the window, yet must still fill the result up to maxOccurrences. The minutely
    // rule with a COUNT starts in 1900, some 66 million steps before the window, and must give up
    // with nothing found, although its two billion dates reach far past 2026. Among the cut files,
    // the one that lacks only END:VCALENDAR still holds its whole event, and even so no occurrence
    // is expected from it.
    const std::vector<Row> rows = {
        {"no UID takes the file name", calendar(event("DTSTART:20260115T100000Z\r\nSUMMARY:x\r\n")), 1, {}},
        {"FREQ=SECONDLY stops at the occurrence bound",
         calendar(event("UID:s\r\nDTSTART:20200101T000000Z\r\nRRULE:FREQ=SECONDLY\r\n")),
         CalendarModule::maxOccurrences,
         {}},
        {"a huge COUNT far in the past stops at the step bound",
         calendar(event("UID:c\r\nDTSTART:19000101T000000Z\r\nRRULE:FREQ=MINUTELY;COUNT=2000000000\r\n")),
         0,
         {}},
        {"unknown TZID reads as this computer's clock",
         calendar(event("UID:z\r\nDTSTART;TZID=Mars/Olympus:20260115T100000\r\n")),
         1,
         {}},
        {"an unknown property is no damage",
         calendar(event("UID:x\r\nDTSTART:20260115T100000Z\r\nX-OTHER:1\r\n")),
         1,
         {}},
        {"more than 1,000 components is skipped", calendar(manyComponents), 0, Reason::tooManyItems},
        {"over 1 MiB is skipped",
         calendar(event("UID:b\r\nDTSTART:20260115T100000Z\r\nDESCRIPTION:" + QByteArray(1 << 20, 'x') + "\r\n")), 0,
         Reason::tooLarge},
        {"zero-filled", QByteArray(whole.size(), '\0'), 0, Reason::notText},
        {"NUL bytes after a whole calendar", whole + QByteArray(32, '\0'), 1, Reason::notText},
        {"invalid UTF-8", calendar(event("UID:u\r\nDTSTART:20260115T100000Z\r\nSUMMARY:Caf\xe9\r\n")), 1,
         Reason::notUtf8},
        {"a lone surrogate", calendar(event("UID:u\r\nDTSTART:20260115T100000Z\r\nSUMMARY:A\xed\xa0\x80\r\n")), 1,
         Reason::notUtf8},
        {"cut short inside the event", whole.left(whole.indexOf("SUMMARY") + 4), 0, Reason::truncated},
        {"cut short before the calendar's end", whole.left(whole.indexOf("END:VCALENDAR")), 0, Reason::truncated},
        {"not a calendar", "hello\r\nworld", 0, Reason::notThisFormat},
        {"no start", calendar(event("UID:n\r\nSUMMARY:x\r\n")), 0, {}},
        {"a start that is no date", calendar(event("UID:d\r\nDTSTART:2026-99-99\r\n")), 0, {}},
        {"empty", QByteArray(), 0, Reason::notThisFormat},
    };
    for (const Row &row : rows) {
        const ReadResult<EventOccurrence> read
            = module().occurrences(row.file, QStringLiteral("F.ics"), home, windowStart, windowEnd);
        EXPECT_EQ(read.items.size(), row.occurrences) << row.name;
        // At most one entry is expected per file, under the name that was passed in, even where a
        // file has more than one thing wrong with it.
        const QList<UnreadableFile> expected
            = row.reason ? QList<UnreadableFile>{{QStringLiteral("F.ics"), *row.reason}} : QList<UnreadableFile>();
        EXPECT_EQ(read.unreadable, expected) << row.name;
    }
    const QList<EventOccurrence> noUid = module()
                                             .occurrences(calendar(event("DTSTART:20260115T100000Z\r\n")),
                                                          QStringLiteral("F.ics"), home, windowStart, windowEnd)
                                             .items;
    ASSERT_EQ(noUid.size(), 1);
    // The identifier is the file name without its suffix, so F.ics gives F.
    EXPECT_EQ(noUid.front().identifier, QStringLiteral("F"));
    const QByteArray todo
        = calendar("BEGIN:VTODO\r\nUID:r1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Milk\r\nEND:VTODO\r\n");
    // The last 20 bytes are the 15 of END:VCALENDAR with its line break and 5 of the line before,
    // so the text stops at END:VT. Reminders must report such a cut just as events do.
    EXPECT_EQ(module().reminders(todo.left(todo.size() - 20), QStringLiteral("R.ics"), home).unreadable,
              (QList<UnreadableFile>{{QStringLiteral("R.ics"), Reason::truncated}}));
}

// What libical could not read of a damaged file would be lost if it were written again.
TEST(CalendarModule, ADamagedFileIsNeverRewritten)
{
    // The reminder r1 stands whole in front of the damage, so the edits below could find it. They
    // must refuse all the same, because the bytes after it could not be carried over into a new
    // file.
    const QByteArray file
        = calendar("BEGIN:VTODO\r\nUID:r1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Milk\r\nEND:VTODO\r\n")
        + QByteArray(8, '\0') + "BEGIN:VCALENDAR\r\n";
    ReminderChange change;
    change.completed = true;
    // No value means the edit was refused. That differs from an empty byte array, which
    // withoutReminder returns when it took out the last item.
    EXPECT_EQ(module().withReminderChanged(file, QStringLiteral("x.ics"), QStringLiteral("r1"), change, windowStart),
              std::nullopt);
    EXPECT_EQ(module().withoutReminder(file, QStringLiteral("x.ics"), QStringLiteral("r1")), std::nullopt);
}

TEST(CalendarModule, RepeatsAllDayEndsExceptionsAndOverrides)
{
    // 1 December 2025 is a Monday, so the rule gives 19 January, 26 January and 2 February inside
    // the 21 days. The second event has the same UID and a RECURRENCE-ID, which makes it a
    // replacement for the date it names and not an event of its own. In the all-day event DTEND is
    // the day after the last one, as iCalendar defines it.
    const QByteArray file = calendar(
        event("UID:weekly\r\nSUMMARY:Standup\r\nDTSTART:20251201T090000Z\r\nDTEND:20251201T093000Z\r\n"
              "RRULE:FREQ=WEEKLY\r\nEXDATE:20260126T090000Z\r\n")
        + event("UID:weekly\r\nRECURRENCE-ID:20260202T090000Z\r\nSUMMARY:Moved\r\nDTSTART:20260203T140000Z\r\n"
                "DTEND:20260203T150000Z\r\n")
        + event("UID:trip\r\nSUMMARY:Trip\r\nDTSTART;VALUE=DATE:20260120\r\nDTEND;VALUE=DATE:20260123\r\n"));
    const QList<EventOccurrence> found
        = module().occurrences(file, QStringLiteral("x.ics"), home, windowStart, windowStart.addDays(21)).items;
    // The result is compared in the order the module gives it, which is not by time: the moved
    // occurrence of 3 February comes before the trip of 20 January, because the occurrences of the
    // weekly event stay together.
    QStringList seen;
    for (const EventOccurrence &occurrence : found)
        seen.append(occurrence.identifier + QLatin1Char(' ')
                    + (occurrence.allDay ? occurrence.firstDay.toString(Qt::ISODate) + QLatin1Char('/')
                               + occurrence.lastDay.toString(Qt::ISODate)
                                         : occurrence.start.toString(Qt::ISODate)));
    // Mondays in the window: the 26th excepted, 2 February moved to the 3rd; the trip's last day is the 22nd.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("weekly 2026-01-19T09:00:00Z"), QStringLiteral("weekly 2026-02-03T14:00:00Z"),
                           QStringLiteral("trip 2026-01-20/2026-01-22")}))
        << qPrintable(seen.join(u','));
}

// Extra dates beside the rule (or beside a lone start) are occurrences too; one the rule already
// gives, or an excepted one, is not doubled or kept.
TEST(CalendarModule, ExtraDatesAreOccurrencesToo)
{
    // For the review, the start and two extra dates remain, since 20 January at 09:00 is named
    // twice. The weekly rule gives the 19th and 26th; its RDATE on the 26th adds nothing, 2
    // February at 12:00 is new, and 3 February is both added and excepted, so it drops out. The
    // late event has its start before the window and its extra date after it, so it gives nothing.
    // An extra date takes the length of its event: 15:00 becomes 15:00 to 16:00 for the one-hour
    // review.
    const QByteArray file
        = calendar(event("UID:review\r\nSUMMARY:Review\r\nDTSTART:20260120T090000Z\r\nDTEND:20260120T100000Z\r\n"
                         "RDATE:20260127T090000Z\r\nRDATE:20260203T150000Z,20260120T090000Z\r\n")
                   + event("UID:weekly\r\nSUMMARY:Standup\r\nDTSTART:20260119T090000Z\r\nDTEND:20260119T093000Z\r\n"
                           "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20260126T090000Z\r\nRDATE:20260202T120000Z\r\n"
                           "RDATE:20260203T120000Z\r\nEXDATE:20260203T120000Z\r\n")
                   + event("UID:late\r\nSUMMARY:Late\r\nDTSTART:20260101T090000Z\r\nRDATE:20260301T090000Z\r\n"));
    const QList<EventOccurrence> found
        = module().occurrences(file, QStringLiteral("x.ics"), home, windowStart, windowStart.addDays(21)).items;
    QStringList seen;
    for (const EventOccurrence &occurrence : found)
        seen.append(occurrence.identifier + u' ' + occurrence.start.toString(Qt::ISODate) + u'/'
                    + occurrence.end.toString(Qt::ISODate));
    // Sorting takes the order of rule dates and extra dates out of the comparison. Plain text
    // order is enough, because identifier and ISO date come first in each entry.
    seen.sort();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("review 2026-01-20T09:00:00Z/2026-01-20T10:00:00Z"),
                           QStringLiteral("review 2026-01-27T09:00:00Z/2026-01-27T10:00:00Z"),
                           QStringLiteral("review 2026-02-03T15:00:00Z/2026-02-03T16:00:00Z"),
                           QStringLiteral("weekly 2026-01-19T09:00:00Z/2026-01-19T09:30:00Z"),
                           QStringLiteral("weekly 2026-01-26T09:00:00Z/2026-01-26T09:30:00Z"),
                           QStringLiteral("weekly 2026-02-02T12:00:00Z/2026-02-02T12:30:00Z")}))
        << qPrintable(seen.join(u','));
}

// Each extra or excepted date is read in the zone its own value names (a TZID, the file's VTIMEZONE,
// UTC), or as this computer's clock when it names none; a PERIOD gives the occurrence its own end.
// Run on a computer that is neither in UTC nor in the events' zone, where a zone left unread shows.
TEST(CalendarModule, ExtraAndExceptedDatesAreReadInTheirOwnZone)
{
    // Tokyo is nine hours ahead of UTC all year and eight ahead of Berlin in January, so 11:00
    // read in the wrong zone shows as 02:00Z instead of 10:00Z.
    const test::ScopedTimeZone tokyo("Asia/Tokyo");
    // In January Berlin is one hour ahead of UTC, so this event runs from 10:00Z to 11:00Z. An
    // extra date that has no end of its own must come out one hour long as well.
    const QByteArray berlinHour = "DTSTART;TZID=Europe/Berlin:20260120T110000\r\n"
                                  "DTEND;TZID=Europe/Berlin:20260120T120000\r\n";
    // No system time zone database has a zone of this name, so its one-hour offset can only come
    // from this definition. If it were ignored, the times would fall back to the Tokyo clock.
    const QByteArray office = "BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                              "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    // A PERIOD overrides the event's length: 11:00 to 13:30 in Berlin gives 10:00Z to 12:30Z, two
    // and a half hours instead of one, and PT45M from 11:00Z ends at 11:45Z. The all-day event
    // covers two days, 20 and 21 January, so its extra dates cover two days as well, such as the
    // 27th and 28th.
    const struct
    {
        const char *name;
        QByteArray file;
        // Written in UTC, or as first and last day for an all-day event. Dates are matched as
        // moments and not as text: 27 January at 10:00Z and 11:00 in Berlin are the same
        // occurrence, which is why the last row expects two entries and not three.
        QStringList expected;
    } rows[] = {
        {"a TZID",
         calendar(event("UID:e\r\n" + berlinHour + "RDATE;TZID=Europe/Berlin:20260127T110000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T10:00:00Z/2026-01-27T11:00:00Z"}},
        {"several values under one TZID",
         calendar(event("UID:e\r\n" + berlinHour + "RDATE;TZID=Europe/Berlin:20260127T110000,20260203T113000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T10:00:00Z/2026-01-27T11:00:00Z",
          "2026-02-03T10:30:00Z/2026-02-03T11:30:00Z"}},
        {"a zone the file defines",
         calendar(office
                  + event("UID:e\r\nDTSTART;TZID=Office:20260120T110000\r\nDTEND;TZID=Office:20260120T120000\r\n"
                          "RDATE;TZID=Office:20260127T110000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T10:00:00Z/2026-01-27T11:00:00Z"}},
        {"UTC",
         calendar(event("UID:e\r\n" + berlinHour + "RDATE:20260127T110000Z\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T11:00:00Z/2026-01-27T12:00:00Z"}},
        {"floating is this computer's clock",
         calendar(event("UID:e\r\nDTSTART:20260120T110000\r\nDTEND:20260120T120000\r\nRDATE:20260127T110000\r\n")),
         {"2026-01-20T02:00:00Z/2026-01-20T03:00:00Z", "2026-01-27T02:00:00Z/2026-01-27T03:00:00Z"}},
        {"a DATE beside an all-day event",
         calendar(event("UID:e\r\nDTSTART;VALUE=DATE:20260120\r\nDTEND;VALUE=DATE:20260122\r\n"
                        "RDATE;VALUE=DATE:20260127,20260203\r\n")),
         {"2026-01-20/2026-01-21", "2026-01-27/2026-01-28", "2026-02-03/2026-02-04"}},
        {"a PERIOD with an end, in its TZID",
         calendar(event("UID:e\r\n" + berlinHour
                        + "RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20260127T110000/20260127T133000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T10:00:00Z/2026-01-27T12:30:00Z"}},
        {"a PERIOD with a length",
         calendar(event("UID:e\r\n" + berlinHour + "RDATE;VALUE=PERIOD:20260127T110000Z/PT45M\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T11:00:00Z/2026-01-27T11:45:00Z"}},
        {"an EXDATE in the same zone takes it out",
         calendar(event("UID:e\r\n" + berlinHour
                        + "RDATE;TZID=Europe/Berlin:20260127T110000\r\nEXDATE;TZID=Europe/Berlin:20260127T110000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z"}},
        {"an EXDATE in its zone takes out a date of the rule",
         calendar(event("UID:e\r\n" + berlinHour
                        + "RRULE:FREQ=WEEKLY;COUNT=2\r\nEXDATE;TZID=Europe/Berlin:20260127T110000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z"}},
        {"a changed occurrence named in its zone stands in for the rule's",
         calendar(
             event("UID:e\r\n" + berlinHour + "RRULE:FREQ=WEEKLY;COUNT=2\r\n")
             + event("UID:e\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260127T110000\r\n"
                     "DTSTART;TZID=Europe/Berlin:20260128T090000\r\nDTEND;TZID=Europe/Berlin:20260128T100000\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-28T08:00:00Z/2026-01-28T09:00:00Z"}},
        {"the rule's own date written in UTC is not doubled",
         calendar(event("UID:e\r\n" + berlinHour + "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20260127T100000Z\r\n")),
         {"2026-01-20T10:00:00Z/2026-01-20T11:00:00Z", "2026-01-27T10:00:00Z/2026-01-27T11:00:00Z"}},
    };
    for (const auto &row : rows) {
        QStringList seen;
        // The list is a member of a temporary result, which the loop keeps alive until it ends.
        // Times are turned to UTC before printing, because an occurrence may carry the zone it was
        // written in.
        for (const EventOccurrence &occurrence :
             module().occurrences(row.file, QStringLiteral("x.ics"), home, windowStart, windowStart.addDays(21)).items)
            seen.append(occurrence.allDay ? occurrence.firstDay.toString(Qt::ISODate) + u'/'
                                + occurrence.lastDay.toString(Qt::ISODate)
                                          : occurrence.start.toUTC().toString(Qt::ISODate) + u'/'
                                + occurrence.end.toUTC().toString(Qt::ISODate));
        // Joining into one standard string makes a mismatch print as readable text, and the name
        // tells which row it was.
        EXPECT_EQ(seen.join(u' ').toStdString(), row.expected.join(u' ').toStdString()) << row.name;
    }
}

// A new title is cleaned as a new item's is: no control character written, a lone CR a line break.
TEST(CalendarModule, ARetitledReminderIsWrittenCleanly)
{
    const QByteArray file
        = calendar("BEGIN:VTODO\r\nUID:r1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Milk\r\nEND:VTODO\r\n");
    ReminderChange change;
    // Holds both cases at once: U+0001 must vanish without a trace, and the lone CR must become a
    // line break inside the title.
    change.title = QStringLiteral("Oat\u0001 milk\rnow");
    const std::optional<QByteArray> changed
        = module().withReminderChanged(file, QStringLiteral("x.ics"), QStringLiteral("r1"), change, windowStart);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->contains('\x01'));
    // Reading the result back shows that the break was stored as part of the SUMMARY value.
    // Written raw, it would have ended the property, and the title would come back as "Oat milk"
    // only.
    const QList<StoredReminder> read = module().reminders(*changed, QStringLiteral("x.ics"), home).items;
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].title, QStringLiteral("Oat milk\nnow"));
}

TEST(CalendarModule, AReminderEditKeepsEveryOtherLine)
{
    // Most lines here are bait for one check: a property the module does not know, a priority the
    // change does not mention, an alarm at a fixed time beside one relative to the due time, and a
    // second reminder in the same file.
    const QByteArray file = calendar(
        "BEGIN:VTODO\r\nUID:r1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Milk\r\nX-OTHER-APP-TAG:keep me\r\n"
        "PRIORITY:5\r\nDUE:20260120T090000\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20260120T090000Z\r\nDESCRIPTION:a\r\nEND:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:b\r\nEND:VALARM\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:r2\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Bread\r\nEND:VTODO\r\n");
    const QDateTime alarm(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    // The change sets all four fields: completed, title, due and alarm time.
    const std::optional<QByteArray> changed = module().withReminderChanged(
        file, QStringLiteral("x.ics"), QStringLiteral("r1"),
        {true, QStringLiteral("Oat milk"), DueComponents{2026, 2, 1, 9, 0}, alarm}, windowStart);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->contains("X-OTHER-APP-TAG:keep me"));
    EXPECT_TRUE(changed->contains("TRIGGER:-PT15M"));
    // The new alarm time replaces the alarm with a fixed time, while the relative one, 15 minutes
    // before, stays as it was.
    EXPECT_FALSE(changed->contains("TRIGGER;VALUE=DATE-TIME:20260120T090000Z"));
    EXPECT_TRUE(changed->contains("TRIGGER;VALUE=DATE-TIME:20260201T080000Z"));
    EXPECT_TRUE(changed->contains("SUMMARY:Bread"));
    const QList<StoredReminder> read = module().reminders(*changed, QStringLiteral("x.ics"), home).items;
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].title, QStringLiteral("Oat milk"));
    EXPECT_TRUE(read[0].completed);
    EXPECT_EQ(read[0].priority, 5);
    // The due time is written without a zone, so 9:00 is read back as 9:00 on this computer's
    // clock, whatever its zone.
    EXPECT_EQ(read[0].due, QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::LocalTime));
    EXPECT_FALSE(read[1].completed);

    // An unknown UID is refused even when the change is empty, so a caller can tell a missing
    // reminder from an edit that altered nothing.
    EXPECT_FALSE(module().withReminderChanged(file, QStringLiteral("x.ics"), QStringLiteral("nope"), {}, windowStart));
    const std::optional<QByteArray> without
        = module().withoutReminder(file, QStringLiteral("x.ics"), QStringLiteral("r1"));
    ASSERT_TRUE(without);
    EXPECT_EQ(module().identifiers(*without, QStringLiteral("x.ics"), CalendarEntity::reminder),
              QStringList{QStringLiteral("r2")});
    // Taking out the last item gives an empty byte array and not "no value". The store tests below
    // show the outcome on disk: the reminder's file is gone.
    EXPECT_EQ(module().withoutReminder(*without, QStringLiteral("x.ics"), QStringLiteral("r2")), QByteArray());
}

class ICalendarFileStoreReadingTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    // Built from dir, which must therefore stay declared above it; members are also destroyed in
    // reverse, so the folder outlives the store.
    ICalendarFileStore store{dir.filePath(QStringLiteral("data"))};

    // Writes a file behind the store's back, as another program would, replacing one that is
    // already there. Missing folders are made first. The full path is returned because the store
    // reports damaged files by that path.
    QString put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("data/") + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ICalendarFileStoreReadingTest, CollectionsAreTheFoldersNamedByTheirDisplayName)
{
    // The folders give the structure: root for the kind of entry, then source, then collection,
    // then item files. The sourceTitle checked below is the name of the second level.
    put(QStringLiteral("Calendars/work@gmail.com/primary/a.ics"),
        calendar(event("UID:g\r\nDTSTART:20260115T100000Z\r\n")));
    // This folder holds no item, only the file with its name, and still counts as a collection.
    // The line break at the end is not part of the title.
    put(QStringLiteral("Calendars/On this computer/home/displayname"), "Family\n");
    put(QStringLiteral("Calendars/On this computer/b-cal/x.ics"),
        calendar(event("UID:x\r\nDTSTART:20260115T100000Z\r\n")));
    const QList<CalendarCollection> found = store.collections(CalendarEntity::event);
    ASSERT_EQ(found.size(), 3);
    // The indices below depend on the order of the list: both collections on this computer come
    // before the other source, and b-cal comes before Family.
    EXPECT_EQ(found[0].title, QStringLiteral("b-cal"));
    EXPECT_EQ(found[1].title, QStringLiteral("Family"));
    EXPECT_EQ(found[1].sourceTitle, QStringLiteral("On this computer"));
    EXPECT_EQ(found[2].sourceTitle, QStringLiteral("work@gmail.com"));
    EXPECT_TRUE(found[0].writable);
    // Another collection has an event at the very same time, so a count of 1 shows that only the
    // collections asked for are read.
    EXPECT_EQ(store.occurrences(windowStart, windowEnd, {found[0].identifier}).items.size(), 1);
    EXPECT_EQ(store.lookup(QStringLiteral("x")), CalendarEntity::event);
    EXPECT_EQ(store.lookup(QStringLiteral("absent")), std::nullopt);
    // The identifier of a collection is also the path of its folder, which is what has to be
    // watched for changes.
    EXPECT_TRUE(store.watchedPaths().contains(found[1].identifier));
}

// The store names each damaged item file by its path and reads the others; the damaged one is left
// exactly as it was, even when asked to change it.
TEST_F(ICalendarFileStoreReadingTest, NamesTheItemFilesItCouldNotReadWhole)
{
    put(QStringLiteral("Calendars/On this computer/home/good.ics"),
        calendar(event("UID:g\r\nDTSTART:20260115T100000Z\r\n")));
    // The three header lines take 50 bytes, so a cut at 60 ends inside the next line, after
    // BEGIN:VEVE. No event can be read from what is left.
    const QByteArray cut = calendar(event("UID:c\r\nDTSTART:20260116T100000Z\r\n")).left(60);
    const QString cutPath = put(QStringLiteral("Calendars/On this computer/home/cut.ics"), cut);
    const QList<CalendarCollection> calendars = store.collections(CalendarEntity::event);
    ASSERT_EQ(calendars.size(), 1);
    const ReadResult<EventOccurrence> events = store.occurrences(windowStart, windowEnd, {calendars[0].identifier});
    ASSERT_EQ(events.items.size(), 1);
    EXPECT_EQ(events.items[0].identifier, QStringLiteral("g"));
    EXPECT_EQ(events.unreadable, (QList<UnreadableFile>{{cutPath, UnreadableFile::Reason::truncated}}));

    // The reminder itself is complete and only the bytes after it are bad, so it could be found by
    // its UID. The update below must fail because of the damage, not because the item is missing.
    const QByteArray zeroed
        = calendar("BEGIN:VTODO\r\nUID:z\r\nDTSTAMP:20260101T000000Z\r\nEND:VTODO\r\n") + QByteArray(16, '\0');
    const QString zeroedPath = put(QStringLiteral("Reminders/On this computer/list/z.ics"), zeroed);
    // value(0) gives a default collection when the list is empty, so a collection that was not
    // found fails the check below instead of reading out of range.
    const QStringList lists{store.collections(CalendarEntity::reminder).value(0).identifier};
    EXPECT_EQ(store.reminders(lists).unreadable,
              (QList<UnreadableFile>{{zeroedPath, UnreadableFile::Reason::notText}}));
    EXPECT_THROW(store.updateReminder(QStringLiteral("z"), {true, std::nullopt, std::nullopt, std::nullopt}),
                 CalendarStoreError);
    QFile kept(zeroedPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), zeroed);
}

TEST_F(ICalendarFileStoreReadingTest, ARemindersLifeInItsFile)
{
    const QString id = store.createReminder({QStringLiteral("Plants"), std::nullopt, DueComponents{2026, 2, 1, 9, 0},
                                             QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC), std::nullopt});
    // The identifier that createReminder returns is also the base name of the file, in the default
    // collection for reminders.
    const QString path
        = QDir(store.defaultCollectionOf(CalendarEntity::reminder)).filePath(id + QStringLiteral(".ics"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const QStringList lists{store.defaultCollection(CalendarEntity::reminder)->identifier};
    ASSERT_EQ(store.reminders(lists).items.size(), 1);
    store.updateReminder(id, {true, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(store.reminders(lists).items.front().completed);
    store.removeReminder(id);
    // The reminder was the only item in its file, so the file itself goes and no empty calendar
    // stays behind.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_THROW(store.removeReminder(id), CalendarStoreError);
}

QByteArray todo(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n" + lines + "END:VTODO\r\n";
}

// Another program (a sync client) writes the reminder's file while this store changes it: the change
// is made to what that program wrote, never over it; an item gone meanwhile is not brought back, and a
// file that keeps changing is left as it is with a sentence for the person.
TEST_F(ICalendarFileStoreReadingTest, AFileWrittenUnderAChangeKeepsTheOtherProgramsEdit)
{
    const QByteArray original = calendar(todo("r1", "SUMMARY:Milk\r\n"));
    // Only completion is set. The fields without a value leave the reminder's title, due time and
    // alarm as they are, which is what lets the other program's new title survive.
    const ReminderChange complete{true, std::nullopt, std::nullopt, std::nullopt};
    const struct
    {
        const char *name;
        QByteArray otherProgram; // what it writes while the change is saved
        bool everyTime;          // and again at every try
        std::function<void(ICalendarFileStore &)> change;
        // Empty when the change must succeed in spite of the other write.
        std::optional<CalendarStoreError::Kind> refused;
        QList<QByteArray> expected; // in the file afterwards
        QList<QByteArray> gone;
    } rows[] = {
        {"it retitled the reminder this completes",
         calendar(todo("r1", "SUMMARY:Oat milk\r\n")),
         false,
         [&](ICalendarFileStore &s) { s.updateReminder(QStringLiteral("r1"), complete); },
         std::nullopt,
         {"SUMMARY:Oat milk", "STATUS:COMPLETED"},
         {"SUMMARY:Milk\r"}},
        {"it added an item to the file this completes",
         calendar(todo("r1", "SUMMARY:Milk\r\n") + todo("r2", "SUMMARY:Bread\r\n")),
         false,
         [&](ICalendarFileStore &s) { s.updateReminder(QStringLiteral("r1"), complete); },
         std::nullopt,
         {"STATUS:COMPLETED", "SUMMARY:Bread"},
         {}},
        {"it added an item to the file this removes from",
         calendar(todo("r1", "SUMMARY:Milk\r\n") + todo("r2", "SUMMARY:Bread\r\n")),
         false,
         [](ICalendarFileStore &s) { s.removeReminder(QStringLiteral("r1")); },
         std::nullopt,
         {"SUMMARY:Bread"},
         {"SUMMARY:Milk"}},
        {"it removed the reminder this completes",
         calendar(todo("r2", "SUMMARY:Bread\r\n")),
         false,
         [&](ICalendarFileStore &s) { s.updateReminder(QStringLiteral("r1"), complete); },
         CalendarStoreError::Kind::notFound,
         {"SUMMARY:Bread"},
         {"STATUS:COMPLETED"}},
        {"it keeps writing the file",
         {},
         true,
         [&](ICalendarFileStore &s) { s.updateReminder(QStringLiteral("r1"), complete); },
         CalendarStoreError::Kind::writeFailed,
         {"SUMMARY:Try"},
         {"STATUS:COMPLETED"}},
    };
    // Every row starts from the same original file and a fresh count of tries, so the rows do not
    // depend on each other.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = put(QStringLiteral("Reminders/On this computer/list/r1.ics"), original);
        int tries = 0;
        // The store calls this with the path it is about to write, so the other program's write
        // lands between the store's reading and its writing. In the first row, try one puts "Oat
        // milk" in place and the store has to start over; try two returns at once and the
        // completion is saved on top of that title. In the last row each try writes a different
        // title, Try 1, Try 2 and so on, until the store gives up.
        store.setBeforeWrite([&](const QString &written) {
            if (tries++ > 0 && !row.everyTime)
                return;
            const QByteArray next = row.everyTime
                ? calendar(todo("r1", "SUMMARY:Try " + QByteArray::number(tries) + "\r\n"))
                : row.otherProgram;
            // A new file renamed over the old one, as sync clients write.
            const QString temporary = put(QStringLiteral("Reminders/On this computer/list/.r1.ics.tmp"), next);
            // The temporary file lies in the same folder, so the rename stays within one file
            // system and replaces the old file in a single step. An assertion that fails here
            // leaves only this callback, not the test.
            ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(written).constData()), 0);
        });
        std::optional<CalendarStoreError::Kind> refused;
        QString sentence;
        try {
            row.change(store);
        } catch (const CalendarStoreError &error) {
            refused = error.kind();
            sentence = error.text();
        }
        // When nothing was thrown both sides are empty, so this also catches an error in a row
        // that should succeed.
        EXPECT_EQ(refused, row.refused);
        if (row.refused == CalendarStoreError::Kind::writeFailed) {
            EXPECT_EQ(sentence, ICalendarFileStore::changedMeanwhile);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        for (const QByteArray &line : row.expected)
            EXPECT_TRUE(after.contains(line)) << line.constData() << " in\n" << after.constData();
        for (const QByteArray &line : row.gone)
            EXPECT_FALSE(after.contains(line)) << line.constData() << " in\n" << after.constData();
        // The callback refers to variables of this loop pass, so it must be taken out before they
        // go away.
        store.setBeforeWrite({});
        QFile::remove(path);
    }
}

} // namespace
} // namespace quillstead
