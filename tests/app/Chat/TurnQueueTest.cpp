/*
 * Checks how user messages wait for their turn and how a batch of them is sent. TurnQueue keeps
 * the waiting message ids by thread, apart from the map of owners. TurnBatch::wireHistory takes a
 * history and the ids of a batch and returns the history with the batch's user messages folded
 * into the last one. The folding tests work on plain message lists and need no queue.
 */
#include "app/Chat/TurnQueue.h"
#include "core/Chat/Model/ChatMessage.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// All messages share one thread, time and status, so results differ only by id, role, body and
// attachments.
ChatMessage msg(const QString &id, MessageRole role, const QString &body, const QStringList &attachments = {})
{
    return ChatMessage(id, QStringLiteral("t"), role, body, MessageStatus::pending,
                       QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC), attachments);
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &m : messages)
        out.append(m.id);
    return out;
}

TEST(TurnQueueTest, EnqueueRemoveAndIsQueuedKeepOneIdPerQueue)
{
    TurnQueue queue;
    queue.enqueue(QStringLiteral("m1"), QStringLiteral("a"));
    queue.enqueue(QStringLiteral("m2"), QStringLiteral("a"));
    // An id can wait in one thread only, so this call is ignored and does not even leave an empty
    // entry for b.
    queue.enqueue(QStringLiteral("m1"), QStringLiteral("b")); // already queued in another thread
    EXPECT_EQ(queue.queued.value(QStringLiteral("a")), QStringList({QStringLiteral("m1"), QStringLiteral("m2")}));
    EXPECT_FALSE(queue.queued.contains(QStringLiteral("b")));
    EXPECT_TRUE(queue.isQueued(QStringLiteral("m2")));

    // Removal takes no thread: the id is looked for in all queues, and the result says whether it
    // was found.
    EXPECT_FALSE(queue.remove(QStringLiteral("unknown")));
    EXPECT_TRUE(queue.remove(QStringLiteral("m1")));
    EXPECT_TRUE(queue.remove(QStringLiteral("m2")));
    EXPECT_FALSE(queue.queued.contains(QStringLiteral("a"))) << "the last removal drops the thread's entry";
    EXPECT_FALSE(queue.isQueued(QStringLiteral("m2")));

    // m3 is the only id waiting in a, so removing it drops the queue entry of that thread while
    // the owner has to stay.
    queue.owners.insert(QStringLiteral("a"), QStringLiteral("m0"));
    queue.enqueue(QStringLiteral("m3"), QStringLiteral("a"));
    queue.remove(QStringLiteral("m3"));
    EXPECT_EQ(queue.owners.value(QStringLiteral("a")), QStringLiteral("m0")) << "removal never touches owners";
}

TEST(TurnBatchTest, WireHistoryFoldsTheBatchIntoItsLastUserMessage)
{
    const auto user = MessageRole::user;
    const auto assistant = MessageRole::assistant;
    struct Case
    {
        const char *name;
        QList<ChatMessage> history;
        QStringList batchIds;
        QStringList expectedIds;
        // For a batch that isn't folded, this is the message's untouched body.
        QString combinedBody; // body of the batch's last message after folding
        QStringList combinedAttachments;
    };
    // q2 is blank, q3 has spaces around its text, and attachment a appears in both q1 and q3, so
    // one fold covers trimming, skipping and duplicates.
    const QList<ChatMessage> three{msg("old", user, "earlier"), msg("r", assistant, "reply"),
                                   msg("q1", user, "first", {"a"}), msg("q2", user, "  \n "),
                                   msg("q3", user, " third ", {"a", "b"})};
    // In the first row "first" is kept, the blank q2 adds nothing and " third " is trimmed, which
    // gives "first\n\nthird" under the id q3, with attachments a and b once each. Folding needs at
    // least two user messages from the batch in the history: with q3 alone the body stays " third
    // ", spaces included. An assistant message is not folded even when its id is in the batch.
    const std::vector<Case> cases{
        {"three queued: one message with the last id, blank body left out, attachments once", three,
         {"q1", "q2", "q3"}, {"old", "r", "q3"}, "first\n\nthird", {"a", "b"}},
        {"a batch of one leaves the history as it is", three, {"q3"}, {"old", "r", "q1", "q2", "q3"}, " third ",
         {"a", "b"}},
        {"bodies that are all blank give an empty body",
         {msg("w1", user, "  "), msg("w2", user, "\n")}, {"w1", "w2"}, {"w2"}, "", {}},
        {"a batch id whose message is the assistant's stays where it is",
         {msg("u1", user, "one"), msg("x", assistant, "not folded"), msg("u2", user, "two")},
         {"u1", "x", "u2"}, {"x", "u2"}, "one\n\ntwo", {}},
        {"ids missing from the history are ignored; one user message left is no batch",
         {msg("u1", user, "one"), msg("other", user, "stays")}, {"gone", "u1"}, {"u1", "other"}, "one", {}},
        {"messages outside the batch keep their places between batch messages",
         {msg("u1", user, "one"), msg("mid", user, "middle"), msg("u2", user, "two")}, {"u1", "u2"},
         {"mid", "u2"}, "one\n\ntwo", {}},
    };
    for (const Case &c : cases) {
        const QList<ChatMessage> wire = TurnBatch::wireHistory(c.history, c.batchIds);
        EXPECT_EQ(idsOf(wire), c.expectedIds) << c.name;
        // Each row needs at least one batch id, since last() must not be called on an empty list.
        const QString last = c.batchIds.last();
        for (const ChatMessage &m : wire) {
            // The folded text sits in the message with the batch's last id; the others are covered
            // by the id comparison above.
            if (m.id != last)
                continue;
            EXPECT_EQ(m.body, c.combinedBody) << c.name;
            EXPECT_EQ(m.attachmentIds, c.combinedAttachments) << c.name;
        }
    }
}

TEST(TurnBatchTest, TheCombinedMessageKeepsTheLastMessagesOtherFields)
{
    ChatMessage first = msg(QStringLiteral("q1"), MessageRole::user, QStringLiteral("first"));
    ChatMessage last = msg(QStringLiteral("q2"), MessageRole::user, QStringLiteral("second"));
    // Time, status and skill now differ from those of the first message, so a field taken from the
    // wrong one shows up.
    last.createdAt = first.createdAt.addSecs(5);
    last.status = MessageStatus::sent;
    last.usedSkill = QStringLiteral("skill");
    const QList<ChatMessage> wire = TurnBatch::wireHistory({first, last}, {first.id, last.id});
    ASSERT_EQ(wire.size(), 1);
    ChatMessage expected = last;
    expected.body = QStringLiteral("first\n\nsecond");
    // Compares whole messages: apart from the joined body, everything must come from the last one.
    EXPECT_EQ(wire.first(), expected);
}

} // namespace
