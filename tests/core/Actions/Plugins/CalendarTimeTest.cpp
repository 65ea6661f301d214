/*
 * Runs CalendarTime::validateIso8601WithOffset over one table of timestamp texts and the verdict
 * wanted for each. Accepted rows have seconds plus an upper-case Z or an offset with a colon, and
 * may carry a fraction of a second.
 */
#include "core/Actions/Plugins/CalendarTime.h"

#include <QString>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(CalendarTimeTest, AnExplicitZoneAndSecondsAreRequired)
{
    struct Row
    {
        const char *name;
        QString text;
        bool valid;
    };
    // Shape alone does not decide: 29 February is refused for 2026 and accepted for 2028, a leap
    // year. Blanks around the text are not trimmed away, and Arabic-Indic digits do not count as
    // digits.
    const std::vector<Row> rows{
        {"offset", QStringLiteral("2026-05-20T14:00:00-07:00"), true},
        {"Z", QStringLiteral("2026-05-20T21:00:00Z"), true},
        {"fraction and offset", QStringLiteral("2026-05-20T14:00:00.250+02:00"), true},
        {"fraction and Z", QStringLiteral("2026-05-20T21:00:00.5Z"), true},
        {"no offset", QStringLiteral("2026-05-20T14:00:00"), false},
        {"no seconds", QStringLiteral("2026-05-20T14:00-07:00"), false},
        {"offset without colon", QStringLiteral("2026-05-20T14:00:00+0200"), false},
        {"lower-case z", QStringLiteral("2026-05-20T21:00:00z"), false},
        {"hour offset only", QStringLiteral("2026-05-20T14:00:00+02"), false},
        {"leading blank", QStringLiteral(" 2026-05-20T21:00:00Z"), false},
        {"trailing blank", QStringLiteral("2026-05-20T21:00:00Z "), false},
        {"date only", QStringLiteral("2026-05-20"), false},
        {"non-ASCII digits", QStringLiteral("\u0662\u0660\u0662\u0666-05-20T21:00:00Z"), false},
        {"hour 24", QStringLiteral("2026-05-20T24:00:00Z"), false},
        {"a day that does not exist", QStringLiteral("2026-02-29T10:00:00Z"), false},
        {"leap day", QStringLiteral("2028-02-29T10:00:00Z"), true},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the row name tells which texts failed.
    for (const Row &row : rows)
        EXPECT_EQ(CalendarTime::validateIso8601WithOffset(row.text), row.valid) << row.name;
}

} // namespace
