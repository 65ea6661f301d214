#include "core/Chat/Catchup/CatchupSummary.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Segments = QList<CatchupSummarySegment>;

TEST(CatchupSummary, MarkersSplitIntoAtMostTwoHighlights)
{
    struct Row
    {
        const char *name;
        QString text;
        Segments expected;
    };
    const std::vector<Row> rows{
        {"one span",
         QStringLiteral("Pay **Oct invoice** today"),
         {{QStringLiteral("Pay "), false}, {QStringLiteral("Oct invoice"), true}, {QStringLiteral(" today"), false}}},
        {"third span refused and merged",
         QStringLiteral("a **b** c **d** e **f** g"),
         {{QStringLiteral("a "), false},
          {QStringLiteral("b"), true},
          {QStringLiteral(" c "), false},
          {QStringLiteral("d"), true},
          {QStringLiteral(" e f g"), false}}},
        {"unmatched marker is plain", QStringLiteral("one ** two"), {{QStringLiteral("one  two"), false}}},
        {"blank candidate refused", QStringLiteral("** **"), {{QStringLiteral(" "), false}}},
        {"highlight trimmed of blanks",
         QStringLiteral("x** y\t**"),
         {{QStringLiteral("x"), false}, {QStringLiteral("y"), true}}},
        {"no markers", QStringLiteral("plain"), {{QStringLiteral("plain"), false}}},
        {"empty", QString(), {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupSummary::segments(row.text), row.expected) << row.name;
    EXPECT_EQ(CatchupSummary::plainText(QStringLiteral("Pay **Oct invoice** today")),
              QStringLiteral("Pay Oct invoice today"));
}

} // namespace
