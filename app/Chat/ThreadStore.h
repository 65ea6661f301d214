#pragma once

#include "core/Chat/Model/ChatModels.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace quillstead {

// The loaded messages of every thread of the account, and the one way they change. Each change tells
// the threads it touched (a message's own thread and those it is mirrored into), so that a view of one
// thread wakes for its own messages only, and a thread's list stays cached until one of them changes.
// Main thread only.
class ThreadStore final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Every loaded message, all threads, in the order they were loaded and added.
    const QList<ChatMessage> &all() const { return m_messages; }
    // Moves on with every change: an equal number means an unchanged list.
    quint64 revision() const { return m_revision; }
    // Index of the message with that id, or -1.
    qsizetype indexOf(const QString &messageId) const;
    // Where the message with that id stands, trying `hint` first; -1 when it is gone.
    qsizetype locate(const QString &messageId, qsizetype &hint) const;
    const ChatMessage *find(const QString &messageId) const;
    // A thread's messages and those mirrored into it, earliest first.
    QList<ChatMessage> ofThread(const QString &threadId) const;

    void replaceAll(QList<ChatMessage> messages);
    void append(const ChatMessage &message);
    void append(const QList<ChatMessage> &messages);
    // The message at `index` becomes `message` (its threads before and after are told).
    void replaceAt(qsizetype index, ChatMessage message);
    // Changes the message with that id in place; false, and nothing told, when it is gone.
    bool update(const QString &messageId, const std::function<void(ChatMessage &)> &change);
    // Drops the messages that match; only their threads are told, and nothing when none matched.
    void removeIf(const std::function<bool(const ChatMessage &)> &drop);

    // The body of a reply being streamed, to be written in place many times a batch: its thread's
    // list is dropped now and the thread told at the next announceStreamed(). Valid until the next
    // change of the list.
    QString &streamedBody(qsizetype index);
    // Tells the threads whose streamed text changed since the last call.
    void announceStreamed();

Q_SIGNALS:
    // One of the thread's own or mirrored messages came, went or changed.
    void threadChanged(const QString &threadId);
    // After every change but the growing text of a streamed reply, which its thread alone hears of.
    void changed();

private:
    static void addThreadsOf(const ChatMessage &message, QSet<QString> &threads);
    static QSet<QString> threadsOf(const QList<ChatMessage> &messages);
    void forget(const QSet<QString> &threads);
    void tell(const QSet<QString> &threads);

    QList<ChatMessage> m_messages;
    quint64 m_revision = 0;
    mutable QHash<QString, QList<ChatMessage>> m_byThread;
    QSet<QString> m_streamedUnannounced;
    // The index last streamed into, while its threads' lists stay dropped and waiting to be told
    // (-1: none).
    mutable qsizetype m_streamedSettled = -1;
};

} // namespace quillstead
