/*
 * Pins how cron schedules and run times are turned into text for a reader. Schedules go through a
 * phrase table with one fixed fallback, so an expression the formatter cannot express is not shown
 * raw. The clock helper gives no value for numbers it refuses, while the two run-time functions
 * hand unreadable input back unchanged. Locale, time zone and current time are passed in as fixed
 * values, which keeps the results independent of the machine.
 */
#include "core/Actions/Reminders/CronFormat.h"

#include "tests/support/QtPrinters.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillstead;

TEST(CronFormatTest, LabelsTheSchedulesItKnowsAndNeverShowsTheRestAsWritten)
{
    struct Row
    {
        const char *expr;
        const char *label;
    };
    // Fields are minute first, then hour, so "5 12 * * *" reads as 12:05 PM. A step of one hour
    // collapses to "Every hour", and weekend days may come in either order. Runs of spaces are
    // tolerated, but a tab, a sixth field or hour 24 leads to the fallback.
    const std::vector<Row> rows{
        {"0 9 * * *", "Every day at 9:00 AM"},
        {"0 0 * * *", "Every day at 12:00 AM"},
        {"5 12 * * *", "Every day at 12:05 PM"},
        {"30 17 * * 1-5", "Every weekday at 5:30 PM"},
        {"0 16 * * 5", "Every Friday at 4:00 PM"},
        {"0 10 * * 0,6", "Every weekend at 10:00 AM"},
        {"0 10 * * 6,0", "Every weekend at 10:00 AM"},
        {"0 */1 * * *", "Every hour"},
        {"15 */3 * * *", "Every 3 hours at 15 minutes past"},
        {"0 9 * * 1", "Every Monday at 9:00 AM"},
        {"  0  9 * *   *  ", "Every day at 9:00 AM"},
        // A day of the month or a month would be dropped by the phrase: no phrase at all.
        {"0 9 1 * 1-5", "On a custom schedule"},
        {"0 9 * 6 *", "On a custom schedule"},
        {"0 9 1 * *", "On a custom schedule"},
        {"0 */2 1 * *", "On a custom schedule"},
        {"*/15 * * * *", "On a custom schedule"},
        {"0 24 * * *", "On a custom schedule"},
        {"0 9 * * 1-5 2027", "On a custom schedule"},
        {"0\t9 * * *", "On a custom schedule"},
        {"", "On a custom schedule"},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expr);
        EXPECT_EQ(CronFormat::humanize(QString::fromUtf8(row.expr), QStringLiteral("Europe/Berlin"), english, berlin),
                  QString::fromUtf8(row.label));
    }
    // When the schedule's zone is not the reader's, the hour stays as written and the zone's city
    // is appended, with its underscore turned into a space. The rows above use Berlin on both
    // sides and so get no suffix.
    EXPECT_EQ(CronFormat::humanize(QStringLiteral("0 8 * * *"), QStringLiteral("America/Los_Angeles"), english, berlin),
              QStringLiteral("Every day at 8:00 AM (Los Angeles time)"));
}

TEST(CronFormatTest, ClockTextIsTwelveHourAndNeedsBothNumbersInRange)
{
    struct Row
    {
        const char *hour;
        const char *minute;
        std::optional<QString> text;
    };
    // Hour 0 becomes 12 AM, hour 12 stays 12 PM, and a minute of "5" is padded to "05". A leading
    // plus is accepted, but a leading space is not, and a number too large for an integer is
    // refused like one out of range.
    const std::vector<Row> rows{
        {"0", "5", QStringLiteral("12:05 AM")},
        {"12", "30", QStringLiteral("12:30 PM")},
        {"23", "59", QStringLiteral("11:59 PM")},
        {"9", "0", QStringLiteral("9:00 AM")},
        {"+9", "00", QStringLiteral("9:00 AM")},
        {"24", "0", std::nullopt},
        {"9", "60", std::nullopt},
        {"*", "0", std::nullopt},
        {"", "0", std::nullopt},
        {"-1", "0", std::nullopt},
        {"9", " 5", std::nullopt},
        {"99999999999999999999", "0", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.hour) + ":" + row.minute);
        EXPECT_EQ(cronClockText(QString::fromUtf8(row.hour), QString::fromUtf8(row.minute)), row.text);
    }
}

TEST(CronFormatTest, RunTimesBecomeShortRelativePhrasesOrStayAsGiven)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    // Noon UTC is 13:00 in Berlin on this date, so a mix-up of the two zones would move the
    // results by an hour.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T12:00:00Z"), Qt::ISODate);
    struct Row
    {
        const char *text;
        bool last;
        bool readable;
    };
    // The two functions accept opposite forms: past runs need the trailing Z, next runs must come
    // without it. "2026-03-02T12:05" has to be read as UTC to lie five minutes ahead; taken as
    // Berlin time it would be 11:05 UTC and already past.
    const std::vector<Row> rows{
        {"2026-03-02T10:00:00Z", true, true},
        {"2026-03-02T10:00:00.250Z", true, true},
        {"2026-03-02T10:00", true, false},
        {"", true, false},
        {"2026-03-02T12:05", false, true},
        {"2026-03-02T12:05:00Z", false, false},
        {"soon", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromUtf8(row.text);
        const QString phrase = row.last ? CronFormat::relative(text, now, english, berlin)
                                        : CronFormat::nextFire(text, now, english, berlin);
        // Unreadable text must come back exactly, the empty string included, and then the phrase
        // checks below do not apply.
        if (!row.readable) {
            EXPECT_EQ(phrase, text);
            continue;
        }
        EXPECT_NE(phrase, text);
        // Only the direction of the phrase is checked, so the wording between may change freely.
        EXPECT_TRUE(row.last ? phrase.endsWith(QStringLiteral("ago")) : phrase.startsWith(QStringLiteral("in ")))
            << phrase.toStdString();
    }
}
