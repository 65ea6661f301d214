// Finishing a batch approval request: the user's edits and decisions go to the agent.

#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ResumeTarget.h"
#include "core/Chat/Presentation/ApprovalResume.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Actions/Policy/OrgPolicy.h"

namespace quillstead {

void ChatViewModel::submitApprovalRequest(const QString &messageId, const ApprovalEdits &edits)
{
    std::optional<ApprovalRequestPayload> payload = loadedPayload<ApprovalRequestPayload>(messageId);
    // Only a pending request is submitted: a second submit (the card and the HUD) sends nothing.
    if (!payload || payload->status != ProposalStatus::pending)
        return;
    ApprovalRequestPayload submitted = merging(std::move(*payload), edits);
    for (ApprovalRequestPayload::Item &item : submitted.items) {
        if (item.decision == ApprovalRequestPayload::Decision::pending)
            item.decision = ApprovalRequestPayload::Decision::skipped;
    }
    if (submitted.approvedItems().isEmpty())
        return;
    submitted.status = ProposalStatus::applied;
    const QString resume = ApprovalResume::build(submitted);

    Analytics::shared().capture(QStringLiteral("proposal_approved"),
                                {{QStringLiteral("approval"), QStringLiteral("user")},
                                 {QString::fromLatin1(PolicyAnalytics::propertyKey), false}});
    persistPayload(messageId, submitted);
    resumeInThread(ResumeTarget::resolve(threadOf(messageId), m_threads), resume);
}

} // namespace quillstead
