#pragma once

#include "app/Chat/InterceptionChat.h"

namespace quillstead {

class ChatMessageAccess;
class ChatProposals;

// The chat's side of action interception: what the interceptor reads of the chat, with its cards
// going through the proposal inserts. The chat view model owns it and hands it out through
// ChatViewModel::interceptionSide(); both references outlive it.
class ChatInterceptionSide final : public InterceptionChat
{
public:
    ChatInterceptionSide(ChatMessageAccess &chat, ChatProposals &proposals);

    QString assistantThreadId() const override;
    const QList<ChatMessage> &loadedMessages() const override;
    QString createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                 ThreadChannel channel) override;
    void appendAndPersist(const ChatMessage &message) override;
    void markThreadStatus(const QString &threadId, ThreadStatus status) override;
    std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) override;
    void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) override;
    void distillSaveSkillSuggestion(const QString &messageId) override;
    void touchSkill(const QString &name) override;

private:
    ChatMessageAccess &m_chat;
    ChatProposals &m_proposals;
};

} // namespace quillstead
