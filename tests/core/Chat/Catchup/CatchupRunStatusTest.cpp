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
    };
    const std::vector<Row> rows{
        {"whole seconds", QStringLiteral("2026-03-02T14:05:00Z"), QStringLiteral("Daily Catchup · last ran 2:05 PM")},
        {"fractional seconds", QStringLiteral("2026-03-02T09:30:12.345Z"),
         QStringLiteral("Daily Catchup · last ran 9:30 AM")},
        {"absent", std::nullopt, QStringLiteral("Daily Catchup · runs every 4 hours")},
        {"unparsable", QStringLiteral("yesterday"), QStringLiteral("Daily Catchup · runs every 4 hours")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupRunStatus::statusLine(row.iso, english, utc), row.expected) << row.name;
    EXPECT_EQ(CatchupRunStatus::statusLine(QStringLiteral("2026-03-02T14:05:00Z"), english,
                                           QTimeZone(QByteArrayLiteral("America/New_York"))),
              QStringLiteral("Daily Catchup · last ran 9:05 AM"));
}

} // namespace
