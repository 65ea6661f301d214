/*
 * An assistant message counts as a typing placeholder only while it is being sent and its body
 * trims to nothing; the message overload passes its three fields on.
 */
#include "core/Chat/Transport/TypingPlaceholderPolicy.h"

#include "core/Chat/Model/ChatModels.h"

namespace quillstead {

bool TypingPlaceholderPolicy::isTypingPlaceholder(MessageRole role, MessageStatus status, const QString &body)
{
    return role == MessageRole::assistant && status == MessageStatus::sending && body.trimmed().isEmpty();
}

bool TypingPlaceholderPolicy::isTypingPlaceholder(const ChatMessage &message)
{
    return isTypingPlaceholder(message.role, message.status, message.body);
}

} // namespace quillstead
