/*
 * Keeps threads, cards and messages in plain lists that a test can fill and read directly.
 * insertCard writes a card twice under one id: to cards, where its payload can be checked, and to
 * messages, as the pending chat message that loadedMessages then serves. The status, suggestion
 * and skill calls only append to lists of their own and change no thread or message.
 */
#pragma once

// An in-memory chat for interception tests: records every card inserted and every message appended,
// in order, with ids "m1", "m2", …, every thread created, status set, project suggestion, skill
// touched and suggestion started. Header-only.

#include "app/Chat/InterceptionChat.h"

#include <QList>

namespace quillstead::test {

class FakeInterceptionChat final : public InterceptionChat
{
public:
    struct Card
    {
        QString threadId;
        QString messageId;
        MessageKind kind;
        ChatPayload payload;
    };
    struct Suggestion
    {
        QString projectId;
        QString fromThreadId;
        bool operator==(const Suggestion &) const = default;
    };
    struct Thread
    {
        QString id;
        QString recipient;
        ThreadChannel channel;
    };

    QString assistantThread = QStringLiteral("assistant");
    QList<Card> cards;
    QList<ChatMessage> messages; // everything appended, cards included
    QList<Thread> threads;
    // A history: marking a thread twice leaves two entries, the later one last.
    QList<std::pair<QString, ThreadStatus>> statuses;
    QList<Suggestion> suggestions;
    QStringList touchedSkills;
    QStringList distilled;

    QString assistantThreadId() const override { return assistantThread; }
    // Hands out the live list, with the messages of all threads mixed, so later appends show
    // through a reference already held.
    const QList<ChatMessage> &loadedMessages() const override { return messages; }

    QString createOrFindThreadId(const QString &recipient, const std::optional<QString> &,
                                 ThreadChannel channel) override
    {
        for (const Thread &thread : std::as_const(threads)) {
            // Ana and ana on one channel share thread-1, while ana on another channel gets
            // thread-2. A found thread keeps the spelling it was first given.
            if (thread.channel == channel && thread.recipient.compare(recipient, Qt::CaseInsensitive) == 0)
                return thread.id;
        }
        threads.append({QStringLiteral("thread-%1").arg(threads.size() + 1), recipient, channel});
        return threads.last().id;
    }

    void appendAndPersist(const ChatMessage &message) override { messages.append(message); }
    void markThreadStatus(const QString &threadId, ThreadStatus status) override
    {
        statuses.append({threadId, status});
    }

    std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) override
    {
        const QString thread = threadId.isEmpty() ? assistantThread : threadId;
        // Counted by cards, so appended messages, which keep their own ids, do not move it: after
        // one card and two appended messages, the next card is m2.
        const QString id = QStringLiteral("m%1").arg(cards.size() + 1);
        const MessageKind kind = ProposalPayloadKinds::kind(payload);
        cards.append({thread, id, kind, payload});
        ChatMessage message = ChatMessage::assistant(thread, QString(), kind, ProposalPayloadKinds::encode(payload),
                                                     MessageStatus::pending, std::nullopt);
        // Gives the message the card's id, so that the returned id finds both.
        message.id = id;
        messages.append(message);
        return {thread, id};
    }

    void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) override
    {
        suggestions.append({projectId, fromThreadId});
    }
    void distillSaveSkillSuggestion(const QString &messageId) override { distilled.append(messageId); }
    void touchSkill(const QString &name) override { touchedSkills.append(name); }
};

} // namespace quillstead::test
