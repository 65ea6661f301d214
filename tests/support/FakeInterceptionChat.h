#pragma once

// An in-memory chat for interception tests: records every card inserted, in order, with ids
// "m1", "m2", …, and every project suggestion. Header-only.

#include "app/Services/ActionInterceptor/InterceptionChat.h"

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

    QString assistantThread = QStringLiteral("assistant");
    QList<Card> cards;
    QList<Suggestion> suggestions;

    QString assistantThreadId() const override { return assistantThread; }

    std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) override
    {
        const QString thread = threadId.isEmpty() ? assistantThread : threadId;
        const QString id = QStringLiteral("m%1").arg(cards.size() + 1);
        cards.append({thread, id, ProposalPayloadKinds::kind(payload), payload});
        return {thread, id};
    }

    void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) override
    {
        suggestions.append({projectId, fromThreadId});
    }
};

} // namespace quillstead::test
