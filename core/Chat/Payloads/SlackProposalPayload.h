#pragma once

// One Slack message the assistant proposes; posted only after the user approves it.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct SlackProposalPayload : AdoptsProposalStatusAndError<SlackProposalPayload>
{
    // A Slack user id, or a channel written with a leading "#".
    QString target;
    QString displayName;
    QString body;
    std::optional<QString> threadTs;
    std::optional<QString> context;
    std::optional<QString> replyPreview;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // The last try's request went out and its answer never came: it may have been done, and the card
    // says where to look and offers to try again.
    std::optional<bool> answerLost;
    std::optional<TaskMeta> taskMeta;
    // Absent: the backend's default Slack connection.
    std::optional<QString> account;

    SlackProposalPayload() = default;
    SlackProposalPayload(QString target, QString displayName, QString body, std::optional<QString> threadTs,
                         std::optional<QString> context, std::optional<QString> replyPreview, ProposalStatus status,
                         std::optional<QString> errorMessage = std::nullopt,
                         std::optional<TaskMeta> taskMeta = std::nullopt,
                         std::optional<QString> account = std::nullopt);

    static SlackProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const SlackProposalPayload &) const = default;
};

} // namespace quillstead
