/*
 * Declares the CardActions implementation that works on a ChatViewModel. Reads, edits and the two
 * awaited operations all go through one guarded pointer, and nothing of the chat's state is kept
 * here.
 */
#pragma once

// The thread cards' actions over the chat view model: one view-model call per intent.

#include "app/Main/Thread/Cards/CardActions.h"

#include <QPointer>

namespace quillstead {

class ChatViewModel;

// Change signals come from the view model through connections made in the constructor, so a card
// listens to this object alone.
class ChatCardActions final : public CardActions
{
    Q_OBJECT

public:
    // Takes a reference because a view model must exist at the start; it is not owned and may go
    // away earlier.
    explicit ChatCardActions(ChatViewModel &vm, QObject *parent = nullptr);

    QList<ChatSession> threads() const override;
    QList<ChatMessage> messages(const QString &threadId) const override;
    // Returns a copy, or none when the id is not found.
    std::optional<ChatMessage> message(const QString &messageId) const override;
    bool isApplyRunning(const QString &messageId) const override;
    bool isEditing(const QString &messageId) const override;

    // The arguments are taken by value since they have to outlive the call while the task waits.
    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString messageId, bool overrideUnverified) override;
    QCoro::Task<ProposalStatus> apply(QString messageId, CardApplyInput input) override;
    void rejectProposal(const QString &messageId) override;
    void pickReplyTarget(const QString &messageId, qsizetype index) override;
    bool updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate) override;
    void setEditing(const QString &messageId, bool editing) override;
    void proposalEditBegan() override;
    void selectThread(const QString &threadId) override;

    // ChatCardActionsSchedule.cpp
    bool isSupersededCronCard(const QString &messageId) const override;
    void togglePersonalTaskComplete(const QString &messageId) override;

    // ChatCardActionsApproval.cpp
    void setApprovalDecision(const QString &messageId, const QString &itemId, ApprovalRequestPayload::Decision decision,
                             const std::optional<QHash<QString, QString>> &edits) override;
    void approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits) override;
    void submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits) override;
    void markBrowserHandoffEnded(const QString &messageId) override;
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString messageId) override;

private:
    // Becomes null by itself when the view model is destroyed, so test it before use.
    QPointer<ChatViewModel> m_vm;
};

} // namespace quillstead
