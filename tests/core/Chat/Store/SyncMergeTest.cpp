/*
 * Checks how chat sessions are ordered: those with the id "assistant" first, the rest by newest
 * updatedAt, ties in input order. ordered returns the sorted list, while reorderedIfChanged
 * returns it only when the sequence of ids differs, so an empty result means there is nothing to
 * do.
 */
#include "core/Chat/Store/SyncMerge.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Minutes count from a fixed start, so a larger number is a newer session.
ChatSession session(const QString &id, int minute, const QString &title = QStringLiteral("t"))
{
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(minute * 60);
    ChatSession s;
    s.id = id;
    s.title = title;
    s.createdAt = at;
    s.updatedAt = at;
    return s;
}

QStringList ids(const QList<ChatSession> &sessions)
{
    QStringList out;
    for (const ChatSession &s : sessions)
        out.append(s.id);
    return out;
}

TEST(SyncMerge, ReorderedIfChanged)
{
    struct Row
    {
        const char *name;
        QList<ChatSession> input;
        std::optional<QStringList> expected; // none: unchanged
    };
    // The id is matched with its case: "Assistant" at minute 1 falls behind "x" at minute 9, where
    // "assistant" would have stayed in front.
    const std::vector<Row> rows = {
        {"empty", {}, std::nullopt},
        {"one", {session("x", 1)}, std::nullopt},
        {"assistant oldest but first", {session("assistant", 0), session("a", 5), session("b", 3)}, std::nullopt},
        {"assistant second moves to the front",
         {session("a", 5), session("assistant", 0), session("b", 3)},
         QStringList{"assistant", "a", "b"}},
        {"newest first", {session("old", 1), session("new", 2)}, QStringList{"new", "old"}},
        {"equal dates keep input order", {session("b", 4), session("a", 4)}, std::nullopt},
        {"capital Assistant sorts by date", {session("x", 9), session("Assistant", 1)}, std::nullopt},
        {"capital Assistant is not pulled forward",
         {session("Assistant", 1), session("x", 9)},
         QStringList{"x", "Assistant"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = SyncMerge::reorderedIfChanged(row.input);
        // Stops before the lists are compared, so neither optional is read while empty.
        ASSERT_EQ(result.has_value(), row.expected.has_value());
        if (result) {
            EXPECT_EQ(ids(*result), *row.expected);
        }
    }
}

TEST(SyncMerge, OnlyIdsDecideAndTheSortIsStable)
{
    QList<ChatSession> list = {session("a", 5), session("b", 3)};
    // The list is already newest first; a new title alone must not count as a reordering.
    list[1].title = QStringLiteral("renamed");
    EXPECT_FALSE(SyncMerge::reorderedIfChanged(list));

    // "c", "a" and "b" share minute 2 and keep that order, which an unstable sort would not
    // guarantee. The two assistants go to the front, minute 9 before minute 0.
    const QList<ChatSession> tied
        = {session("c", 2), session("assistant", 0), session("a", 2), session("b", 2), session("assistant", 9)};
    EXPECT_EQ(ids(SyncMerge::ordered(tied)), (QStringList{"assistant", "assistant", "c", "a", "b"}));
    EXPECT_EQ(SyncMerge::ordered(tied).at(0).updatedAt, tied.at(4).updatedAt) << "two assistants go by date";
}

} // namespace
