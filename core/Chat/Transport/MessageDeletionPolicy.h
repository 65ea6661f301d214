#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace quillstead {

class ChatMessage;

// Which messages the user may delete.
namespace MessageDeletionPolicy {

// Defined in the source file: an inline constant is initialised at start by every file that includes this.
// A message without a kind counts as text; drafts, proposals and cards of every other kind stay.
extern const QSet<MessageKind> deletableKinds;

// Not a reply still streaming (or any other unsettled message that is not the user's), nothing in
// the catch-up thread, and only the deletable kinds.
bool canDelete(const ChatMessage &message);

} // namespace MessageDeletionPolicy

// How the server answered a delete: success and "no longer there" both leave the message deleted.
class ServerDeleteOutcome
{
public:
    enum Case { deleted, alreadyGone, failed };

    constexpr ServerDeleteOutcome(Case value)
        : m_case(value)
    {
    }
    // httpStatus is nothing when the request produced no HTTP answer.
    static ServerDeleteOutcome fromHttpStatus(std::optional<int> httpStatus);

    constexpr Case value() const { return m_case; }
    constexpr bool restoresRow() const { return m_case == failed; }
    friend constexpr bool operator==(ServerDeleteOutcome, ServerDeleteOutcome) = default;

private:
    Case m_case;
};

// The ids whose server delete is under way, so a pull running meanwhile does not bring them back.
// Kept by the chat on the main thread and not saved.
class MessageDeletionTracker
{
public:
    void begin(const QString &id) { m_pending.insert(id); }
    void end(const QString &id) { m_pending.remove(id); }
    bool isPending(const QString &id) const { return m_pending.contains(id); }

    bool admits(const QString &id, const QSet<QString> &deletedIds) const;
    // The ids of the thread's messages that the server reports deleted; other threads are never named.
    static QSet<QString> removals(const QList<ChatMessage> &messages, const QString &threadId,
                                  const QSet<QString> &deletedIds);

private:
    QSet<QString> m_pending;
};

} // namespace quillstead
