// Rejecting proposal cards: which cards may still be refused, what each kind stores, and the
// follow-ups of a refused hand-off and a refused purchase.

#include "tests/app/Chat/ChatViewModelFixture.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ProposalNeighbours.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/RecordingAnalytics.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Test double for the service that ends a hand-off. It notes the id, runs a callback and then
// fails, so a test can see what the card showed at the moment of the call and that the failure
// does not undo the refusal.
class RecordingHandoffEnding final : public BrowserHandoffEnding
{
public:
    explicit RecordingHandoffEnding(std::function<void()> onEnd)
        : m_onEnd(std::move(onEnd))
    {
    }
    QCoro::Task<void> end(QString handoffId) override
    {
        // Noted before the throw, so a test can wait for this list to fill although the task
        // itself ends in an exception.
        ended.append(handoffId);
        m_onEnd();
        // The co_return below is never reached, but it makes the function a coroutine: the
        // exception is then carried in the returned task instead of leaving at the call itself.
        throw std::runtime_error("instance unreachable");
        co_return;
    }
    QStringList ended;

private:
    std::function<void()> m_onEnd;
};

// Puts cards straight into the view model's message list and reads them back decoded, so the tests
// can compare a card before and after rejectProposal.
class ChatViewModelReject : public ChatViewModelFixture
{
protected:
    // A message of the payload's kind in thread t1, as stored.
    QString put(const ChatPayload &payload, const QString &threadId = QStringLiteral("t1"))
    {
        // The kind is derived from the payload, so the two cannot disagree. Tests that need a
        // mismatch build their message by hand.
        const ChatMessage message
            = ChatMessage::assistant(threadId, QStringLiteral("card"), ProposalPayloadKinds::kind(payload),
                                     ProposalPayloadKinds::encode(payload), MessageStatus::pending, std::nullopt);
        // The list is copied, extended and set back, so cards put earlier in the same test stay
        // loaded. Loops over many rows rely on the returned id to tell their cards apart.
        QList<ChatMessage> messages = vm().messages();
        messages.append(message);
        vm().setMessages(messages);
        return message.id;
    }
    // Empty both when the message is gone and when its payload does not decode. Callers that
    // dereference the result directly must use the id of a card they have put themselves.
    std::optional<ChatPayload> payloadOf(const QString &id)
    {
        const ChatMessage *m = find(id);
        return m ? ProposalPayloadKinds::decode(*m) : std::nullopt;
    }
    // The count runs over the whole test, so loops compare it with the value taken before their
    // own reject.
    int rejections() const { return analytics.sink->named(QStringLiteral("proposal_rejected")).size(); }
    QStringList userTexts(const QString &threadId)
    {
        QStringList out;
        for (const ChatMessage &m : ofRole(threadId, MessageRole::user))
            out.append(m.body);
        return out;
    }

    // GoogleTest builds a new fixture for each test, so events of one test do not count in the
    // next.
    ScopedRecordingAnalytics analytics;
};

// Takes the payload by value, so one default payload can feed several rows without the rows
// affecting each other.
template <typename P>
P withStatus(P payload, ProposalStatus status)
{
    payload.status = status;
    return payload;
}

// An applied purchase is ambiguous by status alone: with an adminApprovalId and no approvalToken
// it still waits for the admin, and with the token it is through. The optional argument lets a
// test build the waiting form.
BrowserApprovalProposalPayload purchase(ProposalStatus status, std::optional<QString> adminApprovalId = std::nullopt)
{
    BrowserApprovalProposalPayload payload;
    payload.site = QStringLiteral("shop.example");
    payload.label = QStringLiteral("Blue mug");
    payload.status = status;
    payload.adminApprovalId = std::move(adminApprovalId);
    return payload;
}

} // namespace

// Sends a default payload of each listed kind through the same rejectProposal call and expects the
// same three effects: a rejected status on the card, one more event and a rejected copy in the
// store.
TEST_F(ChatViewModelReject, EveryProposalKindStoresItsRefusal)
{
    ReplyTargetPickerPayload picker;
    picker.candidates = {ReplyTargetPickerPayload::Candidate()};
    const std::vector<std::pair<const char *, ChatPayload>> rows{
        {"calendar", CalendarProposalPayload()},
        {"cron", CronProposalPayload()},
        {"reminder", ReminderProposalPayload()},
        {"email", EmailProposalPayload()},
        {"slack", SlackProposalPayload()},
        {"save skill", SaveSkillProposalPayload()},
        {"drive", DriveProposalPayload()},
        {"connect", ConnectIntegrationPayload()},
        {"integration write", IntegrationWritePayload()},
        {"gmail modify", GmailModifyProposalPayload()},
        {"linear", LinearIssueProposalPayload()},
        {"vault", VaultRequestProposalPayload()},
        {"approval request", ApprovalRequestPayload()},
        {"hand-off", BrowserHandoffProposalPayload()},
    };
    for (const auto &[name, payload] : rows) {
        const int before = rejections();
        const QString id = put(payload);
        vm().proposals().rejectProposal(id);
        const auto after = payloadOf(id);
        // An assertion rather than an expectation, because the next check dereferences the
        // payload.
        ASSERT_TRUE(after) << name;
        // The payload types differ, so the status is read through the shared carrier instead of
        // through each type's own field.
        EXPECT_EQ(ProposalPayloadKinds::statusCarrier(*after)->proposalStatus(), ProposalStatus::rejected) << name;
        EXPECT_EQ(rejections(), before + 1) << name;
        // The shown card and the stored one are checked separately. The stored match needs both
        // the id and the rejected status, so neither a pending copy nor a card from an earlier row
        // satisfies it.
        bool stored = false;
        for (const ChatMessage &m : store().listMessages(QStringLiteral("t1")))
            stored = stored || (m.id == id && ProposalPayloadKinds::proposalStatus(m) == ProposalStatus::rejected);
        EXPECT_TRUE(stored) << name;
    }
}

// Pending and failed cards can be refused, while executing, applied and already rejected ones
// cannot. The exception is an applied purchase that still waits for its admin, which is refusable
// until it has an approval token.
TEST_F(ChatViewModelReject, OnlyACardStillWaitingForTheUserIsRefused)
{
    struct Row
    {
        const char *name;
        ChatPayload payload;
        bool refused;
    };
    CalendarProposalPayload calendar;
    const std::vector<Row> rows{
        {"pending", withStatus(calendar, ProposalStatus::pending), true},
        {"failed", withStatus(calendar, ProposalStatus::failed), true},
        {"executing", withStatus(calendar, ProposalStatus::executing), false},
        {"applied", withStatus(calendar, ProposalStatus::applied), false},
        {"already rejected", withStatus(calendar, ProposalStatus::rejected), false},
        {"purchase waiting for its admin", purchase(ProposalStatus::applied, QStringLiteral("a1")), true},
        {"purchase approved with a token",
         [] {
             // The same purchase as in the row above, with a token added: that one field turns the
             // expected outcome from refused to left alone.
             auto p = purchase(ProposalStatus::applied, QStringLiteral("a1"));
             p.approvalToken = QStringLiteral("tok");
             return p;
         }(),
         false},
    };
    for (const Row &row : rows) {
        const QString id = put(row.payload);
        // Keeps the raw bytes, so a row that must be left alone fails even if its payload was
        // rewritten with an unchanged status.
        const QByteArray before = *find(id)->payload;
        const int events = rejections();
        vm().proposals().rejectProposal(id);
        // Read again by id after the call, since rejecting may have replaced the message in the
        // list.
        const ProposalStatus now = ProposalPayloadKinds::statusCarrier(*payloadOf(id))->proposalStatus();
        if (row.refused) {
            EXPECT_EQ(now, ProposalStatus::rejected) << row.name;
            EXPECT_EQ(rejections(), events + 1) << row.name;
        } else {
            EXPECT_EQ(*find(id)->payload, before) << row.name;
            EXPECT_EQ(rejections(), events) << row.name;
        }
    }
    // Only the waiting purchase told the assistant (in the current thread: t1 is not loaded); the
    // approved one sent nothing.
    EXPECT_EQ(userTexts(vm().currentThreadId()),
              QStringList{PurchasePlan::rejectedMessage(QStringLiteral("Blue mug"))});
}

// Two kinds carry more than a plain status: a refused approval request also changes its items, and
// a picker has a status type of its own with dismissed in place of rejected.
TEST_F(ChatViewModelReject, AnApprovalRequestSkipsEveryItemAndAPickerIsDismissedAsItStands)
{
    ApprovalRequestPayload request;
    // One item starts in each of the three decisions, so the check below covers overwriting an
    // approved item, settling a pending one and leaving a skipped one skipped.
    for (const auto decision : {ApprovalRequestPayload::Decision::approved, ApprovalRequestPayload::Decision::pending,
                                ApprovalRequestPayload::Decision::skipped}) {
        ApprovalRequestPayload::Item item;
        // The id is the number of the starting decision, so a failure message tells which starting
        // state went wrong.
        item.id = QString::number(int(decision));
        item.decision = decision;
        request.items.append(item);
    }
    const QString requestId = put(request);
    vm().proposals().rejectProposal(requestId);
    const auto refused = std::get<ApprovalRequestPayload>(*payloadOf(requestId));
    EXPECT_EQ(refused.status, ProposalStatus::rejected);
    for (const auto &item : refused.items)
        EXPECT_EQ(item.decision, ApprovalRequestPayload::Decision::skipped) << item.id.toStdString();

    ReplyTargetPickerPayload picker;
    picker.candidates = {ReplyTargetPickerPayload::Candidate(), ReplyTargetPickerPayload::Candidate()};
    // The picker already holds a choice. Rejecting moves it from picked to dismissed but keeps
    // index 1, so the earlier choice can still be read from the card.
    picker.status = ReplyTargetPickerPayload::PickerStatus::picked;
    picker.pickedIndex = 1;
    const QString pickerId = put(picker);
    vm().proposals().rejectProposal(pickerId);
    const auto dismissed = std::get<ReplyTargetPickerPayload>(*payloadOf(pickerId));
    EXPECT_EQ(dismissed.status, ReplyTargetPickerPayload::PickerStatus::dismissed);
    EXPECT_EQ(dismissed.pickedIndex, 1);
}

// Covers four ids that give nothing to reject: a draft card, a payload that is broken JSON, a card
// without a payload and an id that no message has.
TEST_F(ChatViewModelReject, WhatCannotBeRejectedIsLeftAloneUnreported)
{
    DraftPayload draft;
    const QString draftId = put(draft);
    ChatMessage broken
        = ChatMessage::assistant(QStringLiteral("t1"), QStringLiteral("x"), MessageKind::calendarProposal,
                                 QByteArray("{"), MessageStatus::pending, std::nullopt);
    ChatMessage bare = ChatMessage::assistant(QStringLiteral("t1"), QStringLiteral("x"), MessageKind::calendarProposal,
                                              std::nullopt, MessageStatus::pending, std::nullopt);
    QList<ChatMessage> messages = vm().messages();
    messages << broken << bare;
    vm().setMessages(messages);
    // The snapshot is taken once the three cards are in place, so the comparison shows that none
    // was restamped, removed or reordered.
    const QList<ChatMessage> before = vm().messages();
    for (const QString &id : {draftId, broken.id, bare.id, QStringLiteral("gone")})
        vm().proposals().rejectProposal(id);
    EXPECT_EQ(vm().messages(), before);
    EXPECT_EQ(rejections(), 0);
}

// The refusal must reach the thread the card belongs to, not the one the user is looking at.
// Rejecting therefore switches to the shop thread and adds the user turn there.
TEST_F(ChatViewModelReject, ARefusedPurchaseTellsTheAssistantInItsOwnThread)
{
    ChatSession shop;
    shop.id = QStringLiteral("shop-thread");
    shop.title = QStringLiteral("Shop");
    QList<ChatSession> threads = vm().threads();
    threads.append(shop);
    vm().setThreads(threads);
    const QString id = put(purchase(ProposalStatus::pending), shop.id);
    // Without this precondition the later check on the current thread could pass with no switch
    // having happened.
    ASSERT_EQ(vm().currentThreadId(), ChatSession::assistantId);

    vm().proposals().rejectProposal(id);
    EXPECT_EQ(vm().currentThreadId(), shop.id);
    // Spelled out here rather than built with PurchasePlan::rejectedMessage, so the exact wording
    // the assistant receives is pinned.
    EXPECT_EQ(userTexts(shop.id),
              QStringList{QStringLiteral("Rejected \"Blue mug\" — do not proceed with this purchase.")});
    // A second reject finds it rejected: no second turn.
    vm().proposals().rejectProposal(id);
    EXPECT_EQ(userTexts(shop.id).size(), 1);
    EXPECT_EQ(rejections(), 1);
}

// The card must already show the refusal when the session is ended, because ending can fail and
// the user's answer has to stand either way.
TEST_F(ChatViewModelReject, ARefusedHandoffEndsItsSessionOnceAfterTheCardShowsIt)
{
    // Stays empty if the callback never runs, so the comparison at the end also fails when the
    // call is missing.
    std::optional<ProposalStatus> shownWhenEnded;
    QString id;
    // The callback holds id by reference. It is filled in further down, before the reject that
    // leads to the call.
    RecordingHandoffEnding ending(
        [&] { shownWhenEnded = ProposalPayloadKinds::statusCarrier(*payloadOf(id))->proposalStatus(); });
    // Declared after the double it points to, so it is destroyed first and the registration does
    // not outlive the object.
    SharedInstance<BrowserHandoffEnding>::ScopedOverride registered(&ending);
    BrowserHandoffProposalPayload handoff;
    handoff.handoffId = QStringLiteral("h-42");
    handoff.site = QStringLiteral("shop.example");
    id = put(handoff);

    vm().proposals().rejectProposal(id);
    // rejectProposal returns without handing back a task to wait on, so events are processed until
    // the id arrives.
    ASSERT_TRUE(processEventsUntil([&] { return !ending.ended.isEmpty(); }));
    EXPECT_EQ(ending.ended, QStringList{QStringLiteral("h-42")});
    EXPECT_EQ(shownWhenEnded, ProposalStatus::rejected);
    // The instance's refusal changes nothing.
    EXPECT_EQ(ProposalPayloadKinds::statusCarrier(*payloadOf(id))->proposalStatus(), ProposalStatus::rejected);
}
