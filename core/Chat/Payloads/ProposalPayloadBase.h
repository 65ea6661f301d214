#pragma once

// The one implementation of the proposal interfaces over a payload's plain `status` and
// `errorMessage` fields, so each payload only names the mixin it adopts.

#include "core/Chat/Model/ChatWireEnums.h"

#include <QString>
#include <optional>

namespace quillstead {

// For a payload with a `status` field only (the approval request has an error field of its own
// that shared code must not reach).
template <typename Self>
class AdoptsProposalStatus : public HasProposalStatus
{
public:
    ProposalStatus proposalStatus() const override { return self().status; }
    void setProposalStatus(ProposalStatus status) override { self().status = status; }

    // The fields live in the payload and are compared there.
    bool operator==(const AdoptsProposalStatus &) const { return true; }

private:
    const Self &self() const { return static_cast<const Self &>(*this); }
    Self &self() { return static_cast<Self &>(*this); }
};

// For a payload with `status` and `errorMessage` fields.
template <typename Self>
class AdoptsProposalStatusAndError : public HasProposalStatus, public ProposalErrorCarrying
{
public:
    ProposalStatus proposalStatus() const override { return self().status; }
    void setProposalStatus(ProposalStatus status) override { self().status = status; }
    std::optional<QString> proposalErrorMessage() const override { return self().errorMessage; }
    void setProposalErrorMessage(const std::optional<QString> &message) override { self().errorMessage = message; }

    bool operator==(const AdoptsProposalStatusAndError &) const { return true; }

private:
    const Self &self() const { return static_cast<const Self &>(*this); }
    Self &self() { return static_cast<Self &>(*this); }
};

} // namespace quillstead
