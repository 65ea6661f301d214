/*
 * Turns a Gmail change proposal into JSON and back, and gives its action a label for display.
 * decode fills a default-constructed value key by key and encode writes the same keys, so the two
 * have to change together. Neither checks that message ids and a thread id exclude each other.
 */
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"

namespace quillstead {

QString label(GmailModifyProposalPayload::Action action)
{
    using Action = GmailModifyProposalPayload::Action;
    switch (action) {
    case Action::archive:
        return QStringLiteral("Archive");
    case Action::markRead:
        return QStringLiteral("Mark as read");
    case Action::markUnread:
        return QStringLiteral("Mark as unread");
    }
    // Reached only by a value outside the three enumerators. With no default case above, a
    // compiler can warn when a new action has no label.
    return QString();
}

GmailModifyProposalPayload::GmailModifyProposalPayload(Action action, QStringList messageIds,
                                                       std::optional<QString> threadId, QString summary,
                                                       ProposalStatus status, std::optional<QString> errorMessage,
                                                       std::optional<qint64> modifiedCount)
    : action(action)
    , messageIds(std::move(messageIds))
    , threadId(std::move(threadId))
    , summary(std::move(summary))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , modifiedCount(modifiedCount)
{
}

GmailModifyProposalPayload GmailModifyProposalPayload::decode(const JsonReader &in)
{
    GmailModifyProposalPayload v;
    v.action = in.required<Action>(u"action");
    // The key is required in both forms: encode writes the list even when it is empty, as it is
    // for a whole thread.
    v.messageIds = in.required<QList<QString>>(u"messageIds");
    v.threadId = in.optional<QString>(u"threadId");
    v.summary = in.required<QString>(u"summary");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.modifiedCount = in.optional<qint64>(u"modifiedCount");
    return v;
}

void GmailModifyProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"action", action);
    out.put(u"messageIds", messageIds);
    out.putIfPresent(u"threadId", threadId);
    out.put(u"summary", summary);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"modifiedCount", modifiedCount);
}

} // namespace quillstead
