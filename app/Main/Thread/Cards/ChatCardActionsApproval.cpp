/*
 * Passes approval and purchase actions from a card to the proposals object of the chat view model,
 * with the message id as the key. The view model is tested before each call: without it the plain
 * actions do nothing and the redeem answers with no result.
 */
#include "app/Main/Thread/Cards/ChatCardActions.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

namespace {

// A view model gone while a card waited answers as its operations do for a message that is gone.
QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemThrough(QPointer<ChatViewModel> vm, QString messageId)
{
    if (!vm)
        co_return std::nullopt;
    co_return co_await vm->proposals().redeemPurchaseApproval(messageId);
}

} // namespace

void ChatCardActions::setApprovalDecision(const QString &messageId, const QString &itemId,
                                          ApprovalRequestPayload::Decision decision,
                                          const std::optional<QHash<QString, QString>> &edits)
{
    if (m_vm)
        m_vm->proposals().setApprovalDecision(messageId, itemId, decision, edits);
}

void ChatCardActions::approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits)
{
    if (m_vm)
        m_vm->proposals().approveAllApprovalItems(messageId, edits);
}

void ChatCardActions::submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits)
{
    if (m_vm)
        m_vm->proposals().submitApprovalRequest(messageId, edits);
}

void ChatCardActions::markBrowserHandoffEnded(const QString &messageId)
{
    if (m_vm)
        m_vm->proposals().markBrowserHandoffEnded(messageId);
}

QCoro::Task<std::optional<PurchaseRedeem::Result>> ChatCardActions::redeemPurchaseApproval(QString messageId)
{
    // Not a coroutine itself: it returns the task of redeemThrough(), which takes the pointer and
    // the id by value, so both live in that coroutine's frame and do not depend on this object
    // while the answer is awaited.
    return redeemThrough(m_vm, std::move(messageId));
}

} // namespace quillstead
