// Purchase approval cards: the first approval, the redeem of an admin's decision and the recheck of
// every waiting purchase when the application becomes active.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Actions/Send/MoneyApprovalClient.h"
#include "core/Services/Async/Clock.h"

namespace quillstead {

// A purchase reaches the assistant in one or two steps. If the first approval stores a token, the
// thread resumes at once; otherwise the card can wait for an admin, and redeem asks for the
// decision later, for one card or for the waiting cards in turn through recheckPurchases. The
// coroutines work on a QPointer instead of this, because the object may be destroyed during a
// wait, and they read the stored card again before acting on it.
ChatProposals::Arm ChatProposals::applyKind(std::type_identity<BrowserApprovalProposalPayload>, QString messageId,
                                            ProposalApproval approval, CardApplyInput)
{
    return finishPurchaseApproval(QPointer<ChatProposals>(this), std::move(messageId), approval);
}

QCoro::Task<ProposalStatus> ChatProposals::finishPurchaseApproval(QPointer<ChatProposals> self, QString messageId,
                                                                  ProposalApproval approval)
{
    if (!self)
        co_return ProposalStatus::failed;
    // Taken before the wait, so the resume goes to the thread the card belonged to when it was
    // approved.
    const std::optional<QString> threadId = self->threadOf(messageId);
    const ProposalStatus status = co_await self->applyProposal<BrowserApprovalProposalPayload>(
        messageId, approval, decodeProposal<BrowserApprovalProposalPayload>,
        self->pluginStep<BrowserApprovalProposalPayload>());
    if (!self || status != ProposalStatus::applied)
        co_return status;
    // The stored result: a token resumes the assistant; a purchase waiting for its admin is redeemed later.
    const auto payload = self->loadedPayload<BrowserApprovalProposalPayload>(messageId);
    if (payload && payload->approvalToken && !payload->approvalToken->isEmpty())
        self->m_chat.resumeInThread(threadId, PurchasePlan::approvedMessage(payload->label, *payload->approvalToken));
    co_return status;
}

QCoro::Task<std::optional<PurchaseRedeem::Result>> ChatProposals::redeemPurchaseApproval(const QString &messageId)
{
    return redeem(QPointer<ChatProposals>(this), messageId);
}

// The id is taken by value, since callers pass a reference that may not outlive the wait. An empty
// return means nothing was asked: the object is gone, a redeem for this card is running, or the
// card is missing or not due for a check.
QCoro::Task<std::optional<PurchaseRedeem::Result>> ChatProposals::redeem(QPointer<ChatProposals> self,
                                                                         QString messageId)
{
    if (!self || self->m_redeemsInFlight.contains(messageId))
        co_return std::nullopt;
    std::optional<BrowserApprovalProposalPayload> payload
        = self->loadedPayload<BrowserApprovalProposalPayload>(messageId);
    if (!payload || !PurchaseRedeem::shouldCheck(*payload, Clock::shared().now()))
        co_return std::nullopt;

    // Marks the card until the answer is in, so a recheck that overlaps a direct redeem doesn't
    // ask twice.
    self->m_redeemsInFlight.insert(messageId);
    MoneyApprovalClient client;
    const PurchaseRedeem::Result result = co_await client.redeem(*payload);
    if (!self)
        co_return result;
    self->m_redeemsInFlight.remove(messageId);

    // Applied only while the stored card still waits: a card rejected meanwhile keeps its rejection.
    const auto stored = self->loadedPayload<BrowserApprovalProposalPayload>(messageId);
    // The result still goes to the caller, but the card isn't written and no notice is given.
    if (!stored || !PurchaseRedeem::isWaiting(*stored))
        co_return result;
    const std::optional<QString> threadId = self->threadOf(messageId);
    // Reads the clock again, because time has passed since the check before the request.
    PurchaseRedeem::apply(result, *payload, Clock::shared().now());
    self->persistPayload(messageId, *payload);

    const auto notify = [&](const QString &text) {
        if (self && self->onPolicyNotice)
            self->onPolicyNotice(text);
    };
    switch (result.kind) {
    case PurchaseRedeem::Result::Kind::minted:
        self->m_chat.resumeInThread(threadId, PurchasePlan::approvedMessage(payload->label, result.token));
        notify(QStringLiteral("Your admin approved this purchase"));
        break;
    case PurchaseRedeem::Result::Kind::declined:
        notify(PurchaseRedeem::declinedCopy);
        break;
    case PurchaseRedeem::Result::Kind::blocked:
        notify(OrgPolicyCopy::blockedCard);
        break;
    // Both outcomes are already stored by persistPayload above; they bring no notice and no
    // resume.
    case PurchaseRedeem::Result::Kind::expired:
    case PurchaseRedeem::Result::Kind::stillWaiting:
        break;
    }
    co_return result;
}

QCoro::Task<void> ChatProposals::recheckPendingPurchaseApprovals()
{
    return recheckPurchases(QPointer<ChatProposals>(this));
}

QCoro::Task<void> ChatProposals::recheckPurchases(QPointer<ChatProposals> self)
{
    if (!self)
        co_return;
    const QDateTime now = Clock::shared().now();
    // Ids are collected before the first wait, since the loaded messages may change while a redeem
    // runs and would upset the iteration.
    QStringList waiting;
    for (const ChatMessage &message : std::as_const(self->m_chat.loadedMessages())) {
        if (message.resolvedKind() != MessageKind::browserApprovalProposal || !message.payload)
            continue;
        const auto payload = decodeProposal<BrowserApprovalProposalPayload>(*message.payload);
        if (payload && PurchaseRedeem::shouldCheck(*payload, now))
            waiting.append(message.id);
    }
    for (const QString &id : std::as_const(waiting)) {
        if (!self)
            co_return;
        // One at a time; each call loads its card again, so one decided since the scan is judged
        // by its present state.
        co_await self->redeemPurchaseApproval(id);
    }
}

} // namespace quillstead
