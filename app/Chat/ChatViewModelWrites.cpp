/*
 * Applies new and changed messages and threads to memory first, then to the local store, then to
 * sync, so a change stays usable while saving or uploading fails. The persist methods replace the
 * in-memory copy and stop if it is gone; otherwise they save the value and hand it to an upload
 * they do not wait for. Messages whose save fails for want of the chat key are remembered by id
 * and retried later. A new message also reorders the thread list and may shorten its thread in
 * memory.
 */
#include "app/Chat/ChatViewModel.h"

#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Chat/Store/SyncMerge.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <algorithm>
#include <utility>

namespace quillstead {

namespace {

// Two limits keep trimming rare: a thread of 400 messages is left alone, the 401st cuts it to 200,
// and the next cut comes 201 appended messages later.
constexpr qsizetype inMemoryCapTrigger = 400;
constexpr qsizetype inMemoryCapKeep = 200;

} // namespace

// MARK: - shared local-first writes

qsizetype ChatViewModel::messageIndex(const QString &messageId) const
{
    return m_threadStore.indexOf(messageId);
}

const ChatMessage *ChatViewModel::findMessage(const QString &messageId) const
{
    return m_threadStore.find(messageId);
}

qsizetype ChatViewModel::locateMessage(const QString &messageId, qsizetype &hint) const
{
    return m_threadStore.locate(messageId, hint);
}

// Returns -1 for an unknown thread. The index holds only until m_threads is reordered or replaced,
// so look it up again after setThreads.
qsizetype ChatViewModel::threadIndex(const QString &threadId) const
{
    for (qsizetype i = 0; i < m_threads.size(); ++i) {
        if (m_threads[i].id == threadId)
            return i;
    }
    return -1;
}

bool ChatViewModel::writeBackMessage(const ChatMessage &message)
{
    const qsizetype i = messageIndex(message.id);
    if (i < 0)
        return false;
    m_threadStore.replaceAt(i, message);
    return true;
}

void ChatViewModel::dropMessages(const QString &threadId, const QSet<QString> &ids)
{
    // Ids that are not in memory are still deleted from the store, because the two steps do not
    // depend on each other.
    for (const QString &id : ids)
        m_store->deleteMessage(threadId, id);
    removeMessages([&](const ChatMessage &message) { return ids.contains(message.id); });
}

void ChatViewModel::saveMessageLocally(const ChatMessage &message) const
{
    try {
        PerfTrace::measure("ChatStore.saveMessage", 5.0, [&] { m_store->saveMessageLater(message); });
        // Reached only when the save call did not throw, so a message leaves the waiting set only
        // after a successful call.
        m_waitingForTheKey.remove(message.id);
    } catch (const ChatCrypto::CryptoError &) {
        // No chat key yet (the keyring has not answered, or cannot keep it): the message stays in
        // memory and is saved once the keyring answers, even if nothing changes it again.
        m_waitingForTheKey.insert(message.id);
    } catch (const std::exception &) {
        // The message stays in memory; the next save of it tries again.
    }
}

void ChatViewModel::saveWhatWaitedForTheKey()
{
    if (m_waitingForTheKey.isEmpty())
        return;
    // Deleted meanwhile: not in the thread, so not saved.
    const QSet<QString> waiting = std::exchange(m_waitingForTheKey, {});
    // The member set was emptied above because a save that still lacks the key puts its id back.
    // What it holds after the loop is therefore just the messages still waiting.
    for (const ChatMessage &message : m_threadStore.all()) {
        if (waiting.contains(message.id))
            saveMessageLocally(message);
    }
    qCInfo(Log::chat, "saveWhatWaitedForTheKey: %lld of %lld messages still wait for the chat key",
           qlonglong(m_waitingForTheKey.size()), qlonglong(waiting.size()));
}

// Takes the service and the thread by value: the coroutine outlives the call that started it, and
// references could dangle after the first suspension. Failures end here in the log, as no caller
// awaits the result.
QCoro::Task<void> ChatViewModel::uploadThread(std::shared_ptr<ChatSyncService> sync, ChatSession thread)
{
    try {
        co_await sync->uploadSession(std::move(thread));
    } catch (const std::exception &error) {
        qCDebug(Log::chatSync, "upload of a thread failed: %s", error.what());
    }
}

void ChatViewModel::uploadMessageDetached(const ChatMessage &message)
{
    if (m_sync->isConfigured())
        m_messageUploads.enqueue(message);
}

// Returns false, with nothing saved or uploaded, when the message is no longer in memory, so a
// late update cannot bring back a removed one.
bool ChatViewModel::persistMessage(const ChatMessage &message)
{
    if (!writeBackMessage(message))
        return false;
    saveMessageLocally(message);
    uploadMessageDetached(message);
    return true;
}

// Saves the thread locally but does not upload it; callers that want it synced must do that
// themselves.
void ChatViewModel::prependThread(const ChatSession &thread)
{
    QList<ChatSession> threads = m_threads;
    threads.prepend(thread);
    setThreads(std::move(threads));
    saveThreadLocally(thread);
}

bool ChatViewModel::writeBackThread(const ChatSession &thread)
{
    const qsizetype i = threadIndex(thread.id);
    if (i < 0)
        return false;
    // Replaces the thread in place, so its position stays the same even if updatedAt changed;
    // appendAndPersist is what reorders.
    m_threads[i] = thread;
    Q_EMIT threadsChanged();
    return true;
}

void ChatViewModel::saveThreadLocally(const ChatSession &thread) const
{
    try {
        m_store->saveSessionLater(thread);
    } catch (const std::exception &) {
        // Kept in memory; saved again with its next change.
    }
}

void ChatViewModel::uploadThreadDetached(const ChatSession &thread)
{
    if (m_sync->isConfigured())
        detach(uploadThread(m_sync, thread), "ChatViewModel.uploadThread");
}

bool ChatViewModel::persistThread(const ChatSession &thread)
{
    if (!writeBackThread(thread))
        return false;
    saveThreadLocally(thread);
    uploadThreadDetached(thread);
    return true;
}

void ChatViewModel::saveCancelledTurns() const
{
    m_cancelledTurns.saveToDefaults(*m_defaults);
}

// MARK: - new messages

void ChatViewModel::appendAndPersist(const ChatMessage &message)
{
    m_threadStore.append(message);
    saveMessageLocally(message);

    // A message whose thread is not in the list is still saved and uploaded; only the thread's own
    // update is skipped.
    if (const qsizetype i = threadIndex(message.sessionId); i >= 0) {
        ChatSession thread = m_threads[i];
        thread.updatedAt = Clock::shared().now();
        QList<ChatSession> threads = m_threads;
        threads[i] = thread;
        setThreads(SyncMerge::ordered(threads));
        saveThreadLocally(thread);
        uploadThreadDetached(thread);
    }
    uploadMessageDetached(message);
    // Comes last, so the message has been passed to the store and the upload queue before trimming
    // can replace the list.
    trimInMemoryIfNeeded(message.sessionId);
}

void ChatViewModel::trimInMemoryIfNeeded(const QString &threadId)
{
    // These pointers refer into the thread store's list, so that list must not change until the
    // ids to keep have been copied out.
    QList<const ChatMessage *> ofThread;
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId == threadId)
            ofThread.append(&message);
    }
    if (ofThread.size() <= inMemoryCapTrigger)
        return;
    std::stable_sort(ofThread.begin(), ofThread.end(),
                     [](const ChatMessage *a, const ChatMessage *b) { return a->createdAt > b->createdAt; });
    QSet<QString> keep;
    // The early return above guarantees more than 400 entries, so the first 200 indexes exist.
    for (qsizetype i = 0; i < inMemoryCapKeep; ++i)
        keep.insert(ofThread[i]->id);
    QList<ChatMessage> trimmed;
    // With 450 messages in memory and 401 in this thread, 201 go and room for 249 is reserved.
    trimmed.reserve(m_threadStore.all().size() - (ofThread.size() - inMemoryCapKeep));
    for (const ChatMessage &message : m_threadStore.all()) {
        if (message.sessionId != threadId || keep.contains(message.id))
            trimmed.append(message);
    }
    setMessages(std::move(trimmed));
}

} // namespace quillstead
