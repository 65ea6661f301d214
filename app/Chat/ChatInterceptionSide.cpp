// The chat's side of action interception: what the interceptor reads; its cards go through the
// proposal inserts (ChatProposals.cpp).

#include "app/Chat/ChatInterceptionSide.h"

#include "app/Chat/ChatMessageAccess.h"
#include "app/Chat/ChatProposals.h"
#include "core/Actions/Skills/SkillsServices.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

ChatInterceptionSide::ChatInterceptionSide(ChatMessageAccess &chat, ChatProposals &proposals)
    : m_chat(chat)
    , m_proposals(proposals)
{
}

QString ChatInterceptionSide::assistantThreadId() const
{
    // A constant, so no thread is looked up or put back by asking for it.
    return ChatSession::assistantId;
}

const QList<ChatMessage> &ChatInterceptionSide::loadedMessages() const
{
    // The chat's own list by reference, not a snapshot: do not hold on to its elements across a
    // call that changes messages.
    return m_chat.loadedMessages();
}

QString ChatInterceptionSide::createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                                   ThreadChannel channel)
{
    // This may add a thread to the chat, so it is not a pure lookup. Only the id is passed on.
    return m_chat.createOrFindThread(recipient, handle, channel).id;
}

void ChatInterceptionSide::appendAndPersist(const ChatMessage &message)
{
    m_chat.appendAndPersist(message);
}

void ChatInterceptionSide::markThreadStatus(const QString &threadId, ThreadStatus status)
{
    m_chat.markThreadStatus(threadId, status);
}

std::pair<QString, QString> ChatInterceptionSide::insertCard(const QString &threadId, const ChatPayload &payload)
{
    // The pair is thread id, then message id. An email or Slack card lands in its recipient's
    // thread, so the first may differ from `threadId`.
    return m_proposals.insertCard(threadId, payload);
}

void ChatInterceptionSide::presentProjectSuggestion(const QString &projectId, const QString &fromThreadId)
{
    m_chat.presentProjectSuggestion(projectId, fromThreadId);
}

void ChatInterceptionSide::distillSaveSkillSuggestion(const QString &messageId)
{
    m_proposals.distillSaveSkillSuggestion(messageId);
}

void ChatInterceptionSide::touchSkill(const QString &name)
{
    // Looked up on each call because there may be no store; the touch is then dropped.
    if (SkillsStore *store = SharedInstance<SkillsStore>::find())
        store->touch(name);
}

} // namespace quillstead
