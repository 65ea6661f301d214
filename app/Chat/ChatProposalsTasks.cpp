// The user's own tasks in the chat: ticked off and reopened from their cards.

#include "app/Chat/ChatViewModel.h"

#include "core/Services/Async/Clock.h"

namespace quillstead {

void ChatViewModel::togglePersonalTaskComplete(const QString &messageId)
{
    const ChatMessage *found = findMessage(messageId);
    // Other task-shaped payloads (a draft's task data) are not the user's own tasks.
    if (!found || found->resolvedKind() != MessageKind::personalTask)
        return;
    std::optional<PersonalTaskPayload> task = loadedPayload<PersonalTaskPayload>(messageId);
    if (!task)
        return;
    if (task->completedAt)
        task->completedAt.reset();
    else
        task->completedAt = Clock::shared().now();
    persistPayload(messageId, *task);
}

} // namespace quillstead
