/*
 * Finds the pending cards in a chat thread that a new scheduled-job card replaces, and tells
 * whether a card was replaced. It only reads: supersededIds returns message ids, and changing
 * those cards is left to the caller.
 */
#include "core/Actions/ActionTags/CronProposalSupersede.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

namespace quillstead::CronProposalSupersede {

namespace {

QString normalized(const QString &name)
{
    return name.simplified().toLower();
}

} // namespace

bool isSameHelper(const QString &nameA, const std::optional<QString> &targetA, const QString &nameB,
                  const std::optional<QString> &targetB)
{
    const QString a = targetA.value_or(QString()).trimmed();
    const QString b = targetB.value_or(QString()).trimmed();
    // One id alone can't decide, so a card with a target id and one without are still compared by
    // name.
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return normalized(nameA) == normalized(nameB);
}

QStringList supersededIds(const QList<ChatMessage> &messages, const QString &sessionId,
                          const CronProposalPayload &incoming)
{
    QStringList ids;
    for (const ChatMessage &message : messages) {
        if (message.resolvedKind() != MessageKind::cronProposal || message.sessionId != sessionId || !message.payload)
            continue;
        // A payload that doesn't decode gives none here, and its message is passed over.
        const std::optional<CronProposalPayload> card
            = ProposalPayloadKinds::decodeAs<CronProposalPayload>(*message.payload);
        if (card && card->status == ProposalStatus::pending
            && isSameHelper(card->name, card->targetJobId, incoming.name, incoming.targetJobId))
            ids.append(message.id);
    }
    return ids;
}

bool isSuperseded(const CronProposalPayload &payload)
{
    // Both parts are needed: a rejected card without supersededBy was not replaced by another.
    return payload.status == ProposalStatus::rejected && payload.supersededBy.has_value();
}

} // namespace quillstead::CronProposalSupersede
