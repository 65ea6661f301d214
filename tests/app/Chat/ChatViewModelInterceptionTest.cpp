/*
 * Inserts cards through `interceptionSide().insertCard` and checks where they land, what body and
 * status they get and when a newer card replaces an older one. The call returns the thread id and
 * the message id, and the tests use the message id to find the card again in the view model. A
 * replaced card is also read from the store, since the change has to be saved and not just shown.
 */
#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatProposals.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class ChatViewModelInterception : public ChatViewModelFixture
{
protected:
    // An unknown id gives an empty message, so the comparisons fail with readable values. Use the
    // returned reference before the next insert, because it can point into the message list.
    const ChatMessage &byId(const QString &id)
    {
        for (const ChatMessage &m : vm().messages()) {
            if (m.id == id)
                return m;
        }
        // Static because the function returns a reference, which has to outlive the call.
        static const ChatMessage none;
        return none;
    }
};

// Only the name varies, so whether two of these cards belong to the same job depends here on the
// name and the thread.
CronProposalPayload cron(const QString &name)
{
    CronProposalPayload payload;
    payload.name = name;
    payload.schedule = QStringLiteral("0 8 * * *");
    payload.prompt = QStringLiteral("p");
    return payload;
}

} // namespace

TEST_F(ChatViewModelInterception, CardsTakeTheirKindBodyAndStatus)
{
    PersonalTaskPayload task;
    task.ask = QStringLiteral("Submit expense report");
    // An empty thread id puts the card into the assistant thread.
    const auto [taskThread, taskId] = vm().interceptionSide().insertCard(QString(), task);
    EXPECT_EQ(taskThread, ChatSession::assistantId);
    EXPECT_EQ(byId(taskId).body, QStringLiteral("Task added: Submit expense report"));
    EXPECT_EQ(byId(taskId).status, MessageStatus::sent);
    EXPECT_EQ(byId(taskId).resolvedKind(), MessageKind::personalTask);

    const auto [cronThread, cronId]
        = vm().interceptionSide().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Brief")));
    EXPECT_EQ(cronThread, QStringLiteral("t1"));
    EXPECT_EQ(byId(cronId).body, QStringLiteral("Scheduled helper: Brief"));
    // A proposal waits for the user's decision and is pending, whereas the task card above counts
    // as sent from the start.
    EXPECT_EQ(byId(cronId).status, MessageStatus::pending);
    EXPECT_EQ(vm().messages().last().id, cronId);
}

TEST_F(ChatViewModelInterception, AnEmailCardLivesInTheRecipientsThreadMirroredIntoTheTurn)
{
    EmailProposalPayload email;
    email.to = {QStringLiteral("ann@example.com"), QStringLiteral("Ann")};
    email.subject = QStringLiteral("Plan");
    email.body = QStringLiteral("hi");
    const auto [thread, id] = vm().interceptionSide().insertCard(QStringLiteral("t1"), email);
    // The card goes to a thread of its recipient. The thread that asked for it, t1, is kept in
    // `mirrorThreadIds`.
    ASSERT_NE(thread, QStringLiteral("t1"));
    const ChatMessage &card = byId(id);
    EXPECT_EQ(card.sessionId, thread);
    EXPECT_EQ(card.body, QStringLiteral("Email to Ann: Plan"));
    EXPECT_EQ(card.mirrorThreadIds, QStringList{"t1"});
    // The same recipient must lead to the same thread and not open another.
    const auto again = vm().interceptionSide().insertCard(QStringLiteral("t1"), email);
    EXPECT_EQ(again.first, thread);
    // Stays false if the thread is not listed at all, so the check covers both its presence and
    // its status.
    bool active = false;
    for (const ChatSession &s : vm().threads()) {
        if (s.id == thread)
            active = s.status == ThreadStatus::active;
    }
    EXPECT_TRUE(active);
}

TEST_F(ChatViewModelInterception, ANewScheduledJobCardSupersedesThePendingOneOfItsJob)
{
    const QString first
        = vm().interceptionSide().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Morning brief"))).second;
    const QString other
        = vm().interceptionSide().insertCard(QStringLiteral("t2"), cron(QStringLiteral("Morning brief"))).second;
    // Differs from the first name in case and by a double space and still counts as the same job.
    // The card in t2 has the very same name but another thread, so it is left alone.
    const QString second
        = vm().interceptionSide().insertCard(QStringLiteral("t1"), cron(QStringLiteral("morning  brief"))).second;

    const auto replaced = ProposalPayloadKinds::decodeAs<CronProposalPayload>(*byId(first).payload);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, ProposalStatus::rejected);
    // The old card points to the one that took its place, which sets it apart from a card that the
    // user rejected.
    EXPECT_EQ(replaced->supersededBy, second);
    EXPECT_EQ(ProposalPayloadKinds::decodeAs<CronProposalPayload>(*byId(other).payload)->status,
              ProposalStatus::pending);
    EXPECT_EQ(ProposalPayloadKinds::decodeAs<CronProposalPayload>(*byId(second).payload)->status,
              ProposalStatus::pending);
    // Written through to the store as well.
    bool storedRejected = false;
    // Looks for the old card in the saved messages; the flag also stays false if the card was
    // never stored.
    for (const ChatMessage &m : store().listMessages(QStringLiteral("t1"))) {
        if (m.id == first)
            storedRejected
                = ProposalPayloadKinds::decodeAs<CronProposalPayload>(*m.payload)->status == ProposalStatus::rejected;
    }
    EXPECT_TRUE(storedRejected);
}

TEST_F(ChatViewModelInterception, OnlyACardReplacedByANewerOneOfItsJobReadsAsSuperseded)
{
    const QString replaced
        = vm().interceptionSide().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Brief"))).second;
    const QString newest
        = vm().interceptionSide().insertCard(QStringLiteral("t1"), cron(QStringLiteral("Brief"))).second;

    // Has the rejected status but no successor, so the status alone must not be read as
    // superseded. Its name differs from "Brief", so it does not replace the newest card either.
    CronProposalPayload userRejected = cron(QStringLiteral("Other"));
    userRejected.status = ProposalStatus::rejected;
    const QString declined = vm().interceptionSide().insertCard(QStringLiteral("t1"), userRejected).second;

    ChatMessage unreadable = ChatMessage::assistant(QStringLiteral("t1"), QString(), MessageKind::cronProposal,
                                                    QByteArray("{not json"), MessageStatus::pending, std::nullopt);
    ChatMessage plain = ChatMessage::assistant(QStringLiteral("t1"), QStringLiteral("hi"), MessageKind::text,
                                               std::nullopt, MessageStatus::sent, std::nullopt);
    // These two are added directly to the list because `insertCard` builds its message from a
    // payload, and here one payload is broken and the other is absent.
    vm().setMessages(vm().messages() + QList<ChatMessage>{unreadable, plain});

    const struct
    {
        const char *name;
        QString id;
        bool superseded;
    } rows[] = {
        {"replaced by a newer card of its job", replaced, true},
        {"the newest card", newest, false},
        {"rejected by the user, nothing replaced it", declined, false},
        {"a payload that does not decode", unreadable.id, false},
        {"a message without payload", plain.id, false},
        {"no such message", QStringLiteral("missing"), false},
    };
    // The broken payload, the absent payload and the unknown id must all answer false rather than
    // fail.
    for (const auto &row : rows)
        EXPECT_EQ(vm().proposals().isSupersededCronCard(row.id), row.superseded) << row.name;
}
