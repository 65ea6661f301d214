/*
 * Sorts a copy of the thread list and hands it back only when some position now holds another id,
 * so callers can skip a needless reorder.
 */
#include "core/Chat/Store/SyncMerge.h"

#include <algorithm>

namespace quillstead::SyncMerge {

QList<ChatSession> ordered(const QList<ChatSession> &sessions)
{
    QList<ChatSession> sorted = sessions;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChatSession &a, const ChatSession &b) {
        const bool aFirst = a.id == ChatSession::assistantId;
        const bool bFirst = b.id == ChatSession::assistantId;
        if (aFirst != bFirst)
            return aFirst;
        return a.updatedAt > b.updatedAt;
    });
    return sorted;
}

std::optional<QList<ChatSession>> reorderedIfChanged(const QList<ChatSession> &sessions)
{
    QList<ChatSession> sorted = ordered(sessions);
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        // Both lists have the same length, so one index serves both; a new title in the same place
        // is no change.
        if (sorted.at(i).id != sessions.at(i).id)
            return sorted;
    }
    return std::nullopt;
}

} // namespace quillstead::SyncMerge
