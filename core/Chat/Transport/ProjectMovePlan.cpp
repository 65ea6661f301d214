/*
 * Finds the trigger by id and thread, then adds at most one reply to it, so the result holds zero,
 * one or two ids.
 */
#include "core/Chat/Transport/ProjectMovePlan.h"

#include "core/Chat/Model/ChatModels.h"

namespace quillstead {

QStringList ProjectMovePlan::doomedIds(const QList<ChatMessage> &messages, const QString &triggerId,
                                       const QString &threadId, const std::optional<QString> &inFlightPlaceholderId)
{
    if (triggerId.isEmpty() || messages.isEmpty())
        return {};
    qsizetype trigger = -1;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].id == triggerId && messages[i].sessionId == threadId) {
            trigger = i;
            break;
        }
    }
    if (trigger < 0)
        return {};
    QStringList ids{triggerId};
    // The placeholder's id is taken as given, without a search for it in messages.
    if (inFlightPlaceholderId && !inFlightPlaceholderId->isEmpty()) {
        ids.append(*inFlightPlaceholderId);
        return ids;
    }
    for (qsizetype i = trigger + 1; i < messages.size(); ++i) {
        // Threads can be mixed in the list: with the trigger at 0, another thread's message at 1
        // and the assistant's reply at 2, the reply is still found.
        if (messages[i].sessionId != threadId)
            continue;
        if (messages[i].role == MessageRole::assistant)
            ids.append(messages[i].id);
        break; // only the first later message of the thread counts
    }
    return ids;
}

} // namespace quillstead
