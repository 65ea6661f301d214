#pragma once

// The thread cards' actions over the chat view model: one view-model call per intent.

#include "app/Main/Thread/CardActions.h"

#include <QPointer>

namespace quillstead {

class ChatViewModel;

class ChatCardActions final : public CardActions
{
    Q_OBJECT

public:
    explicit ChatCardActions(ChatViewModel &vm, QObject *parent = nullptr);

    QList<ChatSession> threads() const override;
    QList<ChatMessage> messages(const QString &threadId) const override;
    std::optional<ChatMessage> message(const QString &messageId) const override;
    bool isApplyRunning(const QString &messageId) const override;
    bool isEditing(const QString &messageId) const override;

    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, bool overrideUnverified) override;
    QCoro::Task<ProposalStatus> applyEmailProposal(QString messageId, bool overrideUnverified) override;
    QCoro::Task<ProposalStatus> applySlackProposal(QString messageId) override;
    QCoro::Task<ProposalStatus> applyGmailModifyProposal(QString messageId) override;
    void rejectProposal(const QString &messageId) override;
    void pickReplyTarget(const QString &messageId, qsizetype index) override;
    bool updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate) override;
    void setEditing(const QString &messageId, bool editing) override;
    void proposalEditBegan() override;
    void selectThread(const QString &threadId) override;

    // ChatCardActionsSchedule.cpp
    QCoro::Task<ProposalStatus> applyCalendarProposal(QString messageId) override;
    QCoro::Task<ProposalStatus> applyReminderProposal(QString messageId) override;
    QCoro::Task<ProposalStatus> applyCronProposal(QString messageId) override;
    bool isSupersededCronCard(const QString &messageId) const override;
    void togglePersonalTaskComplete(const QString &messageId) override;

    // ChatCardActionsApproval.cpp
    void setApprovalDecision(const QString &messageId, const QString &itemId, ApprovalRequestPayload::Decision decision,
                             const std::optional<QHash<QString, QString>> &edits) override;
    void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits) override;
    void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits) override;
    QCoro::Task<ProposalStatus> applyBrowserHandoffProposal(QString messageId,
                                                            std::optional<QString> resumeText) override;
    void markBrowserHandoffEnded(const QString &messageId) override;
    QCoro::Task<ProposalStatus> applyBrowserApprovalProposal(QString messageId) override;
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString messageId) override;
    QCoro::Task<ProposalStatus> applyVaultRequestProposal(QString messageId, QString username, QString password,
                                                          std::optional<QString> totpSecret) override;
    QCoro::Task<ProposalStatus> applyDriveProposal(QString messageId) override;
    QCoro::Task<ProposalStatus> applyLinearIssueProposal(QString messageId) override;
    QCoro::Task<ProposalStatus> applySaveSkillProposal(QString messageId, QString name, QString description,
                                                       QString instructions, QStringList triggers) override;
    QCoro::Task<ProposalStatus> applyConnectIntegrationProposal(QString messageId, QString secret) override;
    QCoro::Task<ProposalStatus> applyIntegrationWriteProposal(QString messageId) override;

private:
    QPointer<ChatViewModel> m_vm;
};

} // namespace quillstead
