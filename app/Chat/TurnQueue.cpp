/*
 * Keeps the waiting message ids per thread and, separately, folds a batch of them into one message
 * for the request. Both halves work on plain values and emit nothing; whoever holds the queue
 * publishes its changes.
 */
#include "app/Chat/TurnQueue.h"

#include "core/Chat/Model/ChatMessage.h"

#include <QSet>

namespace quillstead {

void TurnQueue::enqueue(const QString &messageId, const QString &threadId)
{
    if (isQueued(messageId))
        return;
    queued[threadId].append(messageId);
}

bool TurnQueue::remove(const QString &messageId)
{
    for (auto it = queued.begin(); it != queued.end(); ++it) {
        if (!it->contains(messageId))
            continue;
        it->removeAll(messageId);
        // A leftover empty entry would make two queues with nothing waiting compare unequal. After
        // erase() the iterator cannot be advanced, so the loop has to end here.
        if (it->isEmpty())
            queued.erase(it);
        return true;
    }
    return false;
}

bool TurnQueue::isQueued(const QString &messageId) const
{
    for (const QStringList &ids : queued) {
        if (ids.contains(messageId))
            return true;
    }
    return false;
}

namespace TurnBatch {

QList<ChatMessage> wireHistory(const QList<ChatMessage> &history, const QStringList &batchIds)
{
    const QSet<QString> wanted(batchIds.cbegin(), batchIds.cend());
    QList<qsizetype> batch;
    for (qsizetype i = 0; i < history.size(); ++i) {
        // Indexes are gathered in history order, whatever the order of batchIds; ids that are
        // missing or not a user's are passed over.
        if (history[i].role == MessageRole::user && wanted.contains(history[i].id))
            batch.append(i);
    }
    if (batch.size() < 2)
        return history;

    ChatMessage combined = history[batch.last()];
    QStringList bodies;
    QStringList attachmentIds;
    for (const qsizetype i : batch) {
        const QString body = history[i].body.trimmed();
        if (!body.isEmpty())
            bodies.append(body);
        for (const QString &id : history[i].attachmentIds) {
            if (!attachmentIds.contains(id))
                attachmentIds.append(id);
        }
    }
    combined.body = bodies.join(QStringLiteral("\n\n"));
    combined.attachmentIds = attachmentIds;

    QList<ChatMessage> out;
    // Example: history u1, a1, u2, u3 with batch u2, u3 gives 4 - 2 + 1 = 3 messages: u1, a1 and
    // the combined one, which stands in u3's place and keeps u3's other fields.
    out.reserve(history.size() - batch.size() + 1);
    const QSet<qsizetype> folded(batch.cbegin(), batch.cend() - 1);
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (folded.contains(i))
            continue;
        out.append(i == batch.last() ? combined : history[i]);
    }
    return out;
}

} // namespace TurnBatch

} // namespace quillstead
