/*
 * Picks a thread id by searching the given list, so an absent, empty or no longer listed origin
 * falls back to ChatSession::assistantId.
 */
#include "app/Chat/ResumeTarget.h"

#include "core/Chat/Model/ChatSession.h"

#include <algorithm>

namespace quillstead::ResumeTarget {

QString resolve(const std::optional<QString> &originating, const QList<ChatSession> &threads)
{
    if (originating && !originating->isEmpty()
        && std::any_of(threads.begin(), threads.end(),
                       [&](const ChatSession &thread) { return thread.id == *originating; }))
        return *originating;
    return ChatSession::assistantId;
}

} // namespace quillstead::ResumeTarget
