// Closing a browser hand-off card: done (the session ends and the assistant resumes) or ended by
// itself.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/Plugins/BrowserHandoffPlan.h"

namespace quillstead {

// A hand-off is closed in one of two ways, and just one of them wakes the assistant. Applying the
// card runs the plugin step through applyProposal and, once that reports applied, resumes the
// thread; markBrowserHandoffEnded only stamps a pending card as failed with the ended message. The
// work runs in finishHandoff on a QPointer rather than on this, since the object may be destroyed
// during the wait.
ChatProposals::Arm ChatProposals::applyKind(std::type_identity<BrowserHandoffProposalPayload>, QString messageId,
                                            ProposalApproval, CardApplyInput input)
{
    return finishHandoff(QPointer<ChatProposals>(this), std::move(messageId), std::move(input.resumeText));
}

QCoro::Task<ProposalStatus> ChatProposals::finishHandoff(QPointer<ChatProposals> self, QString messageId,
                                                         std::optional<QString> resumeText)
{
    if (!self)
        co_return ProposalStatus::failed;
    // Read before the session ends, so a thread switch meanwhile does not move the resume.
    const std::optional<QString> threadId = self->threadOf(messageId);
    // Copied out before the wait because the fallback resume text needs it; with no readable
    // payload it stays empty and no thread is resumed.
    std::optional<QString> site;
    if (const auto payload = self->loadedPayload<BrowserHandoffProposalPayload>(messageId))
        site = payload->site;
    const ProposalStatus status = co_await self->applyProposal<BrowserHandoffProposalPayload>(
        messageId, ProposalApproval::user, decodeProposal<BrowserHandoffProposalPayload>,
        self->pluginStep<BrowserHandoffProposalPayload>());
    if (self && status == ProposalStatus::applied && site)
        self->m_chat.resumeInThread(threadId, resumeText.value_or(BrowserHandoffPlan::resumeMessage(*site)));
    co_return status;
}

void ChatProposals::markBrowserHandoffEnded(const QString &messageId)
{
    std::optional<BrowserHandoffProposalPayload> payload = loadedPayload<BrowserHandoffProposalPayload>(messageId);
    // A card already applied, rejected or failed keeps its state and message.
    if (!payload || payload->status != ProposalStatus::pending)
        return;
    payload->status = ProposalStatus::failed;
    payload->errorMessage = BrowserHandoffPlan::endedMessage;
    persistPayload(messageId, *payload);
}

} // namespace quillstead
