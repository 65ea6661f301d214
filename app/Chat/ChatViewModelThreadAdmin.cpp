/*
 * Creates, edits and deletes threads. Most edits go through mutateThread, which changes a copy,
 * stamps its time and passes it to persistThread; attachExternalRef does without the stamp, so a
 * new reference does not count as activity. Deleting clears the local state first and then asks
 * the server in the background.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"

namespace quillstead {

// Matches on channel and on the recipient's name without regard to case, so "Anna" finds "anna" on
// the same channel but not on another. The handle is not compared and matters only for a new
// thread.
ChatSession ChatViewModel::createOrFindThread(const QString &recipient, const std::optional<QString> &handle,
                                              ThreadChannel channel)
{
    for (const ChatSession &thread : std::as_const(m_threads)) {
        if (thread.isAssistant() || thread.resolvedChannel() != channel || !thread.recipientName)
            continue;
        if (thread.recipientName->compare(recipient, Qt::CaseInsensitive) == 0)
            return thread;
    }
    const ChatSession created = ChatSession::delegation(recipient, handle, channel, std::nullopt);
    // Above the assistant thread until the next sort: the newest conversation shows first.
    prependThread(created);
    uploadThreadDetached(created);
    return created;
}

void ChatViewModel::insertSent(const QString &threadId, ThreadChannel channel, const QString &recipient)
{
    const SentPayload sent{channel, recipient, Clock::shared().now()};
    const std::optional<QByteArray> payload = ProposalPayloadKinds::encode(ChatPayload(sent));
    const QString body
        = QStringLiteral("Delivered to ") + recipient + QStringLiteral(" · ") + ChannelColor::name(channel);
    // The row is added before the status changes, because markThreadStatus sorts the threads
    // afterwards.
    appendAndPersist(
        ChatMessage::assistant(threadId, body, MessageKind::sent, payload, MessageStatus::sent, std::nullopt));
    markThreadStatus(threadId, ThreadStatus::awaitingReply);
}

// Returns false for an unknown id without calling change; otherwise the result is persistThread's.
bool ChatViewModel::mutateThread(const QString &threadId, const std::function<void(ChatSession &)> &change)
{
    const qsizetype i = threadIndex(threadId);
    if (i < 0)
        return false;
    ChatSession thread = m_threads[i];
    change(thread);
    // Set after change has run, so the edit can't override it. The new time also keeps a pull from
    // replacing the edit with an older server copy.
    thread.updatedAt = Clock::shared().now();
    return persistThread(thread);
}

void ChatViewModel::renameThread(const QString &threadId, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    mutateThread(threadId, [&](ChatSession &thread) {
        thread.title = trimmed;
        // A delegation thread is found again by its recipient's name, so the name follows the title.
        if (!thread.isAssistant() && !thread.isProject())
            thread.recipientName = trimmed;
    });
}

void ChatViewModel::setPinned(const QString &threadId, bool pinned)
{
    mutateThread(threadId, [&](ChatSession &thread) { thread.pinned = pinned; });
}

// Leaves the list order alone, unlike markThreadStatus, which sorts after a successful change.
void ChatViewModel::setThreadStatus(const QString &threadId, ThreadStatus status)
{
    mutateThread(threadId, [&](ChatSession &thread) { thread.status = status; });
}

void ChatViewModel::setNotificationMute(const QString &threadId, const std::optional<QDateTime> &mutedUntil)
{
    mutateThread(threadId, [&](ChatSession &thread) { thread.notificationMutedUntil = mutedUntil; });
}

void ChatViewModel::setNotificationSound(const QString &threadId, bool enabled)
{
    mutateThread(threadId, [&](ChatSession &thread) { thread.notificationSoundEnabled = enabled; });
}

void ChatViewModel::markThreadStatus(const QString &threadId, ThreadStatus status)
{
    if (mutateThread(threadId, [&](ChatSession &thread) { thread.status = status; }))
        sortThreads();
}

void ChatViewModel::attachExternalRef(const QString &threadId, const QString &ref, const std::optional<QString> &ts)
{
    const qsizetype i = threadIndex(threadId);
    // An unchanged reference ends here, before the seen timestamp is touched.
    if (i < 0 || m_threads[i].externalThreadRef == ref)
        return;
    ChatSession thread = m_threads[i];
    thread.externalThreadRef = ref;
    persistThread(thread);
    if (ts)
        SlackMirrorService::shared().setSeenTs(threadId, ref, *ts, std::nullopt);
}

void ChatViewModel::deleteThread(const QString &threadId)
{
    const qsizetype i = threadIndex(threadId);
    // The assistant thread can't be deleted, which is why it can serve as the fallback below.
    if (i < 0 || m_threads[i].isAssistant())
        return;
    QList<ChatSession> threads = m_threads;
    threads.removeAt(i);
    setThreads(std::move(threads));
    m_store->deleteSession(threadId);
    SlackMirrorService::shared().evict(threadId);
    removeMessages([&](const ChatMessage &message) { return message.sessionId == threadId; });
    // Runs after the thread has left the list, so the view does not stay on a deleted thread.
    if (m_currentThreadId == threadId)
        setCurrentThreadId(ChatSession::assistantId);
    // A failure is only logged: the server keeps the thread until a later delete reaches it.
    if (m_sync->isConfigured())
        detach(m_sync->deleteSession(threadId), "ChatViewModel.deleteThread");
}

} // namespace quillstead
