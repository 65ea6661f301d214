/*
 * Builds a proposed Slack message and carries it to and from JSON. decode and encode mirror each
 * other field by field under the same key strings, so a field added to one must be added to the
 * other or it is lost on a round trip. Target, display name, body and status are mandatory on both
 * sides; the rest are optionals that may stay absent.
 */
#include "core/Chat/Payloads/SlackProposalPayload.h"

namespace quillstead {

// Takes no answerLost, so a payload built here has it absent until the field is assigned directly.
SlackProposalPayload::SlackProposalPayload(QString target, QString displayName, QString body,
                                           std::optional<QString> threadTs, std::optional<QString> context,
                                           std::optional<QString> replyPreview, ProposalStatus status,
                                           std::optional<QString> errorMessage, std::optional<TaskMeta> taskMeta,
                                           std::optional<QString> account)
    : target(std::move(target))
    , displayName(std::move(displayName))
    , body(std::move(body))
    , threadTs(std::move(threadTs))
    , context(std::move(context))
    , replyPreview(std::move(replyPreview))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , taskMeta(std::move(taskMeta))
    , account(std::move(account))
{
}

SlackProposalPayload SlackProposalPayload::decode(const JsonReader &in)
{
    SlackProposalPayload v;
    v.target = in.required<QString>(u"target");
    v.displayName = in.required<QString>(u"displayName");
    v.body = in.required<QString>(u"body");
    v.threadTs = in.optional<QString>(u"threadTs");
    v.context = in.optional<QString>(u"context");
    v.replyPreview = in.optional<QString>(u"replyPreview");
    // Read as required although the member has a default: pending serves payloads made in code,
    // and is not chosen here for a document without a status.
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.answerLost = in.optional<bool>(u"answerLost");
    v.taskMeta = in.optional<TaskMeta>(u"taskMeta");
    v.account = in.optional<QString>(u"account");
    return v;
}

void SlackProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"target", target);
    out.put(u"displayName", displayName);
    out.put(u"body", body);
    out.putIfPresent(u"threadTs", threadTs);
    out.putIfPresent(u"context", context);
    out.putIfPresent(u"replyPreview", replyPreview);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"taskMeta", taskMeta);
    out.putIfPresent(u"account", account);
}

} // namespace quillstead
