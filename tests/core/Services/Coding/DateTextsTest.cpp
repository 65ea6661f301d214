/*
 * Compares the texts DateTexts makes from instants, byte sizes and counts with literal strings,
 * mostly for US English in New York. The tests pass the locale, and for instants the zone, as
 * arguments, and relative texts also take their "now", so neither the machine's settings nor its
 * clock decides a result. Instants are written as UTC strings and parsed by one helper, then
 * shifted by DateTexts into the zone under test. Tables of rows carry a name or a locale that a
 * failure prints.
 */
#include "core/Services/Coding/DateTexts.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
// Needs the time zone database of the platform. An unknown id throws nothing and gives an invalid
// zone, so the date tests check isValid() before they trust a result.
const QTimeZone newYork("America/New_York");

QDateTime utc(const char *iso)
{
    // ISODate reads the trailing Z as UTC and also takes fractions of a second, which the
    // subSecondAgo row below needs. A mistyped string gives an invalid QDateTime instead of an
    // error, and that would show up as an empty text.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

} // namespace

TEST(DateTexts, FormatsInTheGivenZoneAndLocale)
{
    ASSERT_TRUE(newYork.isValid());
    // 02:30 UTC is still the evening before in New York.
    const QDateTime late = utc("2025-03-05T02:30:00Z");
    // New York is five hours behind UTC on this date, as the clocks move only on March 9: 02:30 on
    // the 5th becomes 21:30 on Tuesday the 4th.
    EXPECT_EQ(DateTexts::mediumDate(late, us, newYork), QStringLiteral("Mar 4, 2025"));
    EXPECT_EQ(DateTexts::shortTime(late, us, newYork), us.toString(QTime(21, 30), QLocale::ShortFormat));
    EXPECT_EQ(DateTexts::mediumDateTime(late, us, newYork),
              QStringLiteral("Mar 4, 2025, ") + us.toString(QTime(21, 30), QLocale::ShortFormat));
    EXPECT_EQ(DateTexts::fullDate(late, us, newYork), QStringLiteral("Tuesday, March 4, 2025"));
    // The same instant in UTC keeps the 5th, so the day must come from the zone passed in, not
    // from the one the QDateTime carries.
    EXPECT_EQ(DateTexts::mediumDate(late, us, QTimeZone::utc()), QStringLiteral("Mar 5, 2025"));
}

// One style per locale for a date with a time, a date alone and a day heading: the locale's own order,
// the C locale (LANG=C) reading as US English so its dates keep the month-first order of the fixed
// patterns beside them.
TEST(DateTexts, DatesFollowTheLocalesOrder)
{
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone tokyo("Asia/Tokyo");
    struct Row
    {
        const char *name;
        QLocale locale;
        // A reference, so the zone must outlive the rows: it is bound to the file's constant or to
        // a local declared above the table.
        const QTimeZone &zone;
        const char *instant;
        const char *medium;
        const char *mediumWithTime;
        const char *full;
    };
    // One instant serves several rows: 21:20 UTC on March 4 is 16:20 in New York and 22:20 in
    // Berlin. In Tokyo 16:30 UTC on December 31 is 01:30 the next day, so the year in the text has
    // to change as well.
    const Row rows[] = {
        {"us", us, newYork, "2026-03-04T21:20:00Z", "Mar 4, 2026", "Mar 4, 2026, 4:20 PM", "Wednesday, March 4, 2026"},
        {"c", QLocale::c(), newYork, "2026-03-04T21:20:00Z", "Mar 4, 2026", "Mar 4, 2026, 4:20 PM",
         "Wednesday, March 4, 2026"},
        {"british", british, berlin, "2026-03-04T21:20:00Z", "4 Mar 2026", "4 Mar 2026, 22:20",
         "Wednesday, 4 March 2026"},
        {"german", german, berlin, "2026-03-04T21:20:00Z", "4. März 2026", "4. März 2026, 22:20",
         "Mittwoch, 4. März 2026"},
        {"french", french, berlin, "2024-12-01T09:00:00Z", "1 déc. 2024", "1 déc. 2024, 10:00",
         "dimanche 1 décembre 2024"},
        // Already the next year in Tokyo.
        {"anotherYear", us, tokyo, "2025-12-31T16:30:00Z", "Jan 1, 2026", "Jan 1, 2026, 1:30 AM",
         "Thursday, January 1, 2026"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A failed ASSERT leaves the whole test, not just this row, so a missing zone is reported
        // once as itself and not as a string of wrong dates.
        ASSERT_TRUE(row.zone.isValid());
        const QDateTime at = utc(row.instant);
        // Month names such as "März" and "déc." are not ASCII, so the expected texts are decoded
        // as UTF-8.
        EXPECT_EQ(DateTexts::mediumDate(at, row.locale, row.zone), QString::fromUtf8(row.medium));
        EXPECT_EQ(DateTexts::mediumDateTime(at, row.locale, row.zone), QString::fromUtf8(row.mediumWithTime));
        EXPECT_EQ(DateTexts::fullDate(at, row.locale, row.zone), QString::fromUtf8(row.full));
    }
}

// The locale's clock, never its seconds; the C locale (LANG=C) reads as the application's fixed
// 12-hour times do.
TEST(DateTexts, ShortTimeIsTheLocalesClockWithoutSeconds)
{
    struct Row
    {
        QLocale locale;
        const char *shown;
    };
    const Row rows[] = {
        {us, "3:05 PM"},
        {QLocale::c(), "3:05 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "15:05"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "15:05"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "15.05"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // 20:05:09 UTC is 15:05:09 in New York. The nine seconds are there to be dropped: a text
        // that kept them would match no row. The Finnish row also shows that the separator is the
        // locale's, a dot and not a colon.
        EXPECT_EQ(DateTexts::shortTime(utc("2025-03-04T20:05:09Z"), row.locale, newYork), QString::fromUtf8(row.shown));
    }
}

TEST(DateTexts, InvalidDatesGiveEmptyTexts)
{
    // A default-constructed QDateTime is invalid. Each formatter has to answer it with an empty
    // string, not with a placeholder or a made-up date.
    const QDateTime invalid;
    EXPECT_TRUE(DateTexts::mediumDate(invalid, us, newYork).isEmpty());
    EXPECT_TRUE(DateTexts::shortTime(invalid, us, newYork).isEmpty());
    EXPECT_TRUE(DateTexts::mediumDateTime(invalid, us, newYork).isEmpty());
    // This overload takes a bare date and no zone, so its null input is a null QDate.
    EXPECT_TRUE(DateTexts::fullDate(QDate(), us).isEmpty());
    EXPECT_TRUE(DateTexts::relativeShort(invalid, utc("2025-03-04T20:05:00Z"), us, newYork).isEmpty());
    // Two invalid values are equal to each other, yet they share no day: the answer must be false
    // even when both sides are the same object.
    EXPECT_FALSE(DateTexts::sameDay(invalid, invalid, newYork));
}

TEST(DateTexts, SameDayFollowsTheZone)
{
    const QDateTime evening = utc("2025-03-04T23:00:00Z"); // 18:00 in New York
    const QDateTime night = utc("2025-03-05T04:30:00Z");   // 23:30 in New York
    EXPECT_TRUE(DateTexts::sameDay(evening, night, newYork));
    // Midnight UTC lies between the two instants, so they fall on the 4th and the 5th there
    // although they share an evening in New York.
    EXPECT_FALSE(DateTexts::sameDay(evening, night, QTimeZone::utc()));
}

TEST(DateTexts, FileSizesInDecimalUnitsSpeltAsTheDriveCardSpellsThem)
{
    // Units step by 1000, with one decimal below a hundred and none from there on. Rounding comes
    // before the choice of form: 99960 is 99.96 KB, which would round to 100.0 and so reads "100
    // KB", and 999960 would round to 1000 KB and so moves up to "1.0 MB". A negative size has no
    // text.
    const struct
    {
        const char *name;
        qint64 bytes;
        const char *text;
    } rows[] = {
        {"zero", 0, "0 bytes"},
        {"bytes", 512, "512 bytes"},
        {"one byte", 1, "1 byte"},
        {"kilo", 1200, "1.2 KB"},
        {"mega", 1500000, "1.5 MB"},
        {"giga", 3000000000, "3.0 GB"},
        {"negative", -1, ""},
        {"hundreds of kilo", 930000, "930 KB"},
        {"a tenth short of a hundred", 99960, "100 KB"},
        {"rounds up into the next unit", 999960, "1.0 MB"},
        {"hundreds of mega", 482100000, "482 MB"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DateTexts::fileSize(row.bytes, us), QString::fromUtf8(row.text)) << row.name;
}

// Counts are grouped as the locale groups them, the C locale's too; a badge stops at "99+".
TEST(DateTexts, CountsAreGroupedAndBadgesCapped)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The cap lies between 99, still shown as itself, and 100, shown as "99+". QLocale::c() leaves
    // group separators out by default, so its "123,456" needs handling of its own in count().
    const struct
    {
        const char *name;
        QLocale locale;
        qint64 n;
        const char *count;
        const char *badge;
    } rows[] = {
        {"small", us, 7, "7", "7"},
        {"the last before the cap", us, 99, "99", "99"},
        {"past the cap", us, 100, "100", "99+"},
        {"large", us, 1234567, "1,234,567", "99+"},
        {"another locale's grouping", german, 98765, "98.765", "99+"},
        {"the C locale", QLocale::c(), 123456, "123,456", "99+"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DateTexts::count(row.n, row.locale), QString::fromUtf8(row.count)) << row.name;
        EXPECT_EQ(DateTexts::badgeCount(row.n, row.locale), QString::fromUtf8(row.badge)) << row.name;
    }
}

TEST(DateTexts, RelativeShortPicksTheLargestWholeUnit)
{
    const QDateTime now = utc("2025-03-10T16:00:00Z"); // noon in New York, the day after the clocks moved
    // Units are cut down, not rounded: 2 min 30 s ahead is "in 2 min." and eight days are one
    // week. Days follow the zone's wall clock: March 4, 17:00 UTC is noon in New York before the
    // clock change, so it is six days ago although an hour short of 6 x 24 hours. Direction
    // survives the cut, as half a second ago gives "0 sec. ago" while the same instant gives "in 0
    // sec."
    const struct
    {
        const char *name;
        const char *date;
        const char *text;
    } rows[] = {
        {"same", "2025-03-10T16:00:00Z", "in 0 sec."},
        {"secondsAgo", "2025-03-10T15:59:15Z", "45 sec. ago"},
        {"subSecondAgo", "2025-03-10T15:59:59.500Z", "0 sec. ago"},
        {"minutesAhead", "2025-03-10T16:02:30Z", "in 2 min."},
        {"threeHoursAgo", "2025-03-10T13:00:00Z", "3 hr. ago"},
        {"oneHourAgo", "2025-03-10T15:00:00Z", "1 hr. ago"},
        {"yesterdayAcrossTheClockChange", "2025-03-09T16:00:00Z", "1 day ago"},
        {"twentyThreeHoursAcrossIt", "2025-03-09T17:00:00Z", "23 hr. ago"},
        {"twoDaysAhead", "2025-03-12T16:00:00Z", "in 2 days"},
        {"oneDayAhead", "2025-03-11T17:00:00Z", "in 1 day"},
        {"sixDaysAgo", "2025-03-04T17:00:00Z", "6 days ago"},
        {"eightDaysAhead", "2025-03-18T16:00:00Z", "in 1 wk."},
        {"threeWeeksAgo", "2025-02-17T17:00:00Z", "3 wk. ago"},
        {"monthAhead", "2025-04-10T16:00:00Z", "in 1 mo."},
        {"elevenMonthsAgo", "2024-04-10T16:00:00Z", "11 mo. ago"},
        {"yearsAgo", "2023-01-01T00:00:00Z", "2 yr. ago"},
        {"yearsAheadWithGrouping", "3025-06-10T16:00:00Z", "in 1,000 yr."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DateTexts::relativeShort(utc(row.date), now, us, newYork), QString::fromLatin1(row.text)) << row.name;
}

TEST(DateTexts, RelativeMonthsCountOnTheCalendar)
{
    // Jan 31 to Feb 28 is no whole month yet (Feb 31 does not exist, it is clamped to Feb 28 at 23:00).
    const QDateTime jan31 = utc("2025-01-31T23:00:00Z");
    // One hour short of the clamped date, 27 days and 23 hours have passed, so the text falls back
    // to weeks: 27 / 7 gives 3.
    EXPECT_EQ(DateTexts::relativeShort(utc("2025-02-28T22:00:00Z"), jan31, us, QTimeZone::utc()),
              QStringLiteral("in 3 wk."));
    // Exactly on the clamped date the month is whole and wins over the four weeks that 28 days
    // would also make.
    EXPECT_EQ(DateTexts::relativeShort(utc("2025-02-28T23:00:00Z"), jan31, us, QTimeZone::utc()),
              QStringLiteral("in 1 mo."));
}

TEST(DateTexts, RelativeAtTheEdgesOfTheCalendarStaysBounded)
{
    const QDateTime now = utc("2025-03-10T16:00:00Z");
    const QDateTime far = QDateTime(QDate(-40000, 1, 1), QTime(0, 0), Qt::UTC);
    const QString text = DateTexts::relativeShort(far, now, us, newYork);
    // Only the unit and the direction are checked, not the number of years: what matters is that a
    // date this remote still gives a finished text in the past.
    EXPECT_TRUE(text.endsWith(QStringLiteral("yr. ago"))) << qPrintable(text);
}
