/*
 * Passes the mirror's reads and writes straight to one chat view model and keeps no copy of its
 * threads or messages, so each read shows the chat as it is at that moment.
 */
#include "app/Coordinator/ChatMirrorAccess.h"

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

ChatMirrorAccess::ChatMirrorAccess(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

ChatMirrorAccess &ChatMirrorAccess::of(ChatViewModel &chat)
{
    // Looks for the access an earlier call parented to this chat: a second call returns that same
    // object instead of adding another child.
    for (QObject *child : chat.children()) {
        if (auto *existing = dynamic_cast<ChatMirrorAccess *>(child))
            return *existing;
    }
    return *new ChatMirrorAccess(chat); // parent: the chat
}

const QList<ChatSession> &ChatMirrorAccess::threads() const
{
    return m_chat.threads();
}

const QString &ChatMirrorAccess::currentThreadId() const
{
    return m_chat.currentThreadId();
}

QList<ChatMessage> ChatMirrorAccess::messages(const QString &forThreadId) const
{
    return m_chat.messages(forThreadId);
}

void ChatMirrorAccess::appendAndPersist(const ChatMessage &message)
{
    m_chat.interceptionSide().appendAndPersist(message);
}

void ChatMirrorAccess::markThreadStatus(const QString &threadId, ThreadStatus status)
{
    m_chat.markThreadStatus(threadId, status);
}

} // namespace quillstead
