/*
 * Turns typed text, voice transcripts and prepared prompts into user messages and submits them to
 * m_turns. The entry points meet in the send overload that takes a text, which writes to the
 * current thread; callers that want another thread therefore select it first. Voice turns also
 * keep two handlers, the pending one and the one it displaced, which must be swapped in the right
 * order.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ComposerState.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Tasks/ExternalTasksCopy.h"
#include "ui/HelperPlaceholders.h"

namespace quillstead {

// MARK: - sending

std::optional<QString> ChatViewModel::send(bool userInitiated)
{
    // An empty send returns no id, and the draft and staged files then stay as they are.
    const std::optional<QString> id = send(m_composer->text(), stagedAttachments(), userInitiated);
    if (id) {
        m_composer->setText(QString());
        setStagedAttachments({});
    }
    return id;
}

std::optional<QString> ChatViewModel::send(const QString &text, const QList<ChatAttachment> &attachments,
                                           bool userInitiated)
{
    const QString body = text.trimmed();
    if (body.isEmpty() && attachments.isEmpty())
        return std::nullopt;

    const QString threadId = m_currentThreadId;
    QStringList attachmentIds;
    for (const ChatAttachment &attachment : attachments)
        attachmentIds.append(attachment.id);
    const ChatMessage message = ChatMessage::user(threadId, body, attachmentIds);
    appendAndPersist(message);

    // Texts the app sends by itself pass false and are not offered to the project router.
    if (userInitiated)
        maybeClassifyForProjectRouting(body, threadId, message.id);

    m_turns->submit(threadId, message.id, attachmentIds);
    return message.id;
}

std::optional<QString> ChatViewModel::sendTranscript(const QString &transcript)
{
    const QString text = transcript.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QString> id = send(text, {}, true);
    if (!id)
        return std::nullopt;
    // Firing clears both handlers, so the displaced one is moved to a local first and put back
    // afterwards.
    if (m_turns->queue().isQueued(*id)) {
        // No reply comes now: this voice turn hears nothing, and the turn still running gets back
        // the handler that waited for it.
        VoiceProposalHandler displaced = displacedVoiceProposalHandler;
        fireVoiceProposalHandler({});
        pendingVoiceProposalHandler = std::move(displaced);
    }
    return id;
}

void ChatViewModel::askChiefOfStaff(const QString &request)
{
    const QString text = request.trimmed();
    if (text.isEmpty())
        return;
    selectThread(ChatSession::assistantId);
    send(HelperPrompts::helperBuildInstruction(text), {}, false);
}

void ChatViewModel::askOndiAbout(const ExternalTask &task)
{
    // Only opens the thread and fills the composer; the user decides whether to send.
    selectThread(ChatSession::assistantId);
    m_composer->setText(ExternalTaskDiscuss::seed(task, ExternalTasksStore::providerName(task.provider)));
    Analytics::shared().capture(QStringLiteral("external_task_ask_ondi"),
                                {{QStringLiteral("provider"), task.provider}});
}

void ChatViewModel::resumeInThread(const std::optional<QString> &threadId, const QString &text)
{
    // An unset or unknown id leaves the current thread selected, and the text goes there.
    if (threadId && threadIndex(*threadId) >= 0)
        selectThread(*threadId);
    send(text, {}, false);
}

void ChatViewModel::fireVoiceProposalHandler(const QList<InsertedProposal> &proposals)
{
    if (!pendingVoiceProposalHandler)
        return;
    // Taken out and cleared before the call, so a handler that registers a new one during its call
    // does not have it wiped, and none fires twice.
    VoiceProposalHandler handler = std::move(pendingVoiceProposalHandler);
    pendingVoiceProposalHandler = nullptr;
    displacedVoiceProposalHandler = nullptr;

    QList<InsertedProposal> kept;
    for (const InsertedProposal &proposal : proposals) {
        // A payload that does not decode keeps its proposal.
        if (proposal.isCron() && m_proposals->isSupersededCronCard(proposal.messageId()))
            continue;
        kept.append(proposal);
    }
    handler(kept);
}

} // namespace quillstead
