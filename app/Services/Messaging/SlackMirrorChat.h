#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QList>
#include <QString>

namespace quillstead {

// What the Slack reply mirror reads and writes of the chat; the chat view model serves it.
class SlackMirrorChat
{
public:
    virtual ~SlackMirrorChat() = default;

    virtual const QList<ChatSession> &threads() const = 0;
    virtual const QString &currentThreadId() const = 0;
    virtual QList<ChatMessage> messages(const QString &forThreadId) const = 0;
    // A new message at the end of its thread, saved and uploaded.
    virtual void appendAndPersist(const ChatMessage &message) = 0;
    virtual void markThreadStatus(const QString &threadId, ThreadStatus status) = 0;
};

} // namespace quillstead
