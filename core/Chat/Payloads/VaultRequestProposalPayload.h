#pragma once

// A request for a site login, raised when a login wall blocks one of the assistant's browser
// errands. The password itself never enters the payload.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <optional>

namespace quillstead {

struct VaultRequestProposalPayload : AdoptsProposalStatusAndError<VaultRequestProposalPayload>
{
    // A normalised host name.
    QString site;
    // Never an empty string, only absent (so the builder keeps it).
    std::optional<QString> reason;
    std::optional<QString> suggestedUsername;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;

    VaultRequestProposalPayload() = default;
    VaultRequestProposalPayload(QString site, std::optional<QString> reason, std::optional<QString> suggestedUsername,
                                ProposalStatus status, std::optional<QString> errorMessage = std::nullopt);

    static VaultRequestProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const VaultRequestProposalPayload &) const = default;
};

} // namespace quillstead
