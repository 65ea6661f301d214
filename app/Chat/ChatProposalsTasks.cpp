// The user's own tasks in the chat, ticked off and reopened from their cards, and the task data of
// e-mail, Slack and draft cards.

#include "app/Chat/ChatProposals.h"

#include "app/Chat/RewrittenPayload.h"
#include "core/Services/Async/Clock.h"

namespace quillstead {

namespace {

// Payload may be any card type with an optional `taskMeta` field. `mutate` gets that optional by
// reference, so it can change, fill or clear it. Only the new payload bytes are returned and
// nothing is stored here; no value means there is nothing to write.
template <typename Payload>
std::optional<QByteArray> taskMetaRewrite(const ChatMessage &message,
                                          const std::function<void(std::optional<TaskMeta> &)> &mutate)
{
    const auto rewritten = rewrittenPayload<Payload>(message, [&](Payload &payload) { mutate(payload.taskMeta); });
    if (!rewritten)
        return std::nullopt;
    return rewritten->second;
}

} // namespace

void ChatProposals::togglePersonalTaskComplete(const QString &messageId)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    // Other task-shaped payloads (a draft's task data) are not the user's own tasks.
    if (!found || found->resolvedKind() != MessageKind::personalTask)
        return;
    std::optional<PersonalTaskPayload> task = loadedPayload<PersonalTaskPayload>(messageId);
    if (!task)
        return;
    // The presence of `completedAt` is the whole done state. An open task gets the current time, a
    // second call clears it, and a third stamps a new time, because the first one is not kept.
    if (task->completedAt)
        task->completedAt.reset();
    else
        task->completedAt = Clock::shared().now();
    persistPayload(messageId, *task);
}

// MARK: - task metadata

void ChatProposals::markTaskComplete(const QString &messageId)
{
    const QDateTime now = Clock::shared().now();
    mutateTaskMeta(messageId, [&](std::optional<TaskMeta> &meta) {
        // A card without task data stays without it; completing never creates any. An already
        // completed task takes the newer time.
        if (meta)
            meta->completedAt = now;
    });
}

void ChatProposals::reopenTask(const QString &messageId)
{
    mutateTaskMeta(messageId, [](std::optional<TaskMeta> &meta) {
        if (meta)
            meta->completedAt.reset();
    });
}

void ChatProposals::mutateTaskMeta(const QString &messageId,
                                   const std::function<void(std::optional<TaskMeta> &)> &mutate)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    // `kind` is dereferenced below to choose the payload type, so a message without a stored kind
    // stops here.
    if (!found || !found->payload || !found->kind)
        return;
    std::optional<QByteArray> bytes;
    switch (*found->kind) {
    case MessageKind::slackProposal:
        bytes = taskMetaRewrite<SlackProposalPayload>(*found, mutate);
        break;
    case MessageKind::emailProposal:
        bytes = taskMetaRewrite<EmailProposalPayload>(*found, mutate);
        break;
    case MessageKind::draft:
        bytes = taskMetaRewrite<DraftPayload>(*found, mutate);
        break;
    default:
        return;
    }
    if (!bytes)
        return;
    // The change goes into a copy, and only after the rewrite succeeded, so a failed rewrite
    // leaves the stored message as it was.
    ChatMessage message = *found;
    message.payload = std::move(*bytes);
    m_chat.persistMessage(message);
}

} // namespace quillstead
