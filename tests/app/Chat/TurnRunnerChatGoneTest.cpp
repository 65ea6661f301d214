#include "tests/app/Chat/ChatViewModelFixture.h"

using namespace quillstead;
using namespace quillstead::test;
using Event = ChatStreamEvent;

namespace {

class TurnRunnerChatGoneTest : public ChatViewModelFixture
{
};

// The chat closes while a reply waits between deltas with a message queued behind it. The turn ends
// with it: its stream is cancelled, its task goes, no dead chat sends the queued message, and the next
// chat finds that message in the thread, queued behind nothing.
TEST_F(TurnRunnerChatGoneTest, AChatThatGoesMidTurnEndsTheTurnAndLeavesNothingQueued)
{
    const auto gate = std::make_shared<Completion<bool>>();
    source->scripts.push_back({TurnStep::of(Event::delta(QStringLiteral("Half"))), TurnStep::waitFor(gate),
                               TurnStep::of(Event::delta(QStringLiteral(" more")))});
    type(QStringLiteral("first"));
    const std::optional<QString> queued = type(QStringLiteral("queued"));
    ASSERT_TRUE(queued && vm().turnQueue().isQueued(*queued));
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<ChatMessage> replies = ofRole(ChatSession::assistantId, MessageRole::assistant);
        return !replies.isEmpty() && replies.first().body == QStringLiteral("Half");
    }));

    dropViewModel();
    ASSERT_TRUE(settleDetachedTasks());
    ASSERT_EQ(source->requests.size(), 1);
    EXPECT_TRUE(source->requests.first().token.isCancelled());

    ASSERT_TRUE(processEventsUntil([&] { return find(*queued) != nullptr; }));
    EXPECT_TRUE(vm().turnQueue().queued.isEmpty());
    EXPECT_EQ(vm().inFlightTurnCount(), 0);
    source->scripts.push_back({TurnStep::of(Event::delta(QStringLiteral("<final>Yes")))});
    const std::optional<QString> next = type(QStringLiteral("still there?"));
    ASSERT_TRUE(next);
    EXPECT_FALSE(vm().turnQueue().isQueued(*next));
    ASSERT_TRUE(processEventsUntil([&] { return source->requests.size() == 2; }));
    ASSERT_TRUE(settle());
}

} // namespace
