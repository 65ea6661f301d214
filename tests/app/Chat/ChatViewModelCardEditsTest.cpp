// What the thread's cards change of their messages: payload edits only while a card waits for the
// user and its apply does not run, and the set of cards in edit mode.

#include "core/Services/Async/Completion.h"
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tests/support/WaitForTask.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

EmailProposalPayload email(ProposalStatus status)
{
    EmailProposalPayload payload;
    payload.to = {QStringLiteral("mia@example.com"), QStringLiteral("Mia")};
    payload.subject = QStringLiteral("Lunch");
    payload.body = QStringLiteral("Friday?");
    payload.status = status;
    return payload;
}

// The apply step of a mail that is sent once `gate` completes.
QCoro::Task<EmailProposalPayload> heldSend(Completion<bool> gate, EmailProposalPayload payload)
{
    // Both parameters are taken by value, so they live in the coroutine frame while it is
    // suspended here, after the caller's own variables may be gone. The status becomes applied
    // only once the gate opens.
    co_await gate.wait();
    payload.status = ProposalStatus::applied;
    co_return payload;
}

class CardEdits : public ProposalFlowsTest
{
protected:
    // Returns whether the edit was written. The callback changes the body of an e-mail or a draft
    // and leaves other payload types alone; it holds body by reference, so it must not outlive
    // this call.
    bool setBody(const QString &id, const QString &body)
    {
        return vm().proposals().updateProposalPayload(id, [&body](ChatPayload &payload) {
            if (auto *mail = std::get_if<EmailProposalPayload>(&payload))
                mail->body = body;
            if (auto *draft = std::get_if<DraftPayload>(&payload))
                draft->body = body;
        });
    }
};

} // namespace

// Each row loads one card under the same id and tries the same edit. Pending and failed cards take
// it, since the user can still act on them; a card being sent, or already sent, applied or
// rejected, refuses it, and so does one whose payload is missing or can't be decoded.
TEST_F(CardEdits, OnlyACardStillWaitingForTheUserTakesAnEdit)
{
    struct Row
    {
        const char *name;
        ChatMessage message;
        bool written;
    };
    DraftPayload draft;
    draft.recipient = QStringLiteral("Mia");
    draft.body = QStringLiteral("Friday?");
    // A draft's state sits in the message status, while an e-mail proposal carries its state
    // inside the payload. That is why the draft rows vary the message and the e-mail rows vary the
    // payload.
    const auto draftIn = [&](MessageStatus status) {
        ChatMessage message = card(QStringLiteral("c"), MessageKind::draft, draft);
        message.status = status;
        return message;
    };
    // Starts from a pending e-mail, which would take the edit, so the broken or absent payload is
    // the only reason for the refusal.
    ChatMessage unreadable = card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::pending));
    unreadable.payload = QByteArray("{not json");
    ChatMessage noPayload = unreadable;
    noPayload.payload.reset();
    const std::vector<Row> rows{
        {"pending e-mail", card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::pending)), true},
        {"failed e-mail", card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::failed)), true},
        {"executing e-mail", card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::executing)),
         false},
        {"applied e-mail", card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::applied)),
         false},
        {"rejected e-mail", card(QStringLiteral("c"), MessageKind::emailProposal, email(ProposalStatus::rejected)),
         false},
        {"pending draft", draftIn(MessageStatus::pending), true},
        {"failed draft", draftIn(MessageStatus::failed), true},
        {"sending draft", draftIn(MessageStatus::sending), false},
        {"sent draft", draftIn(MessageStatus::sent), false},
        {"unreadable payload", unreadable, false},
        {"no payload", noPayload, false},
    };
    for (const Row &row : rows) {
        load({row.message});
        // Kept as an optional, so the row without a payload is also checked to still have none.
        const std::optional<QByteArray> before = row.message.payload;
        EXPECT_EQ(setBody(QStringLiteral("c"), QStringLiteral("Saturday?")), row.written) << row.name;
        if (row.written) {
            const std::optional<ChatPayload> shownPayload = ProposalPayloadKinds::decode(*shown(QStringLiteral("c")));
            ASSERT_TRUE(shownPayload) << row.name;
            // The lambda has to compile for every type the variant can hold. The requires test
            // picks those with a body, and the others give an empty string, which fails the
            // comparison below.
            const QString body = std::visit(
                [](const auto &value) -> QString {
                    if constexpr (requires { value.body; })
                        return value.body;
                    return {};
                },
                *shownPayload);
            EXPECT_EQ(body, QStringLiteral("Saturday?")) << row.name;
            ASSERT_TRUE(stored(QStringLiteral("c"))) << row.name;
            // The edit must reach storage with the same bytes as the thread shows, not just the
            // view.
            EXPECT_EQ(stored(QStringLiteral("c"))->payload, shown(QStringLiteral("c"))->payload) << row.name;
        } else {
            EXPECT_EQ(shown(QStringLiteral("c"))->payload, before) << row.name;
        }
    }
    EXPECT_FALSE(setBody(QStringLiteral("gone"), QStringLiteral("x")));
}

// Holds a send open with a gate to look at the time between the start of an apply and its result.
// During it the card counts as running, has left edit mode, and refuses both edits and discards.
TEST_F(CardEdits, AnApplyRunningRefusesEditsAndDiscardsAndEndsEditMode)
{
    const Completion<bool> gate;
    ChatMessage message = card(QStringLiteral("e1"), MessageKind::emailProposal, email(ProposalStatus::pending));
    load({message});
    // Taken before the apply starts, so that loading it later puts the card back to pending while
    // the send still runs.
    const QList<ChatMessage> beforeApply = vm().messages();
    vm().proposals().setEditing(QStringLiteral("e1"), true);

    // The generic apply, with a held step standing in for the mail plugin.
    QCoro::Task<ProposalStatus> apply = vm().proposals().applyProposal<EmailProposalPayload>(
        QStringLiteral("e1"), ProposalApproval::user, &ChatProposals::decodeProposal<EmailProposalPayload>,
        [gate](EmailProposalPayload payload, PolicyContext) { return heldSend(gate, std::move(payload)); });
    // The task has not been awaited yet: the apply has already run up to the closed gate, so its
    // running mark and the end of edit mode can be seen here.
    EXPECT_TRUE(vm().proposals().isApplyRunning(QStringLiteral("e1")));
    EXPECT_FALSE(vm().proposals().editingMessageIds().contains(QStringLiteral("e1")));

    // A sync put back the pending copy: neither an edit nor a discard may touch the running send.
    load(beforeApply);
    // The card reads pending again, a state that takes edits in the test above. The refusal
    // therefore has to come from the running apply and not from the status.
    EXPECT_FALSE(setBody(QStringLiteral("e1"), QStringLiteral("late")));
    vm().proposals().rejectProposal(QStringLiteral("e1"));
    EXPECT_EQ(ProposalPayloadKinds::proposalStatus(*shown(QStringLiteral("e1"))), ProposalStatus::pending);

    // Must come before the wait, because the task can't finish while the gate is closed. The
    // captured copy of the gate shares its state with this one, so completing it here releases the
    // send.
    gate.complete(true);
    EXPECT_EQ(waitForTask(std::move(apply)), ProposalStatus::applied);
    EXPECT_FALSE(vm().proposals().isApplyRunning(QStringLiteral("e1")));
    // The late edit left no trace, and the card shows the text that was sent.
    EXPECT_EQ(shownPayload<EmailProposalPayload>(QStringLiteral("e1")).body, QStringLiteral("Friday?"));
}

TEST_F(CardEdits, ADiscardEndsEditModeAndEditModeFollowsTheCard)
{
    load({card(QStringLiteral("e1"), MessageKind::emailProposal, email(ProposalStatus::pending))});
    vm().proposals().setEditing(QStringLiteral("e1"), true);
    // No card with this id is loaded, yet edit mode can be switched on and off for it without
    // disturbing e1.
    vm().proposals().setEditing(QStringLiteral("e2"), true);
    vm().proposals().setEditing(QStringLiteral("e2"), false);
    EXPECT_EQ(vm().proposals().editingMessageIds(), QSet<QString>{QStringLiteral("e1")});
    vm().proposals().rejectProposal(QStringLiteral("e1"));
    EXPECT_TRUE(vm().proposals().editingMessageIds().isEmpty());
}
