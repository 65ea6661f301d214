#pragma once

// A new Linear issue the assistant proposes; nothing reaches Linear until the user approves it.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct LinearIssueProposalPayload : AdoptsProposalStatusAndError<LinearIssueProposalPayload>
{
    // Key of the workspace connection to use (16 lower-case hex digits).
    std::optional<QString> accountKey;
    // Workspace display name; never sent.
    std::optional<QString> account;
    QString teamId;
    // Team display name; the team id when the tag gave none.
    QString team;
    QString title;
    std::optional<QString> description;
    // 0 to 4 as the builder accepts them.
    std::optional<qint64> priority;
    // Present whenever priority is (from the builder).
    std::optional<QString> priorityLabel;
    std::optional<QString> assigneeId;
    std::optional<QString> assignee;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    // The created issue, set after a successful apply.
    std::optional<QString> issueIdentifier;
    std::optional<QString> issueUrl;

    LinearIssueProposalPayload() = default;
    LinearIssueProposalPayload(std::optional<QString> accountKey, std::optional<QString> account, QString teamId,
                               QString team, QString title, std::optional<QString> description,
                               std::optional<qint64> priority, std::optional<QString> priorityLabel,
                               std::optional<QString> assigneeId, std::optional<QString> assignee,
                               ProposalStatus status, std::optional<QString> errorMessage = std::nullopt,
                               std::optional<QString> issueIdentifier = std::nullopt,
                               std::optional<QString> issueUrl = std::nullopt);

    static LinearIssueProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const LinearIssueProposalPayload &) const = default;
};

} // namespace quillstead
