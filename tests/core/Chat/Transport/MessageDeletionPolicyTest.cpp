#include "core/Chat/Transport/MessageDeletionPolicy.h"
#include "core/Chat/Model/ChatModels.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

ChatMessage message(const QString &id, const QString &session, MessageRole role, MessageStatus status,
                    std::optional<MessageKind> kind = std::nullopt)
{
    ChatMessage m(id, session, role, QStringLiteral("body"), status, QDateTime::currentDateTimeUtc());
    m.kind = kind;
    return m;
}

TEST(MessageDeletionPolicy, CanDeleteTable)
{
    const QString t = QStringLiteral("assistant");
    struct Case
    {
        const char *name;
        ChatMessage message;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"user still sending", message("1", t, MessageRole::user, MessageStatus::sending), true},
        {"assistant still sending", message("2", t, MessageRole::assistant, MessageStatus::sending), false},
        {"external pending", message("3", t, MessageRole::external, MessageStatus::pending), false},
        {"assistant sent", message("4", t, MessageRole::assistant, MessageStatus::sent), true},
        {"failed text", message("5", t, MessageRole::assistant, MessageStatus::failed, MessageKind::text), true},
        {"catch-up thread", message("6", ChatSession::catchupId, MessageRole::user, MessageStatus::sent), false},
        {"email proposal", message("7", t, MessageRole::assistant, MessageStatus::sent, MessageKind::emailProposal),
         false},
        {"draft", message("8", t, MessageRole::assistant, MessageStatus::sent, MessageKind::draft), false},
        {"catch-up draft", message("9", t, MessageRole::assistant, MessageStatus::sent, MessageKind::catchupDraft),
         false},
        {"calendar events view",
         message("10", t, MessageRole::assistant, MessageStatus::sent, MessageKind::calendarEventsView), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageDeletionPolicy::canDelete(c.message), c.expected) << c.name;
}

TEST(ServerDeleteOutcome, OnlyFailureRestoresTheRow)
{
    const std::vector<std::pair<std::optional<int>, ServerDeleteOutcome>> cases = {
        {200, ServerDeleteOutcome::deleted},         {204, ServerDeleteOutcome::deleted},
        {404, ServerDeleteOutcome::alreadyGone},     {400, ServerDeleteOutcome::failed},
        {401, ServerDeleteOutcome::failed},          {500, ServerDeleteOutcome::failed},
        {std::nullopt, ServerDeleteOutcome::failed},
    };
    for (const auto &[status, expected] : cases) {
        const ServerDeleteOutcome outcome = ServerDeleteOutcome::fromHttpStatus(status);
        EXPECT_EQ(outcome, expected) << (status ? *status : -1);
        EXPECT_EQ(outcome.restoresRow(), expected == ServerDeleteOutcome::failed);
    }
}

TEST(MessageDeletionTracker, KeepsPendingDeletesOutOfPullsAndNamesOnlyTheThreadsRemovals)
{
    MessageDeletionTracker tracker;
    tracker.begin(QStringLiteral("m1"));
    EXPECT_FALSE(tracker.admits(QStringLiteral("m1"), {}));
    tracker.end(QStringLiteral("m1"));
    EXPECT_TRUE(tracker.admits(QStringLiteral("m1"), {}));
    EXPECT_FALSE(tracker.admits(QStringLiteral("m2"), {QStringLiteral("m2")}));

    const QList<ChatMessage> messages{message("a", "T", MessageRole::user, MessageStatus::sent),
                                      message("b", "U", MessageRole::user, MessageStatus::sent)};
    EXPECT_TRUE(MessageDeletionTracker::removals(messages, QStringLiteral("T"), {}).isEmpty());
    EXPECT_EQ(
        MessageDeletionTracker::removals(messages, QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}),
        QSet<QString>{QStringLiteral("a")});
}

} // namespace
