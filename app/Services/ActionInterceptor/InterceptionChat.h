#pragma once

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QString>
#include <utility>

namespace quillstead {

// The members of the chat that interception inserts into, and nothing more. The chat view model
// serves it; tests use an in-memory fake. Main thread; no member suspends or fails.
class InterceptionChat
{
public:
    virtual ~InterceptionChat() = default;

    virtual QString assistantThreadId() const = 0;
    // Appends and persists a pending assistant card of the payload's kind in the thread (the
    // assistant thread when the id is empty); the thread id used and the new message id.
    virtual std::pair<QString, QString> insertCard(const QString &threadId, const ChatPayload &payload) = 0;
    // Offers to continue in the project; the chat decides whether the offer is shown.
    virtual void presentProjectSuggestion(const QString &projectId, const QString &fromThreadId) = 0;
};

} // namespace quillstead
