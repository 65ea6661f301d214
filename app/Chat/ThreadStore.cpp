/*
 * Keeps one flat message list and derives the per-thread lists from it on demand. A change
 * collects the affected thread ids, edits the list, drops those threads' cached lists and only
 * then emits, so a slot that calls ofThread() gets fresh content. Streamed text takes a cheaper
 * path: streamedBody() hands out the body for writing and remembers its threads, and
 * announceStreamed() emits for them once per batch.
 */
#include "app/Chat/ThreadStore.h"

#include <algorithm>
#include <utility>

namespace quillstead {

qsizetype ThreadStore::indexOf(const QString &messageId) const
{
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages[i].id == messageId)
            return i;
    }
    return -1;
}

qsizetype ThreadStore::locate(const QString &messageId, qsizetype &hint) const
{
    // The hint is only a guess, since removals shift indexes; it counts when the id at that place
    // still matches. Otherwise a full scan corrects it for the next call.
    if (hint >= 0 && hint < m_messages.size() && m_messages[hint].id == messageId)
        return hint;
    hint = indexOf(messageId);
    return hint;
}

const ChatMessage *ThreadStore::find(const QString &messageId) const
{
    const qsizetype i = indexOf(messageId);
    // Points into m_messages, so it must not be kept across a change of the list.
    return i < 0 ? nullptr : &m_messages[i];
}

QList<ChatMessage> ThreadStore::ofThread(const QString &threadId) const
{
    if (const auto cached = m_byThread.constFind(threadId); cached != m_byThread.cend())
        return *cached;
    QList<ChatMessage> shown;
    for (const ChatMessage &message : m_messages) {
        if (message.sessionId == threadId || (message.mirrorThreadIds && message.mirrorThreadIds->contains(threadId)))
            shown.append(message);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt < b.createdAt; });
    m_byThread.insert(threadId, shown);
    // A thread has a cached list again, so the next streamedBody() must drop it even for the same
    // index; otherwise readers would keep getting the old text.
    m_streamedSettled = -1;
    return shown;
}

void ThreadStore::replaceAll(QList<ChatMessage> messages)
{
    // Taken before the move, because threads that appear in the old list alone must also hear that
    // their messages went.
    QSet<QString> threads = threadsOf(m_messages);
    threads.unite(threadsOf(messages));
    m_messages = std::move(messages);
    // Nothing streamed before survives a new list: its threads are told now.
    m_streamedUnannounced.clear();
    m_byThread.clear();
    tell(threads);
}

void ThreadStore::append(const ChatMessage &message)
{
    QSet<QString> threads;
    addThreadsOf(message, threads);
    m_messages.append(message);
    forget(threads);
    tell(threads);
}

void ThreadStore::append(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return;
    const QSet<QString> threads = threadsOf(messages);
    m_messages.append(messages);
    forget(threads);
    tell(threads);
}

void ThreadStore::replaceAt(qsizetype index, ChatMessage message)
{
    QSet<QString> threads;
    addThreadsOf(m_messages[index], threads);
    addThreadsOf(message, threads);
    m_messages[index] = std::move(message);
    forget(threads);
    tell(threads);
}

bool ThreadStore::update(const QString &messageId, const std::function<void(ChatMessage &)> &change)
{
    const qsizetype i = indexOf(messageId);
    if (i < 0)
        return false;
    // Working on a copy leaves the old message in the list, so replaceAt() can also tell a thread
    // the message leaves: mirrors {a, b} changed to {b, c} tell a, b and c.
    ChatMessage changed = m_messages[i];
    change(changed);
    replaceAt(i, std::move(changed));
    return true;
}

void ThreadStore::removeIf(const std::function<bool(const ChatMessage &)> &drop)
{
    QSet<QString> threads;
    const qsizetype removed = m_messages.removeIf([&](const ChatMessage &message) {
        if (!drop(message))
            return false;
        addThreadsOf(message, threads);
        return true;
    });
    if (removed == 0)
        return;
    forget(threads);
    tell(threads);
}

QString &ThreadStore::streamedBody(qsizetype index)
{
    ChatMessage &message = m_messages[index];
    ++m_revision;
    // Called for every delta: while nothing was cached or announced since the last one, the
    // message's threads are already dropped and waiting to be told.
    if (m_streamedSettled != index) {
        QSet<QString> threads;
        addThreadsOf(message, threads);
        forget(threads);
        m_streamedUnannounced.unite(threads);
        m_streamedSettled = index;
    }
    return message.body;
}

void ThreadStore::announceStreamed()
{
    // Makes the next delta register its threads again, even at the same index.
    m_streamedSettled = -1;
    // Emptied before emitting, so that text streamed from within a slot is gathered for the next
    // call.
    const QSet<QString> threads = std::exchange(m_streamedUnannounced, {});
    for (const QString &thread : threads)
        Q_EMIT threadChanged(thread);
}

void ThreadStore::addThreadsOf(const ChatMessage &message, QSet<QString> &threads)
{
    threads.insert(message.sessionId);
    if (message.mirrorThreadIds) {
        for (const QString &mirror : *message.mirrorThreadIds)
            threads.insert(mirror);
    }
}

QSet<QString> ThreadStore::threadsOf(const QList<ChatMessage> &messages)
{
    QSet<QString> threads;
    for (const ChatMessage &message : messages)
        addThreadsOf(message, threads);
    return threads;
}

void ThreadStore::forget(const QSet<QString> &threads)
{
    for (const QString &thread : threads)
        m_byThread.remove(thread);
}

void ThreadStore::tell(const QSet<QString> &threads)
{
    ++m_revision;
    // Indexes may have shifted, so the settled one no longer identifies a message.
    m_streamedSettled = -1;
    // A thread told now needs no second word for its streamed text.
    for (const QString &thread : threads) {
        m_streamedUnannounced.remove(thread);
        Q_EMIT threadChanged(thread);
    }
    Q_EMIT changed();
}

} // namespace quillstead
