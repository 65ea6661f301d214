#include "tools/gallery/InertCardActions.h"

#include "app/Main/Thread/CardActions.h"

namespace quillstead::gallery {

namespace {

// Cards with something to call: every intent does nothing, nothing runs.
class InertCardActions final : public CardActions
{
public:
    QList<ChatSession> threads() const override { return {}; }
    QList<ChatMessage> messages(const QString &) const override { return {}; }
    std::optional<ChatMessage> message(const QString &) const override { return std::nullopt; }
    bool isApplyRunning(const QString &) const override { return false; }
    bool isEditing(const QString &) const override { return false; }
    QCoro::Task<std::optional<PluginDispatch::Result>> sendDraft(QString, bool) override { co_return std::nullopt; }
    QCoro::Task<ProposalStatus> applyEmailProposal(QString, bool) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applySlackProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyGmailModifyProposal(QString) override { co_return ProposalStatus::pending; }
    void rejectProposal(const QString &) override { }
    void pickReplyTarget(const QString &, qsizetype) override { }
    bool updateProposalPayload(const QString &, const std::function<void(ChatPayload &)> &) override { return false; }
    void setEditing(const QString &, bool) override { }
    void proposalEditBegan() override { }
    void selectThread(const QString &) override { }
    QCoro::Task<ProposalStatus> applyCalendarProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyReminderProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyCronProposal(QString) override { co_return ProposalStatus::pending; }
    bool isSupersededCronCard(const QString &) const override { return false; }
    void togglePersonalTaskComplete(const QString &) override { }
    void setApprovalDecision(const QString &, const QString &, ApprovalRequestPayload::Decision,
                             const std::optional<QHash<QString, QString>> &) override
    {
    }
    void approveAllApprovalItems(const QString &, const ApprovalEdits &) override { }
    void submitApprovalRequest(const QString &, const ApprovalEdits &) override { }
    QCoro::Task<ProposalStatus> applyBrowserHandoffProposal(QString, std::optional<QString>) override
    {
        co_return ProposalStatus::pending;
    }
    void markBrowserHandoffEnded(const QString &) override { }
    QCoro::Task<ProposalStatus> applyBrowserApprovalProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<ProposalStatus> applyVaultRequestProposal(QString, QString, QString, std::optional<QString>) override
    {
        co_return ProposalStatus::pending;
    }
    QCoro::Task<ProposalStatus> applyDriveProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applyLinearIssueProposal(QString) override { co_return ProposalStatus::pending; }
    QCoro::Task<ProposalStatus> applySaveSkillProposal(QString, QString, QString, QString, QStringList) override
    {
        co_return ProposalStatus::pending;
    }
    QCoro::Task<ProposalStatus> applyConnectIntegrationProposal(QString, QString) override
    {
        co_return ProposalStatus::pending;
    }
    QCoro::Task<ProposalStatus> applyIntegrationWriteProposal(QString) override { co_return ProposalStatus::pending; }
};

} // namespace

CardActions *inertCardActions()
{
    static InertCardActions actions;
    return &actions;
}

} // namespace quillstead::gallery
