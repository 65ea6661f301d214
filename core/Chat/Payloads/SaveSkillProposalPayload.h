#pragma once

// The assistant's offer to keep what it just did as a reusable skill, or to change an existing one
// (targetSkillId set).

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

struct SaveSkillProposalPayload : AdoptsProposalStatusAndError<SaveSkillProposalPayload>
{
    QString reason;
    QString sourceSessionId;
    // The session's latest message when the offer was made; always absent for an edit.
    std::optional<QString> anchorMessageId;
    // name, description (when to use), instructions and triggers are empty until a suggestion loads.
    QString name;
    QString description;
    QString instructions;
    QStringList triggers;
    bool suggestionLoaded = false;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    std::optional<QString> savedSkillId;
    // The existing skill to update; absent for a new skill.
    std::optional<QString> targetSkillId;

    SaveSkillProposalPayload() = default;
    SaveSkillProposalPayload(QString reason, QString sourceSessionId, std::optional<QString> anchorMessageId,
                             QString name, QString description, QString instructions, QStringList triggers,
                             bool suggestionLoaded, ProposalStatus status, std::optional<QString> errorMessage,
                             std::optional<QString> savedSkillId, std::optional<QString> targetSkillId);

    static SaveSkillProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const SaveSkillProposalPayload &) const = default;
};

} // namespace quillstead
