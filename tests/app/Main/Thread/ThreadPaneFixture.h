#pragma once

#include "app/Main/Thread/ThreadPane.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>

namespace quillstead::test {

inline ChatSession paneThread(const QString &id, std::optional<ThreadChannel> channel = ThreadChannel::slack)
{
    ChatSession thread;
    thread.id = id;
    thread.title = id;
    thread.channel = channel;
    return thread;
}

// A message on an old day (one divider for all of them), `minute` minutes after noon.
inline ChatMessage paneMessage(const QString &id, const QString &threadId, int minute,
                               MessageRole role = MessageRole::user, const QString &body = QStringLiteral("hello"),
                               MessageStatus status = MessageStatus::sent)
{
    return ChatMessage(id, threadId, role, body, status,
                       QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC).addSecs(minute * 60));
}

inline QList<ChatMessage> paneMessages(const QString &threadId, int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages << paneMessage(QStringLiteral("%1-m%2").arg(threadId).arg(i), threadId, i % 600,
                                i % 2 ? MessageRole::assistant : MessageRole::user);
    return messages;
}

// Messages of mixed heights over many days (a divider every few): one-line questions, replies of one
// to four paragraphs, some with a list, and now and then a card.
inline QList<ChatMessage> mixedMessages(const QString &threadId, int count)
{
    QList<ChatMessage> messages;
    const QDateTime start(QDate(2025, 6, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        QString body = user ? QStringLiteral("Can you check item %1?").arg(i) : QString();
        for (int paragraph = 0; !user && paragraph <= (i / 2) % 4; ++paragraph)
            body += QStringLiteral("Item %1 stands like this: the draft is in the shared folder, the budget waits on "
                                   "Ana and the review moved to Thursday.\n\n")
                        .arg(i);
        if (!user && i % 3 == 1)
            body += QStringLiteral("- the first point\n- the second point\n- the third point");
        ChatMessage message(QStringLiteral("%1-m%2").arg(threadId).arg(i), threadId,
                            user ? MessageRole::user : MessageRole::assistant, body, MessageStatus::sent,
                            start.addSecs(qint64(i) * 5 * 3600));
        if (!user && i % 41 == 1) {
            message.kind = MessageKind::calendarProposal;
            message.payload = QByteArray(R"({"status":"pending"})");
        }
        messages << message;
    }
    return messages;
}

// A pane 1000 wide on a manual clock.
struct PaneFixture
{
    PaneFixture()
    {
        pane.resize(1000, 800);
        pane.show();
    }

    // Moves the clock and lets the resumed passes run.
    void advance(int ms)
    {
        clock.clock.advance(std::chrono::milliseconds(ms));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ScopedManualClock clock;
    ThreadPane pane;
};

} // namespace quillstead::test
