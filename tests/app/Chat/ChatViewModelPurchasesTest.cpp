// Purchase approval cards against the stand-in's money-action route: the first approval, the redeem
// of an admin's decision and the recheck when the application becomes active.

#include "tests/support/ChatViewModelHarness.h"

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ComposerState.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tools/devbackend/SendRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
namespace db = quillstead::devbackend;

namespace {

// The route a redeem posts to. Tests count or filter the backend's recorded requests by it, which
// shows whether a redeem reached the network at all, not only what it returned.
const std::string moneyAction = "/chat/approvals/money-action";

// Each test gets a fresh fixture, so messages, recorded notices and approval ids never carry over
// between tests. Within one test everything shares a single view model.
class ChatViewModelPurchases : public ::testing::Test
{
protected:
    ChatViewModelPurchases()
    {
        // The plugin has to be in the harness before the first vm() call, made on the next line,
        // because that call builds the view model. `approval` already exists here, since member
        // initializers run before the constructor body.
        h.plugins = withScriptedProposal(QStringLiteral("browser_approval"), approval);
        vm().proposals().onPolicyNotice = [this](QString text) { notices.append(text); };
    }

    // Builds the view model on first use and returns the same one afterwards, so cards inserted by
    // one helper are visible to the others.
    ChatViewModel &vm()
    {
        if (!h.vm)
            h.make();
        return *h.vm;
    }

    // A purchase card in the shop thread; `waitingSince` makes it wait for an admin's request "a-<n>".
    QString card(std::optional<double> waitingSince = std::nullopt, bool waiting = true)
    {
        BrowserApprovalProposalPayload payload;
        payload.site = QStringLiteral("shop.example");
        payload.label = QStringLiteral("Blue mug");
        if (waiting) {
            // Applied with an admin request id but no token is the waiting state: the user has
            // said yes and the admin's answer is still open. Without this block the card has no
            // request id to redeem.
            payload.status = ProposalStatus::applied;
            // Ids follow insertion order: the first waiting card is a-1, the next a-2. Cards that
            // are not waiting use up no number.
            payload.adminApprovalId = QStringLiteral("a-%1").arg(++m_cards);
            payload.adminApprovalSince = waitingSince;
        }
        // The second half of the returned pair is the message id, which payloadOf, apply and
        // redeem all take.
        return vm().proposals().insertCard(shop, payload).second;
    }
    // Decodes a fresh copy from the current messages, so call it again after each step to see what
    // was stored. The id must belong to a browser approval card with a readable payload, as the
    // decoded value is dereferenced unchecked; an unknown id gives a default payload.
    BrowserApprovalProposalPayload payloadOf(const QString &id)
    {
        for (const ChatMessage &m : vm().messages()) {
            if (m.id == id)
                return *ProposalPayloadKinds::decodeAs<BrowserApprovalProposalPayload>(*m.payload);
        }
        return {};
    }
    // Reads the shop thread only. A turn sent to another thread does not show up here.
    QStringList userTexts()
    {
        QStringList out;
        for (const ChatMessage &m : vm().messages(shop)) {
            if (m.role == MessageRole::user)
                out.append(m.body);
        }
        return out;
    }
    double nowSeconds() const { return Clock::shared().now().toSecsSinceEpoch(); }

    ChatViewModelHarness h;
    const QString shop = QStringLiteral("shop");
    // Shared with the plugin, so a test can set `answer` after the view model has been built.
    std::shared_ptr<ProposalScript<BrowserApprovalProposalPayload>> approval
        = std::make_shared<ProposalScript<BrowserApprovalProposalPayload>>();
    QStringList notices;

private:
    int m_cards = 0;
};

} // namespace

TEST_F(ChatViewModelPurchases, AnApprovalWithATokenResumesTheAssistantOnce)
{
    QList<ChatSession> threads = vm().threads();
    // With the shop thread in the list, applying its card can switch to it and send the turn
    // there. The next test leaves it out and sees the turn land in the current thread instead.
    threads.append(fixtureThread(shop, 1));
    vm().setThreads(threads);
    const QString id = card(std::nullopt, false);
    BrowserApprovalProposalPayload approved = payloadOf(id);
    approved.approvalToken = QStringLiteral("tok-1");
    // The scripted answer returns the card's own payload with only the token added, which stands
    // for an approval that needs no admin.
    approval->answer = {ProposalStatus::applied, std::nullopt, ChatPayload(approved)};

    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::applied);
    EXPECT_EQ(vm().currentThreadId(), shop);
    // Comparing the whole list, not just looking for the text, is what proves that one turn was
    // sent and no more.
    EXPECT_EQ(userTexts(), QStringList{QStringLiteral("Approved \"Blue mug\" — approval_token: tok-1")});
}

TEST_F(ChatViewModelPurchases, AnApprovalHeldForTheAdminWaitsAndARedeemThatMintsResumes)
{
    const QString id = card(std::nullopt, false);
    BrowserApprovalProposalPayload held = payloadOf(id);
    // An applied answer with a request id and no token leaves the card waiting instead of resuming
    // the chat.
    held.adminApprovalId = QStringLiteral("a-held");
    approval->answer = {ProposalStatus::applied, std::nullopt, ChatPayload(held)};
    EXPECT_EQ(waitForTask(vm().proposals().apply(id, ProposalApproval::user)), ProposalStatus::applied);
    EXPECT_TRUE(userTexts().isEmpty());
    EXPECT_TRUE(PurchaseRedeem::isWaiting(payloadOf(id)));

    db::scriptMoneyRedeem(h.backend, "a-held", {{200, R"({"ok":true,"token":"tok-admin"})"}});
    const auto result = waitForTask(vm().proposals().redeemPurchaseApproval(id));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, PurchaseRedeem::Result::minted(QStringLiteral("tok-admin")));
    EXPECT_EQ(payloadOf(id).approvalToken, QStringLiteral("tok-admin"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Your admin approved this purchase")});
    // The shop thread is not loaded: the turn goes to the current thread.
    QStringList sent;
    for (const ChatMessage &m : vm().messages(vm().currentThreadId())) {
        if (m.role == MessageRole::user)
            sent.append(m.body);
    }
    // This also covers the hold: had the first approval sent a turn to this thread, the list would
    // hold two entries.
    EXPECT_EQ(sent, QStringList{QStringLiteral("Approved \"Blue mug\" — approval_token: tok-admin")});
}

TEST_F(ChatViewModelPurchases, EachRedeemAnswerMovesTheCard)
{
    struct Row
    {
        const char *name;
        db::ScriptedAnswer answer;
        PurchaseRedeem::Result result;
        // Empty means that no decision is stored, so the card can be redeemed again later.
        std::optional<QString> decision;
        std::optional<QString> error;
        QStringList notices;
    };
    // A 409 is told apart by its approval_status: denied declines the card, expired expires it. A
    // policy block is stored as declined too, but with its own text. Expiry marks the card without
    // a notice, and both 202 and 500 leave it undecided.
    const std::vector<Row> rows{
        {"declined",
         {409, R"({"error":"approval_not_available","approval_status":"denied"})"},
         PurchaseRedeem::Result::declined(),
         QStringLiteral("declined"),
         PurchaseRedeem::declinedCopy,
         {PurchaseRedeem::declinedCopy}},
        {"blocked",
         {403, R"({"error":"policy_blocked"})"},
         PurchaseRedeem::Result::blocked(),
         QStringLiteral("declined"),
         OrgPolicyCopy::blockedCard,
         {OrgPolicyCopy::blockedCard}},
        {"expired",
         {409, R"({"error":"approval_not_available","approval_status":"expired"})"},
         PurchaseRedeem::Result::expired(),
         QStringLiteral("expired"),
         PurchaseRedeem::expiredCopy,
         {}},
        {"still waiting",
         {202, R"({"status":"pending_admin_approval","approval_id":"x"})"},
         PurchaseRedeem::Result::stillWaiting(),
         std::nullopt,
         std::nullopt,
         {}},
        {"a server error keeps waiting",
         {500, "oops"},
         PurchaseRedeem::Result::stillWaiting(),
         std::nullopt,
         std::nullopt,
         {}},
    };
    for (const Row &row : rows) {
        // The rows share one view model, so an earlier row's notice would otherwise be counted
        // again.
        notices.clear();
        const QString id = card();
        // The answer is tied to this card's request id, so the third row scripts a-3 and cannot
        // pick up another row's answer.
        db::scriptMoneyRedeem(h.backend, payloadOf(id).adminApprovalId->toStdString(), {row.answer});
        const auto result = waitForTask(vm().proposals().redeemPurchaseApproval(id));
        ASSERT_TRUE(result) << row.name;
        EXPECT_EQ(*result, row.result) << row.name;
        const BrowserApprovalProposalPayload after = payloadOf(id);
        EXPECT_EQ(after.adminDecision, row.decision) << row.name;
        EXPECT_EQ(after.errorMessage, row.error) << row.name;
        // card() left the start empty, so the redeem itself must have filled it in, even when the
        // server failed.
        EXPECT_TRUE(after.adminApprovalSince.has_value()) << row.name << ": the wait's start is recorded";
        EXPECT_EQ(notices, row.notices) << row.name;
    }
    EXPECT_TRUE(userTexts().isEmpty());
}

TEST_F(ChatViewModelPurchases, NoRedeemForACardNotWaitingOrWaitingTooLongOrAlreadyBeingRedeemed)
{
    const QString pending = card(std::nullopt, false);
    // By the time the redeem looks, this wait has lasted at least maxWait.
    const QString tooOld = card(nowSeconds() - PurchaseRedeem::maxWait);
    EXPECT_FALSE(waitForTask(vm().proposals().redeemPurchaseApproval(pending)));
    EXPECT_FALSE(waitForTask(vm().proposals().redeemPurchaseApproval(tooOld)));
    EXPECT_FALSE(waitForTask(vm().proposals().redeemPurchaseApproval(QStringLiteral("gone"))));
    // All three refusals, including the unknown id, are decided before any request is made.
    EXPECT_EQ(h.requestsTo("POST", moneyAction), 0);

    const QString waiting = card();
    // Deliberately not awaited yet: the second call has to arrive while this one is unfinished.
    auto first = vm().proposals().redeemPurchaseApproval(waiting);
    EXPECT_FALSE(waitForTask(vm().proposals().redeemPurchaseApproval(waiting)));
    EXPECT_TRUE(waitForTask(std::move(first)));
    // The refused second call sent nothing of its own.
    EXPECT_EQ(h.requestsTo("POST", moneyAction), 1);
}

TEST_F(ChatViewModelPurchases, ACardRejectedDuringTheRedeemKeepsItsRejection)
{
    const QString id = card();
    db::scriptMoneyRedeem(h.backend, payloadOf(id).adminApprovalId->toStdString(),
                          {{200, R"({"ok":true,"token":"late"})"}});
    auto redeem = vm().proposals().redeemPurchaseApproval(id);
    // The rejection falls between the start of the redeem and its result, so the redeem must look
    // at the card again before writing to it.
    vm().proposals().rejectProposal(id);
    // Taken after the rejection, so the final comparison sees only turns added by the late token.
    const QStringList afterReject = userTexts();
    // The caller still learns that a token was minted, although the card does not take it.
    EXPECT_EQ(waitForTask(std::move(redeem)), PurchaseRedeem::Result::minted(QStringLiteral("late")));
    EXPECT_EQ(payloadOf(id).status, ProposalStatus::rejected);
    EXPECT_FALSE(payloadOf(id).approvalToken);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(userTexts(), afterReject) << "no resume after the rejection's own turn";
}

TEST_F(ChatViewModelPurchases, TheRecheckRedeemsEveryWaitingCardInTurn)
{
    // Braced initializers run left to right, so these cards get a-1, a-2 and a-3 in list order.
    // One has a recent start and two have none; all three are due.
    const QStringList waiting{card(), card(nowSeconds() - 60), card()};
    card(nowSeconds() - PurchaseRedeem::maxWait - 1); // waited too long
    card(std::nullopt, false);                        // pending
    CalendarProposalPayload other;
    vm().proposals().insertCard(shop, other);
    // The kind matches but the payload is cut-off JSON. The recheck has to pass over it and still
    // finish.
    ChatMessage broken = ChatMessage::assistant(shop, QStringLiteral("x"), MessageKind::browserApprovalProposal,
                                                QByteArray("{"), MessageStatus::pending, std::nullopt);
    vm().interceptionSide().appendAndPersist(broken);

    waitForTask(vm().proposals().recheckPendingPurchaseApprovals());
    QStringList asked;
    // Requests are read in the order the backend recorded them, with the approval id taken from
    // each body.
    for (const auto &seen : h.backend.requests()) {
        if (seen.path == moneyAction)
            asked.append(
                QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object().value("approval_id").toString());
    }
    QStringList expected;
    for (const QString &id : waiting)
        expected.append(*payloadOf(id).adminApprovalId);
    // List equality checks order and count together: a skipped card, a repeated request or one for
    // an excluded card would all fail here.
    EXPECT_EQ(asked, expected);
}

TEST(ChatViewModelPurchasesUnconfigured, ARedeemWithoutAChatApiStoresTheCardStillWaitingAndSaysNothing)
{
    // Built directly instead of through the fixture, because the harness needs a different
    // constructor argument.
    ChatViewModelHarness h(false);
    ChatViewModel &vm = h.make();
    QStringList notices;
    vm.proposals().onPolicyNotice = [&](QString text) { notices.append(text); };
    BrowserApprovalProposalPayload payload;
    payload.label = QStringLiteral("Blue mug");
    payload.status = ProposalStatus::applied;
    payload.adminApprovalId = QStringLiteral("a-1");
    const QString id = vm.proposals().insertCard(QString(), payload).second;

    EXPECT_EQ(waitForTask(vm.proposals().redeemPurchaseApproval(id)), PurchaseRedeem::Result::stillWaiting());
    const ChatMessage *card = nullptr;
    // Keeps the matching message and otherwise leaves the pointer as it was, so it stays null if
    // the card is not found.
    for (const ChatMessage &m : vm.messages())
        card = m.id == id ? &m : card;
    const auto stored = ProposalPayloadKinds::decodeAs<BrowserApprovalProposalPayload>(*card->payload);
    // The start of the wait is stored although no answer came, so the time limit runs from this
    // first attempt.
    EXPECT_TRUE(stored->adminApprovalSince.has_value());
    EXPECT_TRUE(PurchaseRedeem::isWaiting(*stored));
    EXPECT_TRUE(notices.isEmpty());
}
