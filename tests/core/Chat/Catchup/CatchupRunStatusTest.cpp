#include "core/Chat/Catchup/CatchupRunStatus.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(CatchupRunStatus, ReadsTheRunTimeWithOrWithoutFractions)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    struct Row
    {
        const char *name;
        std::optional<QString> iso;
        QString expected;
        std::optional<QDateTime> next = std::nullopt;
        std::optional<QString> schedule = std::nullopt;
    };
    const QDateTime eight(QDate(2026, 3, 3), QTime(8, 0), QTimeZone::utc());
    const std::vector<Row> rows{
        {"whole seconds", QStringLiteral("2026-03-02T14:05:00Z"), QStringLiteral("Daily Catchup · last ran 2:05 PM")},
        {"fractional seconds", QStringLiteral("2026-03-02T09:30:12.345Z"),
         QStringLiteral("Daily Catchup · last ran 9:30 AM")},
        // Without a run, a next run or a schedule in words, no frequency is made up.
        {"absent", std::nullopt, QStringLiteral("Daily Catchup · hasn't run yet")},
        {"unparsable", QStringLiteral("yesterday"), QStringLiteral("Daily Catchup · hasn't run yet")},
        {"the job's schedule", std::nullopt, QStringLiteral("Daily Catchup · runs every day at 8:00 AM"), std::nullopt,
         QStringLiteral("every day at 8:00 AM")},
        // A daily job at 8:00 never said it ran every 4 hours.
        {"not run yet, next run known", std::nullopt, QStringLiteral("Daily Catchup · next run 8:00 AM"), eight},
        {"a last run wins over the next", QStringLiteral("2026-03-02T14:05:00Z"),
         QStringLiteral("Daily Catchup · last ran 2:05 PM"), eight},
        {"an invalid next run", std::nullopt, QStringLiteral("Daily Catchup · hasn't run yet"), QDateTime()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupRunStatus::statusLine(row.iso, english, utc, row.next, row.schedule), row.expected)
            << row.name;
    EXPECT_EQ(CatchupRunStatus::statusLine(QStringLiteral("2026-03-02T14:05:00Z"), english,
                                           QTimeZone(QByteArrayLiteral("America/New_York"))),
              QStringLiteral("Daily Catchup · last ran 9:05 AM"));
}

} // namespace
