#pragma once

#include "app/Main/Thread/ThreadPane.h"
#include "tests/support/ManualClock.h"
#include "tools/gallery/fixtures/ThreadFixtures.h"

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

// Messages of mixed heights over many days, without links (their cards would fetch pages).
inline QList<ChatMessage> mixedMessages(const QString &threadId, int count)
{
    return fixtures::longThread(threadId, count, false);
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
