/*
 * Cancels assistant turns and keeps their messages consistent afterwards. A cancel stops or
 * unqueues the turn, records the ids with one time in m_cancelledTurns, then rewrites the messages
 * found for them. Messages loaded without a stamp can get it back from that record, and a
 * placeholder whose stream ends after the cancel is settled separately. Turns cut off without a
 * cancel get a final status and body but no cancel time.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/InterruptedTurn.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

// A message of a cancelled turn no longer counts as sending.
void stampCancelled(ChatMessage &message, const QDateTime &at)
{
    message.cancelledAt = at;
    // Only sending changes to sent; another status, such as pending, stays as it was.
    if (message.status == MessageStatus::sending)
        message.status = MessageStatus::sent;
}

} // namespace

bool ChatViewModel::cancelTurn(const std::optional<QString> &userMessageId)
{
    // Both handlers are dropped before the id is checked, so a call without an id still clears
    // them.
    pendingVoiceProposalHandler = nullptr;
    displacedVoiceProposalHandler = nullptr;
    if (!userMessageId || userMessageId->isEmpty())
        return false;
    const QString id = *userMessageId;

    // A turn still in the queue has no reply to stop, so only the user's message is marked.
    if (m_turns->unqueue(id))
        return markCancelled({id});

    const std::optional<std::pair<QString, InFlightTurn>> stopped = m_turns->stopTurnAnswering(id);
    if (!stopped)
        return false;
    const auto &[key, turn] = *stopped;
    QStringList ids = turn.batchIds;
    // The key leaves the batch before CancelledTurn::ids is appended, so a key returned there is
    // not listed twice.
    ids.removeAll(key);
    ids.append(CancelledTurn::ids(key, turn.placeholderId));
    m_turns->drainQueue(turn.threadId, key);
    return markCancelled(ids);
}

bool ChatViewModel::markCancelled(const QStringList &ids)
{
    if (ids.isEmpty())
        return false;
    // One time is taken for the whole batch, so its messages carry equal stamps.
    const QDateTime stamp = Clock::shared().now();
    m_cancelledTurns.insert(ids, stamp);
    // The record is saved before the messages are looked up, so an id with no message yet can
    // still be stamped later by restampCancelled.
    saveCancelledTurns();

    for (const QString &id : ids) {
        const ChatMessage *found = findMessage(id);
        if (!found)
            continue;
        ChatMessage message = *found;
        stampCancelled(message, stamp);
        // Only assistant text goes through the interceptor; the user's own words stay untouched.
        if (message.role == MessageRole::assistant)
            message.body = m_actionInterceptor->finalize(message.body);
        writeBackMessage(message);
        saveMessageLocally(message);
    }
    qCInfo(Log::turnRecall, "cancelTurn: marked %lld message(s) cancelled", qlonglong(ids.size()));
    return true;
}

void ChatViewModel::settleCancelledPlaceholder(const QString &placeholderId,
                                               const std::optional<QString> &userMessageId)
{
    m_turns->clearLiveStatus(placeholderId, true);
    const ChatMessage *found = findMessage(placeholderId);
    // A placeholder that markCancelled already stamped keeps its first time and body.
    if (!found || found->cancelledAt)
        return;

    // The time of the user's message is preferred, so question and reply share one cancel time;
    // the clock is the fallback.
    std::optional<QDateTime> stamp;
    if (userMessageId)
        stamp = m_cancelledTurns.cancelledAt(*userMessageId);
    if (!stamp)
        stamp = Clock::shared().now();

    ChatMessage message = *found;
    stampCancelled(message, *stamp);
    message.body = m_actionInterceptor->finalize(message.body);
    writeBackMessage(message);
    saveMessageLocally(message);

    m_cancelledTurns.insert(placeholderId, *stamp);
    saveCancelledTurns();
    qCInfo(Log::turnRecall, "settleCancelledPlaceholder: settled %s (stream bailed after cancel)",
           qUtf8Printable(placeholderId));
}

QList<ChatMessage> ChatViewModel::restampCancelled(QList<ChatMessage> messages) const
{
    if (m_cancelledTurns.records().isEmpty())
        return messages;
    for (ChatMessage &message : messages) {
        // An existing stamp wins over the record.
        if (message.cancelledAt)
            continue;
        if (const std::optional<QDateTime> at = m_cancelledTurns.cancelledAt(message.id))
            stampCancelled(message, *at);
    }
    return messages;
}

void ChatViewModel::settleInterruptedTurns()
{
    // Rows are copied out first, because the loop below writes messages back.
    QList<InterruptedTurn::Row> rows;
    rows.reserve(m_threadStore.all().size());
    for (const ChatMessage &message : m_threadStore.all())
        rows.append({message.id, message.role == MessageRole::assistant, message.status, message.body});
    const QSet<QString> liveIds = m_turns->livePlaceholderIds();

    const QList<InterruptedTurn::Settlement> settlements = InterruptedTurn::settlements(rows, liveIds);
    for (const InterruptedTurn::Settlement &settlement : settlements) {
        const ChatMessage *found = findMessage(settlement.id);
        if (!found)
            continue;
        ChatMessage message = *found;
        message.status = settlement.status;
        message.body = m_actionInterceptor->finalize(settlement.body);
        writeBackMessage(message);
        saveMessageLocally(message);
    }
    if (!settlements.isEmpty())
        qCInfo(Log::turnRecall, "settleInterruptedTurns: settled %lld stranded assistant row(s)",
               qlonglong(settlements.size()));
}

} // namespace quillstead
