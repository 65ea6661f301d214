// Closing a browser hand-off card: done (the session ends and the assistant resumes) or ended by
// itself.

#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ComposerState.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"

namespace quillstead {

void ChatViewModel::resumeInThread(const std::optional<QString> &threadId, const QString &text)
{
    if (threadId && threadIndex(*threadId) >= 0)
        selectThread(*threadId);
    m_composer->setText(text);
    send(false);
}

QCoro::Task<ProposalStatus> ChatViewModel::applyBrowserHandoffProposal(const QString &messageId,
                                                                       const std::optional<QString> &resumeText)
{
    return finishHandoff(QPointer<ChatViewModel>(this), messageId, resumeText);
}

QCoro::Task<ProposalStatus> ChatViewModel::finishHandoff(QPointer<ChatViewModel> self, QString messageId,
                                                         std::optional<QString> resumeText)
{
    if (!self)
        co_return ProposalStatus::failed;
    // Read before the session ends, so a thread switch meanwhile does not move the resume.
    const std::optional<QString> threadId = self->threadOf(messageId);
    std::optional<QString> site;
    if (const auto payload = self->loadedPayload<BrowserHandoffProposalPayload>(messageId))
        site = payload->site;
    const ProposalStatus status = co_await self->applyProposal<BrowserHandoffProposalPayload>(
        messageId, ProposalApproval::user, decodeProposal<BrowserHandoffProposalPayload>,
        self->pluginStep<BrowserHandoffProposalPayload>(QStringLiteral("browser_handoff")));
    if (self && status == ProposalStatus::applied && site)
        self->resumeInThread(threadId, resumeText.value_or(BrowserHandoffPlan::resumeMessage(*site)));
    co_return status;
}

void ChatViewModel::markBrowserHandoffEnded(const QString &messageId)
{
    std::optional<BrowserHandoffProposalPayload> payload = loadedPayload<BrowserHandoffProposalPayload>(messageId);
    if (!payload || payload->status != ProposalStatus::pending)
        return;
    payload->status = ProposalStatus::failed;
    payload->errorMessage = BrowserHandoffPlan::endedMessage;
    persistPayload(messageId, *payload);
}

} // namespace quillstead
