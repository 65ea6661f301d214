#include "app/Main/Thread/ChatCardActions.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

namespace quillstead {

namespace {

// A view model gone while a card waited answers as its operations do for a message that is gone.
QCoro::Task<ProposalStatus> handoffThrough(QPointer<ChatViewModel> vm, QString messageId,
                                           std::optional<QString> resumeText)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().applyBrowserHandoffProposal(messageId, resumeText);
}

QCoro::Task<ProposalStatus> purchaseThrough(QPointer<ChatViewModel> vm, QString messageId)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().applyBrowserApprovalProposal(messageId, ProposalApproval::user);
}

QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemThrough(QPointer<ChatViewModel> vm, QString messageId)
{
    if (!vm)
        co_return std::nullopt;
    co_return co_await vm->proposals().redeemPurchaseApproval(messageId);
}

QCoro::Task<ProposalStatus> vaultThrough(QPointer<ChatViewModel> vm, QString messageId, QString username,
                                         QString password, std::optional<QString> totpSecret)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().applyVaultRequestProposal(std::move(messageId), std::move(username),
                                                                 std::move(password), std::move(totpSecret));
}

QCoro::Task<ProposalStatus> integrationThrough(QPointer<ChatViewModel> vm, QString messageId, MessageKind kind)
{
    if (!vm)
        co_return ProposalStatus::failed;
    if (kind == MessageKind::driveProposal)
        co_return co_await vm->proposals().applyDriveProposal(messageId, ProposalApproval::user);
    co_return co_await vm->proposals().applyLinearIssueProposal(messageId, ProposalApproval::user);
}

QCoro::Task<ProposalStatus> saveSkillThrough(QPointer<ChatViewModel> vm, QString messageId, QString name,
                                             QString description, QString instructions, QStringList triggers)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_await vm->proposals().applySaveSkillProposal(messageId, std::move(name), std::move(description),
                                                    std::move(instructions), std::move(triggers));
    if (!vm)
        co_return ProposalStatus::failed;
    const ChatMessage *saved = vm->proposals().findMessage(messageId);
    const std::optional<SaveSkillProposalPayload> payload = saved && saved->payload
        ? ProposalPayloadKinds::decodeAs<SaveSkillProposalPayload>(*saved->payload)
        : std::nullopt;
    co_return payload ? payload->status : ProposalStatus::failed;
}

QCoro::Task<ProposalStatus> connectThrough(QPointer<ChatViewModel> vm, QString messageId, QString secret)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().applyConnectIntegrationProposal(std::move(messageId), std::move(secret));
}

QCoro::Task<ProposalStatus> writeThrough(QPointer<ChatViewModel> vm, QString messageId)
{
    if (!vm)
        co_return ProposalStatus::failed;
    co_return co_await vm->proposals().applyIntegrationWriteProposal(std::move(messageId));
}

} // namespace

QCoro::Task<ProposalStatus> ChatCardActions::applySaveSkillProposal(QString messageId, QString name,
                                                                    QString description, QString instructions,
                                                                    QStringList triggers)
{
    return saveSkillThrough(m_vm, std::move(messageId), std::move(name), std::move(description),
                            std::move(instructions), std::move(triggers));
}

QCoro::Task<ProposalStatus> ChatCardActions::applyConnectIntegrationProposal(QString messageId, QString secret)
{
    return connectThrough(m_vm, std::move(messageId), std::move(secret));
}

QCoro::Task<ProposalStatus> ChatCardActions::applyIntegrationWriteProposal(QString messageId)
{
    return writeThrough(m_vm, std::move(messageId));
}

QCoro::Task<ProposalStatus> ChatCardActions::applyDriveProposal(QString messageId)
{
    return integrationThrough(m_vm, std::move(messageId), MessageKind::driveProposal);
}

QCoro::Task<ProposalStatus> ChatCardActions::applyLinearIssueProposal(QString messageId)
{
    return integrationThrough(m_vm, std::move(messageId), MessageKind::linearIssueProposal);
}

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

QCoro::Task<ProposalStatus> ChatCardActions::applyBrowserHandoffProposal(QString messageId,
                                                                         std::optional<QString> resumeText)
{
    return handoffThrough(m_vm, std::move(messageId), std::move(resumeText));
}

void ChatCardActions::markBrowserHandoffEnded(const QString &messageId)
{
    if (m_vm)
        m_vm->proposals().markBrowserHandoffEnded(messageId);
}

QCoro::Task<ProposalStatus> ChatCardActions::applyBrowserApprovalProposal(QString messageId)
{
    return purchaseThrough(m_vm, std::move(messageId));
}

QCoro::Task<std::optional<PurchaseRedeem::Result>> ChatCardActions::redeemPurchaseApproval(QString messageId)
{
    return redeemThrough(m_vm, std::move(messageId));
}

QCoro::Task<ProposalStatus> ChatCardActions::applyVaultRequestProposal(QString messageId, QString username,
                                                                       QString password,
                                                                       std::optional<QString> totpSecret)
{
    return vaultThrough(m_vm, std::move(messageId), std::move(username), std::move(password), std::move(totpSecret));
}

} // namespace quillstead
