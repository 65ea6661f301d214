// Rejecting a proposal card: the payload's refused state, stored and uploaded, with the hand-off's
// session ended and a refused purchase told to the assistant.

#include "app/Chat/ChatProposals.h"

#include "app/Chat/ProposalNeighbours.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

QCoro::Task<void> endHandoff(QString handoffId)
{
    BrowserHandoffEnding *ending = SharedInstance<BrowserHandoffEnding>::find();
    if (!ending) {
        qCInfo(Log::app, "rejectProposal: no hand-off client — the session ends by itself");
        co_return;
    }
    try {
        co_await ending->end(std::move(handoffId));
    } catch (const std::exception &error) {
        // The card is rejected whatever the instance answers.
        qCInfo(Log::app, "rejectProposal: ending the hand-off failed: %s", error.what());
    }
}

// The refused state of a card that may still be refused; false leaves the card as it is. Only a
// card still waiting for the user (pending, or failed and so approvable again) or a purchase still
// waiting for its admin can be refused; the picker is dismissed whatever it showed.
bool refuse(ChatPayload &payload)
{
    if (auto *picker = std::get_if<ReplyTargetPickerPayload>(&payload)) {
        picker->status = ReplyTargetPickerPayload::PickerStatus::dismissed;
        return true;
    }
    HasProposalStatus *carrier = ProposalPayloadKinds::statusCarrier(payload);
    if (!carrier)
        return false;
    const ProposalStatus status = carrier->proposalStatus();
    const auto *purchase = std::get_if<BrowserApprovalProposalPayload>(&payload);
    const bool waitingForAdmin = purchase && PurchaseRedeem::isWaiting(*purchase);
    if (status != ProposalStatus::pending && status != ProposalStatus::failed && !waitingForAdmin)
        return false;
    if (auto *request = std::get_if<ApprovalRequestPayload>(&payload)) {
        for (ApprovalRequestPayload::Item &item : request->items)
            item.decision = ApprovalRequestPayload::Decision::skipped;
    }
    carrier->setProposalStatus(ProposalStatus::rejected);
    return true;
}

} // namespace

void ChatProposals::rejectProposal(const QString &messageId)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found || !found->payload || !ProposalPayloadKinds::isRejectable(found->resolvedKind()))
        return;
    // A card whose apply runs shows its pending copy after a sync; discarding it would hide a send.
    if (isApplyRunning(messageId))
        return;
    std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(*found);
    if (!payload || !refuse(*payload))
        return;
    const std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(*payload);
    if (!bytes)
        return;
    ChatMessage message = *found;
    message.payload = *bytes;

    m_editingMessageIds.remove(messageId);
    m_chat.writeBackMessage(message);
    Analytics::shared().capture(QStringLiteral("proposal_rejected"));
    m_chat.saveMessageLocally(message);
    m_chat.uploadMessageDetached(message);
    // Started once the card shows the rejection: a detached task runs up to its first wait at once.
    if (const auto *handoff = std::get_if<BrowserHandoffProposalPayload>(&*payload))
        detach(endHandoff(handoff->handoffId), "ChatViewModel.endHandoff");

    if (const auto *purchase = std::get_if<BrowserApprovalProposalPayload>(&*payload))
        m_chat.resumeInThread(message.sessionId, PurchasePlan::rejectedMessage(purchase->label));
}

} // namespace quillstead
