// What the thread's cards change of their own messages: an edit of a payload still waiting for the
// user, and the edit-mode set the voice approval consults.

#include "app/Chat/ChatProposals.h"

#include "core/Chat/Presentation/CardStateRules.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

bool ChatProposals::isApplyRunning(const QString &messageId) const
{
    return m_applyingMessageIds.contains(messageId) || m_sendingDraftIds.contains(messageId)
        || m_sendGate.isSending(messageId);
}

bool ChatProposals::updateProposalPayload(const QString &messageId, const std::function<void(ChatPayload &)> &mutate)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found || !found->payload)
        return false;
    if (!CardStateRules::awaitsUser(*found) || isApplyRunning(messageId)) {
        qCInfo(Log::app, "updateProposalPayload: %s no longer waits for the user; edit dropped", qPrintable(messageId));
        return false;
    }
    std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(*found);
    if (!payload)
        return false;
    const MessageKind kind = found->resolvedKind();
    mutate(*payload);
    // A mutation that changed the kind's payload type would store something no card reads.
    if (ProposalPayloadKinds::kind(*payload) != kind)
        return false;
    std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(*payload);
    if (!bytes)
        return false;
    persistPayloadBytes(messageId, std::move(*bytes));
    return true;
}

void ChatProposals::setEditing(const QString &messageId, bool editing)
{
    if (editing)
        m_editingMessageIds.insert(messageId);
    else
        m_editingMessageIds.remove(messageId);
}

} // namespace quillstead
