#pragma once

// A one-off reminder the assistant proposes: a text, a time and the channel that delivers it.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct ReminderProposalPayload : AdoptsProposalStatusAndError<ReminderProposalPayload>
{
    // ISO 8601 with a UTC offset, kept as text; empty for an undated to-do on "apple_reminders".
    QString whenIso;
    QString message;
    // "apple_reminders", "push", "calendar" or "imessage" as the builder writes it; held as given.
    QString channel;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;

    ReminderProposalPayload() = default;
    ReminderProposalPayload(QString whenIso, QString message, QString channel, ProposalStatus status,
                            std::optional<QString> errorMessage = std::nullopt);

    static ReminderProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ReminderProposalPayload &) const = default;
};

} // namespace quillstead
