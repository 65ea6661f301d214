/*
 * Gives gallery cards a real CardActions object to call, so a card can be built and clicked
 * without a store or a server behind it. The object holds no data: queries come back empty, false
 * or nullopt, and the coroutines finish without awaiting anything. Callers reach it through
 * inertCardActions(), which hands out the same instance each time.
 */
#include "tools/gallery/InertCardActions.h"

#include "app/Main/Thread/Cards/CardActions.h"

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
    // Answers pending rather than a finished status, so a card whose button is pressed is told the
    // proposal has not moved on.
    QCoro::Task<ProposalStatus> apply(QString, CardApplyInput) override { co_return ProposalStatus::pending; }
    void rejectProposal(const QString &) override { }
    void pickReplyTarget(const QString &, qsizetype) override { }
    bool updateProposalPayload(const QString &, const std::function<void(ChatPayload &)> &) override { return false; }
    void setEditing(const QString &, bool) override { }
    void proposalEditBegan() override { }
    void selectThread(const QString &) override { }
    bool isSupersededCronCard(const QString &) const override { return false; }
    void togglePersonalTaskComplete(const QString &) override { }
    void setApprovalDecision(const QString &, const QString &, ApprovalRequestPayload::Decision,
                             const std::optional<QHash<QString, QString>> &) override
    {
    }
    void approveAllApprovalItems(const QString &, const ApprovalEdits &) override { }
    void submitApprovalRequest(const QString &, const ApprovalEdits &) override { }
    void markBrowserHandoffEnded(const QString &) override { }
    QCoro::Task<std::optional<PurchaseRedeem::Result>> redeemPurchaseApproval(QString) override
    {
        co_return std::nullopt;
    }
};

} // namespace

CardActions *inertCardActions()
{
    // Built on the first call and kept until the program exits, so cards may hold the pointer for
    // as long as they live. Callers must not delete it. Sharing it between cards is harmless
    // because it has no fields.
    static InertCardActions actions;
    return &actions;
}

} // namespace quillstead::gallery
