/*
 * Builds a Linear issue proposal and carries it to JSON and back. decode and encode share one set
 * of keys and list them in the same order, so a new field needs a line in each. The fields
 * describing the created issue travel with the proposal itself, which lets one stored payload show
 * the card both before and after the issue exists.
 */
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

namespace quillstead {

// Many neighbouring parameters have the same type, teamId and team or assigneeId and assignee for
// example, so a swapped pair compiles unnoticed. answerLost can't be passed and starts unset.
LinearIssueProposalPayload::LinearIssueProposalPayload(
    std::optional<QString> accountKey, std::optional<QString> account, QString teamId, QString team, QString title,
    std::optional<QString> description, std::optional<qint64> priority, std::optional<QString> priorityLabel,
    std::optional<QString> assigneeId, std::optional<QString> assignee, ProposalStatus status,
    std::optional<QString> errorMessage, std::optional<QString> issueIdentifier, std::optional<QString> issueUrl)
    : accountKey(std::move(accountKey))
    , account(std::move(account))
    , teamId(std::move(teamId))
    , team(std::move(team))
    , title(std::move(title))
    , description(std::move(description))
    , priority(priority)
    , priorityLabel(std::move(priorityLabel))
    , assigneeId(std::move(assigneeId))
    , assignee(std::move(assignee))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , issueIdentifier(std::move(issueIdentifier))
    , issueUrl(std::move(issueUrl))
{
}

LinearIssueProposalPayload LinearIssueProposalPayload::decode(const JsonReader &in)
{
    LinearIssueProposalPayload v;
    v.accountKey = in.optional<QString>(u"accountKey");
    v.account = in.optional<QString>(u"account");
    v.teamId = in.required<QString>(u"teamId");
    v.team = in.required<QString>(u"team");
    v.title = in.required<QString>(u"title");
    v.description = in.optional<QString>(u"description");
    // Taken as it comes, without a check against the range the builder keeps to.
    v.priority = in.optional<qint64>(u"priority");
    v.priorityLabel = in.optional<QString>(u"priorityLabel");
    v.assigneeId = in.optional<QString>(u"assigneeId");
    v.assignee = in.optional<QString>(u"assignee");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.answerLost = in.optional<bool>(u"answerLost");
    v.issueIdentifier = in.optional<QString>(u"issueIdentifier");
    v.issueUrl = in.optional<QString>(u"issueUrl");
    return v;
}

void LinearIssueProposalPayload::encode(JsonWriter &out) const
{
    out.putIfPresent(u"accountKey", accountKey);
    // The display name is stored along with the key, so the card can still show it after a reload.
    out.putIfPresent(u"account", account);
    out.put(u"teamId", teamId);
    out.put(u"team", team);
    out.put(u"title", title);
    out.putIfPresent(u"description", description);
    // Presence is what counts, not the number: a priority of 0 is a set value and is written,
    // while an unset one leaves the key out.
    out.putIfPresent(u"priority", priority);
    out.putIfPresent(u"priorityLabel", priorityLabel);
    out.putIfPresent(u"assigneeId", assigneeId);
    out.putIfPresent(u"assignee", assignee);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"issueIdentifier", issueIdentifier);
    out.putIfPresent(u"issueUrl", issueUrl);
}

} // namespace quillstead
