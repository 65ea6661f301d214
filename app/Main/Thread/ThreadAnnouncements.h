#pragma once

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quillstead {

class Announcer;
class ChatViewModel;
class ChatMessage;

// What a screen reader hears of the open thread while the person waits: a reply once it has finished, a
// card once it has come. What the thread held when it opened, and the person's own messages, are not
// read again.
class ThreadAnnouncements final : public QObject
{
    Q_OBJECT

public:
    ThreadAnnouncements(ChatViewModel &chat, Announcer &announcer, QObject *parent = nullptr);

    // The sentence a message is announced with, or "" while it has nothing to say yet.
    static QString sentence(const ChatMessage &message);

private:
    void listen();
    void openThread();

    ChatViewModel &m_chat;
    Announcer &m_announcer;
    QString m_thread;
    QDateTime m_openedAt;
    QSet<QString> m_heard;
    QStringList m_said;
};

} // namespace quillstead
