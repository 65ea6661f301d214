#pragma once

#include "app/Services/Messaging/SlackMirrorChat.h"

#include <QObject>

namespace quillstead {

class ChatViewModel;

// The chat as the Slack reply mirror sees it. A child of the chat view model: it goes with the chat,
// and the mirror, which watches it, stops writing then.
class ChatMirrorAccess final : public QObject, public SlackMirrorChat
{
public:
    // The chat's access, made once; parent: the chat.
    static ChatMirrorAccess &of(ChatViewModel &chat);

    const QList<ChatSession> &threads() const override;
    const QString &currentThreadId() const override;
    QList<ChatMessage> messages(const QString &forThreadId) const override;
    void appendAndPersist(const ChatMessage &message) override;
    void markThreadStatus(const QString &threadId, ThreadStatus status) override;

private:
    explicit ChatMirrorAccess(ChatViewModel &chat);
    ChatViewModel &m_chat;
};

} // namespace quillstead
