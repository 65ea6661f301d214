#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// What the chat view model lets its collaborators (its proposals and its interception side) read and
// change of the chat, and nothing more. Writes are local first: into the loaded list by id, into the
// store, then uploaded by a detached task whose failure is ignored. The view model serves it. Main
// thread; no member suspends or fails.
class ChatMessageAccess
{
public:
    virtual ~ChatMessageAccess() = default;

    // --- messages
    // Every loaded message of the account, all threads.
    virtual const QList<ChatMessage> &loadedMessages() const = 0;
    // Moves on with every change of the loaded messages: an equal number means an unchanged list.
    virtual quint64 messagesRevision() const = 0;
    virtual const ChatMessage *findMessage(const QString &messageId) const = 0;
    // Where the message with that id stands, trying `hint` first; -1 when it is gone.
    virtual qsizetype locateMessage(const QString &messageId, qsizetype &hint) const = 0;
    // The ways to change loaded messages in place; the views of the threads touched hear of it.
    // Changes one message; false (and nothing written) when it is gone.
    virtual bool updateMessage(const QString &messageId, const std::function<void(ChatMessage &)> &change) = 0;
    virtual void appendMessages(const QList<ChatMessage> &messages) = 0;
    virtual void removeMessages(const std::function<bool(const ChatMessage &)> &drop) = 0;
    // Replaces the message with that id in place; false (and nothing written) when it is gone.
    virtual bool writeBackMessage(const ChatMessage &message) = 0;
    virtual void saveMessageLocally(const ChatMessage &message) const = 0;
    virtual void uploadMessageDetached(const ChatMessage &message) = 0;
    // writeBack + save + upload; false when the message is no longer loaded.
    virtual bool persistMessage(const ChatMessage &message) = 0;
    // A new message at the end of its thread, saved and uploaded.
    virtual void appendAndPersist(const ChatMessage &message) = 0;

    // --- threads
    virtual const QList<ChatSession> &threads() const = 0;
    // The assistant thread, put back first in the list when it is missing.
    virtual ChatSession assistantThread() = 0;
    // The thread of that channel whose recipient matches ignoring case, else a new delegation thread.
    virtual ChatSession createOrFindThread(const QString &recipient, const std::optional<QString> &handle,
                                           ThreadChannel channel)
        = 0;
    virtual void markThreadStatus(const QString &threadId, ThreadStatus status) = 0;
    virtual void attachExternalRef(const QString &threadId, const QString &ref, const std::optional<QString> &ts) = 0;
    // The "delivered" line of a sent draft, with the thread then waiting for a reply.
    virtual void insertSent(const QString &threadId, ThreadChannel channel, const QString &recipient) = 0;
    // Makes the thread current when it still exists, then sends `text` as an automatic user turn.
    virtual void resumeInThread(const std::optional<QString> &threadId, const QString &text) = 0;
    // Offers to continue in the project; the chat decides whether the offer is shown.
    virtual void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) = 0;
};

} // namespace quillstead
