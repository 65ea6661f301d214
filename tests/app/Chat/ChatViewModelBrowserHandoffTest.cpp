// Closing browser hand-off cards: done with the session ended (the assistant resumes in the card's
// thread) and a session that ended by itself.

#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatProposals.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class ChatViewModelBrowserHandoff : public ChatViewModelFixture
{
protected:
    // Default member initializers run before the constructor body, so handoff is already set when
    // the plugin takes it. The pointer is shared, which lets a test change the scripted answer
    // later.
    ChatViewModelBrowserHandoff() { plugins = withScriptedProposal(QStringLiteral("browser_handoff"), handoff); }

    // A hand-off card in a thread of its own, with the assistant thread current.
    QString card(ProposalStatus status = ProposalStatus::pending)
    {
        // The thread is added only when missing, because a test may call card() once per row and a
        // second thread with the same id must not appear. Returns the id of the inserted message.
        const auto &all = vm().threads();
        if (std::none_of(all.begin(), all.end(), [&](const ChatSession &s) { return s.id == cardThread; })) {
            QList<ChatSession> threads = vm().threads();
            threads.append(thread(cardThread, 1));
            vm().setThreads(threads);
        }
        BrowserHandoffProposalPayload payload;
        payload.handoffId = QStringLiteral("h1");
        payload.site = QStringLiteral("shop.example");
        payload.status = status;
        return vm().proposals().insertCard(cardThread, payload).second;
    }
    // The id must belong to a message with a payload, since both are dereferenced unchecked. An
    // empty result means the bytes did not decode as a hand-off.
    std::optional<BrowserHandoffProposalPayload> payloadOf(const QString &id)
    {
        return ProposalPayloadKinds::decodeAs<BrowserHandoffProposalPayload>(*find(id)->payload);
    }
    QStringList userTexts(const QString &threadId)
    {
        QStringList out;
        for (const ChatMessage &m : ofRole(threadId, MessageRole::user))
            out.append(m.body);
        return out;
    }

    const QString cardThread = QStringLiteral("shop");
    std::shared_ptr<ProposalScript<BrowserHandoffProposalPayload>> handoff
        = std::make_shared<ProposalScript<BrowserHandoffProposalPayload>>();
};

} // namespace

TEST_F(ChatViewModelBrowserHandoff, DoneResumesTheAssistantInTheCardsThread)
{
    struct Row
    {
        const char *name;
        // Without a value the sentence comes from the plan and names the card's site; with one,
        // the text is sent unchanged.
        std::optional<QString> resumeText;
        QString sent;
    };
    const std::vector<Row> rows{
        {"the plan's sentence", std::nullopt, QStringLiteral("I finished the human check on shop.example — continue.")},
        {"a given text, verbatim", QStringLiteral("Saved the login for shop.example."),
         QStringLiteral("Saved the login for shop.example.")},
    };
    for (const Row &row : rows) {
        // The row before leaves the card's thread current. Going back to the assistant thread
        // makes the check on currentThreadId prove that this apply did the switch.
        vm().selectThread(ChatSession::assistantId);
        const QString id = card();
        EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user, {.resumeText = row.resumeText})),
                  ProposalStatus::applied)
            << row.name;
        EXPECT_EQ(vm().currentThreadId(), cardThread) << row.name;
        ASSERT_FALSE(userTexts(cardThread).isEmpty()) << row.name;
        EXPECT_EQ(userTexts(cardThread).last(), row.sent) << row.name;
        settle();
    }
    // Two rows, two user messages: each apply sent exactly one.
    EXPECT_EQ(userTexts(cardThread).size(), 2);
}

// A resume depends on the apply ending as applied. When the script answers failed, its message
// lands on the card, the current thread stays the assistant's and neither thread gets a user
// message.
TEST_F(ChatViewModelBrowserHandoff, NoTurnWhenTheSessionCouldNotEndOrTheCardIsUnknown)
{
    handoff->answer
        = {ProposalStatus::failed,
           QStringLiteral("Couldn't end the hand-off. The server isn't available right now — try again in a moment."),
           std::nullopt};
    const QString id = card();
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::failed);
    EXPECT_EQ(
        payloadOf(id)->errorMessage,
        QStringLiteral("Couldn't end the hand-off. The server isn't available right now — try again in a moment."));
    // An id with no card reports failed as well, so a caller gets a status in this case too.
    EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("gone"), ProposalApproval::user)),
              ProposalStatus::failed);
    EXPECT_EQ(vm().currentThreadId(), ChatSession::assistantId);
    EXPECT_TRUE(userTexts(cardThread).isEmpty());
    EXPECT_TRUE(userTexts(ChatSession::assistantId).isEmpty());
}

// The card is inserted first and its thread removed afterwards, so the apply has a card but no
// thread to return to. It still ends as applied, and the one user message goes to the assistant
// thread, which is current.
TEST_F(ChatViewModelBrowserHandoff, AResumeForAThreadThatIsGoneGoesToTheCurrentOne)
{
    const QString id = card();
    QList<ChatSession> threads = vm().threads();
    threads.removeIf([&](const ChatSession &s) { return s.id == cardThread; });
    vm().setThreads(threads);
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::applied);
    EXPECT_EQ(vm().currentThreadId(), ChatSession::assistantId);
    EXPECT_EQ(userTexts(ChatSession::assistantId).size(), 1);
}

// Ending by itself turns a pending card into a failed one with the plan's ended message. A card
// that is already applied, failed or rejected keeps its outcome, compared byte for byte so that
// even a rewritten error text would show.
TEST_F(ChatViewModelBrowserHandoff, OnlyAPendingCardEndsByItself)
{
    struct Row
    {
        ProposalStatus from;
        bool ends;
    };
    for (const Row &row : {Row{ProposalStatus::pending, true}, Row{ProposalStatus::applied, false},
                           Row{ProposalStatus::failed, false}, Row{ProposalStatus::rejected, false}}) {
        const std::string name = rawValue(row.from).toStdString();
        const QString id = card(row.from);
        const QByteArray before = *find(id)->payload;
        vm().proposals().markBrowserHandoffEnded(id);
        if (row.ends) {
            EXPECT_EQ(payloadOf(id)->status, ProposalStatus::failed) << name;
            EXPECT_EQ(payloadOf(id)->errorMessage, BrowserHandoffPlan::endedMessage) << name;
            const QByteArray ended = *find(id)->payload;
            // The card is failed by now, the same state as the failed row, so the bytes must stay
            // equal to the copy taken just before.
            vm().proposals().markBrowserHandoffEnded(id);
            EXPECT_EQ(*find(id)->payload, ended) << name << ": a second call finds it failed";
        } else {
            EXPECT_EQ(*find(id)->payload, before) << name;
        }
    }
}
