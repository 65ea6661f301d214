/*
 * Decides whether a chat message may be deleted, sorts the server's HTTP answer into one of three
 * outcomes, and matches a thread's messages against ids reported deleted. MessageDeletionTracker
 * remembers an id between begin() and end(), so admits() refuses one that is reported deleted or
 * still being deleted.
 */
#include "core/Chat/Transport/MessageDeletionPolicy.h"

#include "core/Chat/Model/ChatModels.h"

namespace quillstead {
namespace MessageDeletionPolicy {

const QSet<MessageKind> deletableKinds{MessageKind::text,           MessageKind::sent,
                                       MessageKind::externalReply,  MessageKind::taskResult,
                                       MessageKind::delegationLink, MessageKind::calendarEventsView};

} // namespace MessageDeletionPolicy
} // namespace quillstead

namespace quillstead {

bool MessageDeletionPolicy::canDelete(const ChatMessage &message)
{
    // The user's own message passes this test even while pending or sending; any other role is
    // refused in those two states.
    const bool unsettled = message.status == MessageStatus::pending || message.status == MessageStatus::sending;
    if (message.role != MessageRole::user && unsettled)
        return false;
    if (message.sessionId == ChatSession::catchupId)
        return false;
    return deletableKinds.contains(message.resolvedKind());
}

ServerDeleteOutcome ServerDeleteOutcome::fromHttpStatus(std::optional<int> httpStatus)
{
    if (!httpStatus)
        return failed;
    if (*httpStatus >= 200 && *httpStatus <= 299)
        return deleted;
    if (*httpStatus == 404)
        return alreadyGone;
    // Every other status ends here, redirects included: 302 gives failed, so restoresRow() is
    // true.
    return failed;
}

bool MessageDeletionTracker::admits(const QString &id, const QSet<QString> &deletedIds) const
{
    return !deletedIds.contains(id) && !m_pending.contains(id);
}

QSet<QString> MessageDeletionTracker::removals(const QList<ChatMessage> &messages, const QString &threadId,
                                               const QSet<QString> &deletedIds)
{
    QSet<QString> ids;
    if (deletedIds.isEmpty())
        return ids;
    for (const ChatMessage &message : messages) {
        if (message.sessionId == threadId && deletedIds.contains(message.id))
            ids.insert(message.id);
    }
    return ids;
}

} // namespace quillstead
