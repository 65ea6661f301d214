// Sending a delegation draft the user (or the coordinator) approved.

#include "app/Chat/ChatProposals.h"

#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QPointer>

namespace quillstead {

namespace {

// A draft passes a row of checks, is marked as sending, goes out through PluginDispatch and ends
// as sent or failed. m_sendingDraftIds holds its id for the length of the send, which also makes
// isApplyRunning hold back edits and rejections. An empty return means that nothing was tried.
// After the wait the order matters: a policy block replaces the result first, then the status
// stamp and the thread bookkeeping follow from it.
const QString unverifiedRecipientCopy
    = QStringLiteral("Recipient couldn't be verified — open the draft card to check the address and confirm.");
const QString unfilledPlaceholderCopy
    = QStringLiteral("This draft still has a placeholder like [link] — open the draft card to edit it before sending.");

PluginDispatch::Result refused(const QString &confirmation)
{
    return {false, confirmation, std::nullopt, std::nullopt};
}

// Called once for a blocked draft or once for a sent one; an ordinary failure records nothing.
void recordDraftSent(ThreadChannel channel, ProposalApproval approval, bool policyBlocked)
{
    Analytics::shared().capture(
        QStringLiteral("draft_sent"),
        {{QStringLiteral("channel"), rawValue(channel)},
         {QStringLiteral("has_booking_extras"), false},
         {QStringLiteral("approval"),
          approval == ProposalApproval::automatic ? QStringLiteral("auto") : QStringLiteral("user")},
         {QString::fromLatin1(PolicyAnalytics::propertyKey), policyBlocked}});
}

} // namespace

QCoro::Task<std::optional<PluginDispatch::Result>> ChatProposals::sendDraft(QString messageId,
                                                                            ProposalApproval approval,
                                                                            bool overrideUnverified)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found)
        co_return std::nullopt;
    const std::optional<DraftPayload> draft = loadedPayload<DraftPayload>(messageId);
    if (!draft)
        co_return std::nullopt;
    // Before the verification gate: a draft already sent is never stamped failed again.
    if (found->status == MessageStatus::sending || found->status == MessageStatus::sent)
        co_return std::nullopt;
    // A sync may have put back the pending copy of a draft whose send still runs.
    if (m_sendingDraftIds.contains(messageId))
        co_return std::nullopt;

    // Stamped messages are saved, not uploaded: the draft's own upload carries the status later.
    const auto stamp = [this](const QString &id, MessageStatus status) {
        // Looks the message up again each time, as a pointer taken before the wait may no longer
        // be valid; a message that is gone is left alone.
        const ChatMessage *message = m_chat.findMessage(id);
        if (!message)
            return;
        ChatMessage stamped = *message;
        stamped.status = status;
        m_chat.writeBackMessage(stamped);
        m_chat.saveMessageLocally(stamped);
    };

    // An absent flag counts as verified. overrideUnverified skips this check and the placeholder
    // check alike.
    if (!overrideUnverified && draft->recipientUnverified.value_or(false)) {
        stamp(messageId, MessageStatus::failed);
        co_return refused(unverifiedRecipientCopy);
    }
    if (!overrideUnverified && draft->placeholderUnfilled.value_or(false)) {
        stamp(messageId, MessageStatus::failed);
        co_return refused(unfilledPlaceholderCopy);
    }

    m_editingMessageIds.remove(messageId);
    // No wait lies between the check of this set and the insert, so a second call on the same
    // thread can't slip in between.
    m_sendingDraftIds.insert(messageId);
    ChatMessage sending = *found;
    sending.status = MessageStatus::sending;
    m_chat.writeBackMessage(sending);
    const QString threadId = sending.sessionId;

    const QPointer<ChatProposals> self(this);
    // Fresh for this send, because its recorder is asked afterwards whether the policy blocked it.
    const PolicyContext policy = PolicyContext::fresh();
    PluginDispatch::Result result = co_await PluginDispatch::shared().send(
        draft->channel, draft->recipient, draft->recipientHandle, draft->body, draft->context, policy, messageId);
    if (!self)
        co_return result;
    m_sendingDraftIds.remove(messageId);

    if (policy.recorder()->blocked()) {
        // Overwrites whatever the plugin answered, so success is false below and the draft is
        // stamped failed, with no second event and no sent entry.
        result = refused(OrgPolicyCopy::blockedCard);
        if (onPolicyNotice)
            onPolicyNotice(OrgPolicyCopy::blockedCard);
        recordDraftSent(draft->channel, approval, true);
    }
    stamp(messageId, result.success ? MessageStatus::sent : MessageStatus::failed);
    if (result.success) {
        recordDraftSent(draft->channel, approval, false);
        // The reference is attached only when the plugin returned one; the sent entry is added
        // either way.
        if (result.externalThreadRef && !result.externalThreadRef->isEmpty())
            m_chat.attachExternalRef(threadId, *result.externalThreadRef, result.externalTs);
        m_chat.insertSent(threadId, draft->channel, draft->recipient);
    }
    co_return result;
}

} // namespace quillstead
