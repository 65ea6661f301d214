#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QString>

namespace quillstead {

class ChatMessage;

// Tells the assistant message that stands in a thread while its reply streams and has no text yet
// apart from a message with content.
namespace TypingPlaceholderPolicy {

// An assistant message, still sending, whose body is only white space.
bool isTypingPlaceholder(MessageRole role, MessageStatus status, const QString &body);
bool isTypingPlaceholder(const ChatMessage &message);

} // namespace TypingPlaceholderPolicy

} // namespace quillstead
