/*
 * Turns the fields of a Gmail modify tag into a pending proposal, and an approved proposal into
 * the body of the modify call. parse checks the fields in turn and returns an error line at the
 * first that fails, so a proposal it yields targets either message ids or one thread. requestBody
 * later applies the same either/or to whatever payload it is given. The label functions only word
 * the result and the scope for display.
 */
#include "core/Actions/Plugins/GmailModifyPlan.h"

#include <QJsonArray>

namespace quillstead::GmailModifyPlan {

namespace {

using Action = GmailModifyProposalPayload::Action;

QString failure(const QString &reason)
{
    return TagFieldRules::errorLine(QStringLiteral("Gmail modify"), reason);
}

QString fallbackSummary(Action action, qsizetype idCount, bool isThread)
{
    // The thread test comes first because the id count is 0 for a thread; three ids read as "3
    // emails".
    const QString object = isThread ? QStringLiteral("conversation")
        : idCount == 1              ? QStringLiteral("1 email")
                                    : QString::number(idCount) + QStringLiteral(" emails");
    switch (action) {
    case Action::archive:
        return QStringLiteral("Archive ") + object;
    case Action::markRead:
        return QStringLiteral("Mark ") + object + QStringLiteral(" as read");
    case Action::markUnread:
        return QStringLiteral("Mark ") + object + QStringLiteral(" as unread");
    }
    return {};
}

} // namespace

QJsonObject RequestBody::jsonObject() const
{
    QJsonObject object{{QStringLiteral("action"), action}};
    // Presence decides, not content: a list that is set but empty is still written as an empty
    // array.
    if (message_ids)
        object.insert(QStringLiteral("message_ids"), QJsonArray::fromStringList(*message_ids));
    if (thread_id)
        object.insert(QStringLiteral("thread_id"), *thread_id);
    return object;
}

ParseResult parse(const TagFields &fields)
{
    // Lowercasing makes the match ignore case; the error below therefore quotes the lowercased
    // text.
    const QString actionText = TagFieldRules::trimmed(fields, QStringLiteral("action")).toLower();
    const std::optional<Action> action = fromRawValue<Action>(actionText);
    if (!action)
        return ParseResult::error(failure(QStringLiteral("action '") + actionText + QStringLiteral("' not supported")));

    // Only the comma separates ids; anything else inside a piece stays part of its id.
    QStringList ids;
    for (const QString &piece :
         fields.value(QStringLiteral("message_ids")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "a, ,b," gives the ids "a" and "b": the blank piece is dropped after trimming. Repeated
        // ids are kept and count toward the limit.
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    const QString thread = TagFieldRules::trimmed(fields, QStringLiteral("thread_id"));
    if (!ids.isEmpty() && !thread.isEmpty())
        return ParseResult::error(failure(QStringLiteral("pass message_ids OR thread_id, not both")));
    // 50 ids pass; 51 fail with "too many ids (51 > 50)".
    if (!ids.isEmpty() && ids.size() > maxIds)
        return ParseResult::error(failure(QStringLiteral("too many ids (%1 > %2)").arg(ids.size()).arg(maxIds)));
    if (ids.isEmpty() && thread.isEmpty())
        return ParseResult::error(failure(QStringLiteral("missing message_ids / thread_id")));

    QString summary = TagFieldRules::trimmed(fields, QStringLiteral("summary"));
    if (summary.isEmpty())
        summary = fallbackSummary(*action, ids.size(), !thread.isEmpty());
    // Past the checks above exactly one target is set, so the thread is absent whenever ids are
    // present.
    return ParseResult::proposal(
        GmailModifyProposalPayload(*action, ids, TagFieldRules::nonEmpty(thread), summary, ProposalStatus::pending));
}

RequestBody requestBody(const GmailModifyProposalPayload &payload)
{
    const QString action = rawValue(payload.action);
    // A thread id wins over message ids, so a payload holding both still sends one target. An
    // empty thread id counts as none.
    if (payload.threadId && !payload.threadId->isEmpty())
        return RequestBody{action, std::nullopt, payload.threadId};
    return RequestBody{action, payload.messageIds, std::nullopt};
}

QString appliedLabel(Action action, std::optional<qint64> count)
{
    // A count of 0 is still a count and gives "Archived 0"; only a missing one drops the number.
    switch (action) {
    case Action::archive:
        return count ? QStringLiteral("Archived %1").arg(*count) : QStringLiteral("Archived");
    case Action::markRead:
        return count ? QStringLiteral("Marked %1 read").arg(*count) : QStringLiteral("Marked read");
    case Action::markUnread:
        return count ? QStringLiteral("Marked %1 unread").arg(*count) : QStringLiteral("Marked unread");
    }
    return {};
}

QString scopeLabel(qint64 idCount, bool isThread)
{
    // The id count is ignored for a thread.
    if (isThread)
        return QStringLiteral("Entire conversation");
    if (idCount == 1)
        return QStringLiteral("1 message");
    return QString::number(idCount) + QStringLiteral(" messages");
}

} // namespace quillstead::GmailModifyPlan
