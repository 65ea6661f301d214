/*
 * Connects a pane made by ThreadPaneBinder to a real view model and checks both directions. Values
 * set on the view model must show up in the pane, and signals emitted by the pane must change the
 * view model. The tests emit some of those signals themselves, standing in for the user's input.
 */
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadPane.h"
#include "tests/support/ChatViewModelHarness.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class ThreadPaneBinding : public ::testing::Test
{
protected:
    ThreadPaneBinding()
    {
        // The view model is reached through the harness, so this has to run before vm() is handed
        // to createPane.
        harness.make();
        pane.reset(ThreadPaneBinder::createPane(vm(), nullptr));
        pane->resize(1000, 800);
        pane->show();
    }
    // The pane is bound to the harness's view model and must go first; declaring it after the
    // harness gives the same order.
    ~ThreadPaneBinding() override { pane.reset(); }

    ChatViewModel &vm() { return *harness.vm; }

    ChatViewModelHarness harness;
    std::unique_ptr<ThreadPane> pane;
};

TEST_F(ThreadPaneBinding, ThePaneFollowsTheCurrentThreadAndItsMessages)
{
    EXPECT_EQ(pane->thread().id, ChatSession::assistantId);
    const ChatSession slack = fixtureThread(QStringLiteral("s1"), 5, ThreadChannel::slack, QStringLiteral("Ana"));
    QList<ChatSession> threads = vm().threads();
    threads << slack;
    vm().setThreads(threads);
    vm().setMessages({fixtureMessage(QStringLiteral("m1"), QStringLiteral("s1"), 1),
                      fixtureMessage(QStringLiteral("m2"), QStringLiteral("s1"), 2, MessageRole::assistant)});
    vm().setCurrentThreadId(QStringLiteral("s1"));
    EXPECT_EQ(pane->thread().id, QStringLiteral("s1"));
    EXPECT_TRUE(pane->row(QStringLiteral("m1")) && pane->row(QStringLiteral("m2")));
    EXPECT_TRUE(pane->mirrorBanner());

    // A header edit goes to the view model, which publishes the renamed thread back.
    Q_EMIT pane->renameRequested(QStringLiteral("s1"), QStringLiteral("  Ana Ruiz "));
    EXPECT_EQ(pane->header()->titleLabel()->text(), QStringLiteral("Ana Ruiz"));
    Q_EMIT pane->pinRequested(QStringLiteral("s1"), true);
    EXPECT_EQ(vm().currentThread().pinned, true);
}

TEST_F(ThreadPaneBinding, DeleteErrorsAndRevealRequestsAreAnsweredThroughTheViewModel)
{
    vm().setMessageDeleteError(QStringLiteral("Couldn't delete that message."));
    ASSERT_TRUE(pane->deleteErrorAlert());
    pane->deleteErrorAlert()->buttons().first()->click();
    EXPECT_EQ(vm().messageDeleteError(), std::nullopt);

    vm().setMessages({fixtureMessage(QStringLiteral("a1"), ChatSession::assistantId, 1)});
    vm().setRevealMessageId(QStringLiteral("a1"));
    // The pane waits a short while on the manual clock before it reveals a message, and 200 ms
    // outlasts that pause.
    harness.clock.clock.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(processEventsUntil([&] { return !vm().revealMessageId().has_value(); }, 2000));
}

TEST_F(ThreadPaneBinding, RemoveDeletesOnlyAMessageStillQueued)
{
    const ChatMessage waiting = fixtureMessage(QStringLiteral("w1"), ChatSession::assistantId, 1);
    vm().setMessages({waiting});
    Q_EMIT pane->removeQueuedRequested(waiting);
    // Lets pending work finish before the count is read; otherwise a wrongly started deletion
    // might not have happened yet and the check would pass.
    settleDetachedTasks();
    EXPECT_EQ(vm().messages().size(), 1) << "not queued: nothing is deleted";
}

} // namespace
