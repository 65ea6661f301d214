#pragma once

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace quillstead {

// The members of the chat that interception reads and inserts into, and nothing more. The chat view
// model's interception side (ChatInterceptionSide) serves it; tests use an in-memory fake. Main
// thread; no member suspends or fails.
class InterceptionChat
{
public:
    virtual ~InterceptionChat() = default;

    virtual QString assistantThreadId() const = 0;
    // Every loaded message of the account, all threads.
    virtual const QList<ChatMessage> &loadedMessages() const = 0;
    // The id of the thread of that channel whose recipient matches ignoring case, else of a new
    // delegation thread for them.
    virtual QString createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                         ThreadChannel channel)
        = 0;
    virtual void appendAndPersist(const ChatMessage &message) = 0;
    virtual void markThreadStatus(const QString &threadId, ThreadStatus status) = 0;
    // Appends and persists a card of the payload's kind in the thread (the assistant thread when the
    // id is empty; an e-mail or Slack card in the recipient's thread); the thread id used and the new
    // message id.
    virtual std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) = 0;
    // Offers to continue in the project; the chat decides whether the offer is shown.
    virtual void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) = 0;
    // Starts filling a save-skill offer's suggestion; nobody waits for it.
    virtual void distillSaveSkillSuggestion(const QString &messageId) = 0;
    // Records that the reply applied the saved skill of that name (no skill of that name: nothing).
    virtual void touchSkill(const QString &name) = 0;
};

} // namespace quillstead
