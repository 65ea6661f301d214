/*
 * Checks the order of threads in the list. The keys are compared in turn: reserved first, then
 * pinned, then open before closed, then the later updatedAt text. A small Thread struct and a
 * forwarding helper keep the rows readable.
 */
#include "core/Chat/Presentation/ThreadListOrder.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Members are in the order of the comparison keys, and the rows fill them by position.
struct Thread
{
    bool reserved = false;
    bool pinned = false;
    bool closed = false;
    QString updatedAt;
};

bool precedes(const Thread &l, const Thread &r)
{
    return ThreadListOrder::precedes(l.reserved, l.pinned, l.closed, l.updatedAt, r.reserved, r.pinned, r.closed,
                                     r.updatedAt);
}

TEST(ThreadListOrder, FirstDifferingKeyDecides)
{
    const QString older = QStringLiteral("2025-03-01T23:00:00Z");
    const QString newer = QStringLiteral("2025-03-02T10:00:00Z");
    struct Row
    {
        const char *name;
        Thread left;
        Thread right;
    };
    // In the first three rows the right side wins on a lower key, so a comparison that weighed the
    // keys in another order would fail.
    const std::vector<Row> rows{
        {"reserved beats pinned, open and new", {true, false, true, older}, {false, true, false, newer}},
        {"pinned beats newer", {false, true, false, older}, {false, false, false, newer}},
        {"open beats newer closed", {false, false, false, older}, {false, false, true, newer}},
        {"newer first", {false, false, false, newer}, {false, false, false, older}},
        // 'Z' sorts after '.', so the whole-second text counts as the later one.
        {"compared as text, not parsed",
         {false, false, false, QStringLiteral("2025-03-01T10:00:00Z")},
         {false, false, false, QStringLiteral("2025-03-01T10:00:00.5Z")}},
    };
    for (const Row &row : rows) {
        EXPECT_TRUE(precedes(row.left, row.right)) << row.name;
        // A sort needs a strict order: if both directions were true, or a thread preceded itself,
        // std::sort would have undefined behaviour.
        EXPECT_FALSE(precedes(row.right, row.left)) << row.name;
    }
    const Thread same{false, false, false, newer};
    EXPECT_FALSE(precedes(same, same));
}

} // namespace
