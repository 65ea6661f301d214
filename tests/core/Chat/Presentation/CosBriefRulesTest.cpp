/*
 * Checks the wording of a briefing card: greeting by hour, verdict by number of waiting items,
 * narration, and the heading that depends on how long the user was away. Those rules get their
 * hour, count or dates from the caller, so fixed values are enough to test them. The last test
 * covers the stored date of the previous visit, which is read and replaced in a single call and
 * can supply the window's starting point.
 */
#include "core/Chat/Presentation/CosBriefRules.h"

#include "core/Services/Config/Defaults.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QTimeZone zone = QTimeZone::utc();

// Days fall in March 2026 and in the same zone that is handed to the window rule, so hours and
// calendar days read there match the arguments here.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), zone);
}

TEST(CosBriefRules, HourBandsChooseTheSalutationAndFlourish)
{
    struct Row
    {
        int hour;
        const char *greeting;
        const char *flourish;
    };
    // Each band is tested at its first and last hour: 5 to 11, 12 to 16 and 17 to 21. The
    // remaining hours, and values outside the clock such as -1 and 24, get the late-night texts.
    const Row rows[] = {
        {4, "Still up", "I'm here."},
        {5, "Good morning", "What's first?"},
        {11, "Good morning", "What's first?"},
        {12, "Good afternoon", "Where do we stand?"},
        {16, "Good afternoon", "Where do we stand?"},
        {17, "Good evening", "Let's wrap the day."},
        {21, "Good evening", "Let's wrap the day."},
        {22, "Still up", "I'm here."},
        {0, "Still up", "I'm here."},
        {-1, "Still up", "I'm here."},
        {24, "Still up", "I'm here."},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(CosBrief::greeting(row.hour), QString::fromUtf8(row.greeting)) << row.hour;
        EXPECT_EQ(CosBrief::idleFlourish(row.hour), QString::fromUtf8(row.flourish)) << row.hour;
    }
}

TEST(CosBriefRules, GreetingLineTrimsBlanksButNotLineBreaks)
{
    struct Row
    {
        const char *name;
        std::optional<QString> given;
        int hour;
        QString expected;
    };
    // Trimming takes spaces and tabs but not line breaks, so "Marlo\n" keeps its break before the
    // full stop. A name that is empty after trimming is treated like none, and the comma goes with
    // it.
    const Row rows[] = {
        {"plain name", QStringLiteral("Marlo"), 9, QStringLiteral("Good morning, Marlo.")},
        {"blanks and a tab", QStringLiteral("  Marlo\t"), 9, QStringLiteral("Good morning, Marlo.")},
        {"no name", std::nullopt, 23, QStringLiteral("Still up.")},
        {"only spaces", QStringLiteral("   "), 14, QStringLiteral("Good afternoon.")},
        {"empty", QString(), 14, QStringLiteral("Good afternoon.")},
        {"line break kept", QStringLiteral("Marlo\n"), 18, QStringLiteral("Good evening, Marlo\n.")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CosBrief::greetingLine(row.hour, row.given), row.expected) << row.name;
}

TEST(CosBriefRules, VerdictCountsInPlainDecimals)
{
    // A negative count reads like zero.
    EXPECT_EQ(CosBrief::verdict(-3), CosBrief::verdict(0));
    EXPECT_EQ(CosBrief::verdict(0).flourish, QStringLiteral("You're in good shape."));
    EXPECT_EQ(CosBrief::verdict(0).line, QStringLiteral("Nothing needs you right now."));
    EXPECT_EQ(CosBrief::verdict(1).flourish, QStringLiteral("One thing needs you."));
    EXPECT_EQ(CosBrief::verdict(1).line, QStringLiteral("Just one thing's waiting on your ok."));
    EXPECT_EQ(CosBrief::verdict(2).flourish, QStringLiteral("2 things need you."));
    EXPECT_EQ(CosBrief::verdict(2).line, QStringLiteral("2 things are waiting on you."));
    // No thousands separator is put in, unlike in captions made with a locale.
    EXPECT_EQ(CosBrief::verdict(12000).flourish, QStringLiteral("12000 things need you."));
}

TEST(CosBriefRules, NarrationJoinsOpeningMiddleAndStatus)
{
    // The status sentence is passed in ready-made and appended after a space, so it has to be
    // complete in itself.
    EXPECT_EQ(CosBrief::narration(3, CosBrief::verdict(1).line, true),
              QStringLiteral("While you were away, I handled a few things and kept an eye on what you're waiting on. "
                             "Just one thing's waiting on your ok."));
    EXPECT_EQ(CosBrief::narration(0, QStringLiteral("S"), false),
              QStringLiteral("I kept an eye on your inbox and the threads you're waiting on. S"));
}

TEST(CosBriefRules, HumanGapTruncatesToWholeUnits)
{
    // Units are cut, not rounded, and the smallest result is one minute: 0 seconds gives "1m",
    // 3599 gives "59m", and 200000, about 2.3 days, gives "2d".
    const std::pair<double, const char *> rows[] = {
        {0, "1m"}, {119, "1m"}, {120, "2m"}, {3599, "59m"}, {3600, "1h"}, {86399, "23h"}, {86400, "1d"}, {200000, "2d"},
    };
    for (const auto &[seconds, expected] : rows)
        EXPECT_EQ(CosBrief::humanGap(seconds), QString::fromUtf8(expected)) << seconds;
}

TEST(CosBriefRules, WindowFromTheLastSeenDate)
{
    struct Row
    {
        const char *name;
        std::optional<QDateTime> lastSeen;
        QDateTime now;
        const char *eyebrow;
        bool away;
    };
    const QDateTime noon = at(10, 12);
    // Being away starts at exactly 2700 seconds, and a last visit in the future reads as "TODAY".
    // "WHILE YOU SLEPT" needs a last visit on an earlier calendar day and a present hour from four
    // until before noon. So 23:30 to 04:00 qualifies, while 03:30 to 08:00 is the same 4.5 hours
    // but within one day and reads "SINCE 4h AGO".
    const Row rows[] = {
        {"never seen", std::nullopt, noon, "TODAY", false},
        {"seen now", noon, noon, "TODAY", false},
        {"seen in the future", noon.addSecs(60), noon, "TODAY", false},
        {"just under 45 minutes", noon.addSecs(-2699), noon, "JUST NOW", false},
        {"45 minutes", noon.addSecs(-2700), noon, "SINCE 45m AGO", true},
        {"overnight into the morning", at(9, 23), at(10, 7, 30), "WHILE YOU SLEPT", true},
        {"overnight into noon", at(10, 3, 30).addSecs(-0), at(10, 12), "SINCE 8h AGO", true},
        {"same day early morning", at(10, 3, 30), at(10, 8), "SINCE 4h AGO", true},
        {"morning band starts at four", at(9, 23, 30), at(10, 4), "WHILE YOU SLEPT", true},
        {"before four", at(9, 23, 30).addSecs(-60), at(10, 3, 59), "SINCE 4h AGO", true},
        {"three and a half hours", noon.addSecs(-12600), noon, "SINCE 3h AGO", true},
    };
    for (const Row &row : rows) {
        const CosBrief::Window window = CosBrief::window(row.lastSeen, row.now, zone);
        EXPECT_EQ(window.eyebrow, QString::fromUtf8(row.eyebrow)) << row.name;
        EXPECT_EQ(window.away, row.away) << row.name;
        // The card title follows the away flag alone, whatever the eyebrow says.
        EXPECT_EQ(window.cardTitle,
                  row.away ? QStringLiteral("Handled while you were away") : QStringLiteral("Where things stand"))
            << row.name;
    }
}

TEST(CosBriefRules, LastSeenMovesOnEveryCallAndIgnoresOtherTypes)
{
    test::ScopedTempDefaults defaults;
    const QDateTime first = at(10, 9);
    const QDateTime second = at(10, 10);
    // Nothing is stored yet, so there is no earlier date to return, but this call already saves
    // its own. The next one gets it back.
    EXPECT_EQ(CosLastSeen::previousAndTouch(first, defaults.store()), std::nullopt);
    EXPECT_EQ(CosLastSeen::previousAndTouch(second, defaults.store()), first);

    // Text is stored here where a date is expected. It counts as no earlier visit even though it
    // spells out a valid time, and the call overwrites it, so the one after works normally again.
    defaults.store().set(CosLastSeen::key, QStringLiteral("2026-03-10T09:00:00Z"));
    EXPECT_EQ(CosLastSeen::previousAndTouch(first, defaults.store()), std::nullopt);
    EXPECT_EQ(CosLastSeen::previousAndTouch(second, defaults.store()), first);

    // The date survives the store being read back from its file.
    Defaults reopened(defaults.iniPath());
    // Returns the date saved by the last call on the other store object; the date passed here is
    // what a further call would get.
    EXPECT_EQ(CosLastSeen::previousAndTouch(first, reopened), second);
}

} // namespace
