#pragma once

// The rules behind the Linear issue tag, which a backend tool returns ready-made with the team,
// assignee and workspace resolved.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quillstead::LinearIssuePlan {

using ParseResult = PlanParseResult<LinearIssueProposalPayload>;

// The body of the create call; the payload's display fields are not sent.
struct RequestBody
{
    QString team_id;
    QString title;
    std::optional<QString> description;
    std::optional<qint64> priority;
    std::optional<QString> assignee_id;
    // The connection key, not the workspace's display name.
    std::optional<QString> account;

    QJsonObject jsonObject() const;
    bool operator==(const RequestBody &) const = default;
};

struct CreatedIssue
{
    std::optional<QString> identifier;
    std::optional<QString> url;
    bool operator==(const CreatedIssue &) const = default;
};

inline const QString endpointPath = QStringLiteral("/integrations/linear/create-issue");
inline constexpr int maxTitleLength = 255;

ParseResult parse(const TagFields &fields);
QString priorityLabel(qint64 priority);
RequestBody requestBody(const LinearIssueProposalPayload &payload);
// Never fails: an unreadable answer has neither field.
CreatedIssue parseCreated(const QByteArray &body);
QString appliedLabel(const std::optional<QString> &identifier);
// Team, then the priority unless it is 0, then the assignee, joined with " · ".
QString scopeLabel(const LinearIssueProposalPayload &payload);

} // namespace quillstead::LinearIssuePlan
