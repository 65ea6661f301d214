#include "app/Chat/ChatViewModel.h"

#include "app/Chat/InterruptedTurn.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <algorithm>

namespace quillstead {

namespace {

// A message of a cancelled turn no longer counts as sending.
void stampCancelled(ChatMessage &message, const QDateTime &at)
{
    message.cancelledAt = at;
    if (message.status == MessageStatus::sending)
        message.status = MessageStatus::sent;
}

} // namespace

bool ChatViewModel::cancelTurn(const std::optional<QString> &userMessageId)
{
    pendingVoiceProposalHandler = nullptr;
    displacedVoiceProposalHandler = nullptr;
    if (!userMessageId || userMessageId->isEmpty())
        return false;
    const QString id = *userMessageId;

    if (unqueue(id))
        return markCancelled({id});

    const std::optional<std::pair<QString, InFlightTurn>> stopped = stopTurnAnswering(id);
    if (!stopped)
        return false;
    const auto &[key, turn] = *stopped;
    QStringList ids = turn.batchIds;
    ids.removeAll(key);
    ids.append(CancelledTurn::ids(key, turn.placeholderId));
    drainQueue(turn.threadId, key);
    return markCancelled(ids);
}

bool ChatViewModel::unqueue(const QString &messageId)
{
    TurnQueue queue = m_turnQueue;
    if (!queue.remove(messageId))
        return false;
    setTurnQueue(std::move(queue));
    return true;
}

std::optional<std::pair<QString, InFlightTurn>> ChatViewModel::stopTurnAnswering(const QString &messageId)
{
    auto entry = m_inFlightTurns.find(messageId);
    if (entry == m_inFlightTurns.end()) {
        entry = std::find_if(m_inFlightTurns.begin(), m_inFlightTurns.end(),
                             [&](const InFlightTurn &turn) { return turn.batchIds.contains(messageId); });
    }
    if (entry == m_inFlightTurns.end())
        return std::nullopt;
    std::pair<QString, InFlightTurn> stopped{entry.key(), entry.value()};
    stopped.second.task.cancel();
    m_inFlightTurns.erase(entry);
    return stopped;
}

bool ChatViewModel::markCancelled(const QStringList &ids)
{
    if (ids.isEmpty())
        return false;
    const QDateTime stamp = Clock::shared().now();
    m_cancelledTurns.insert(ids, stamp);
    saveCancelledTurns();

    for (const QString &id : ids) {
        const ChatMessage *found = findMessage(id);
        if (!found)
            continue;
        ChatMessage message = *found;
        stampCancelled(message, stamp);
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
    clearLiveStatus(placeholderId, true);
    const ChatMessage *found = findMessage(placeholderId);
    if (!found || found->cancelledAt)
        return;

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

void ChatViewModel::clearLiveStatus(const QString &placeholderId, bool aborted)
{
    if (m_liveStatus.contains(placeholderId)) {
        m_liveStatus.remove(placeholderId);
        ++m_liveStatusLayout;
        Q_EMIT liveStatusChanged();
    }
    const auto entry = m_workSteps.constFind(placeholderId);
    if (entry == m_workSteps.cend())
        return;
    WorkStepList steps = *entry;
    m_workSteps.remove(placeholderId);
    Q_EMIT workStepsChanged();

    const QDateTime now = Clock::shared().now();
    steps.finish(now, aborted);
    const std::optional<WorkSummary> summary = steps.summary(now);
    if (!summary)
        return;
    if (const ChatMessage *found = findMessage(placeholderId)) {
        ChatMessage message = *found;
        message.workSummary = summary;
        writeBackMessage(message);
    }
}

QList<ChatMessage> ChatViewModel::restampCancelled(QList<ChatMessage> messages) const
{
    if (m_cancelledTurns.records().isEmpty())
        return messages;
    for (ChatMessage &message : messages) {
        if (message.cancelledAt)
            continue;
        if (const std::optional<QDateTime> at = m_cancelledTurns.cancelledAt(message.id))
            stampCancelled(message, *at);
    }
    return messages;
}

void ChatViewModel::settleInterruptedTurns()
{
    QList<InterruptedTurn::Row> rows;
    rows.reserve(m_threadStore.all().size());
    for (const ChatMessage &message : m_threadStore.all())
        rows.append({message.id, message.role == MessageRole::assistant, message.status, message.body});
    QSet<QString> liveIds;
    for (const InFlightTurn &turn : std::as_const(m_inFlightTurns)) {
        if (turn.placeholderId)
            liveIds.insert(*turn.placeholderId);
    }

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
